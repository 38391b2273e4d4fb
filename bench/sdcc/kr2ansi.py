#!/usr/bin/env python3
"""Writes a benchmark program (old-style definitions, as quindle takes them)
in the form SDCC takes: each definition with its parameters' types in its
parentheses, a declaration of every function before the first one, and the
C library's headers for the routines the programs call.

    kr2ansi.py SOURCE > OUTPUT

Nothing else changes: the statements, the data and the algorithm are the
same text on both sides. It reads the programs of bench/code/ only: a
definition's head stands on a line of its own at the outermost level
(`name(a, b)`, with `int` or `char` and stars before the name if any), its
parameters' declarations follow on lines of their own, then its `{`.
"""

import re
import sys

HEAD = re.compile(r"^((?:int|char)\s+)?(\**)\s*(\w+)\s*\(([\w\s,]*)\)\s*$")
DECLARATION = re.compile(r"^\s*(int|char)\s+(.+);\s*$")
PRELUDE = """#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
"""


def strip_text(line):
    """The line without comments' and literals' contents, for counting
    braces (comments within one line only, as the programs have them)."""
    line = re.sub(r'"(\\.|[^"\\])*"', '""', line)
    line = re.sub(r"'(\\.|[^'\\])*'", "''", line)
    return re.sub(r"/\*.*?\*/", "", line)


def convert(lines):
    out = []
    prototypes = []
    depth = 0
    in_comment = False
    i = 0
    while i < len(lines):
        line = lines[i]
        plain = strip_text(line)
        if in_comment:
            out.append(line)
            in_comment = "*/" not in plain
            i += 1
            continue
        head = HEAD.match(line) if depth == 0 else None
        if head is None:
            out.append(line)
            if "/*" in plain and "*/" not in plain.split("/*")[-1]:
                in_comment = True
            depth += plain.count("{") - plain.count("}")
            i += 1
            continue
        result = (head.group(1) or "int ").strip() + " " + head.group(2)
        name = head.group(3)
        names = [p.strip() for p in head.group(4).split(",") if p.strip()]
        types = {}
        i += 1
        while i < len(lines) and not lines[i].lstrip().startswith("{"):
            declaration = DECLARATION.match(lines[i])
            if declaration is None:
                raise SystemExit("kr2ansi: line %d: not a parameter "
                                 "declaration: %s" % (i + 1, lines[i]))
            for declarator in declaration.group(2).split(","):
                declarator = declarator.strip()
                key = re.search(r"\w+", declarator).group(0)
                types[key] = declaration.group(1) + " " + declarator
            i += 1
        params = ", ".join(types.get(n, "int " + n) for n in names) or "void"
        signature = "%s%s(%s)" % (result, name, params)
        prototypes.append(signature + ";")
        out.append(signature)
    return PRELUDE + "\n".join(prototypes) + "\n" + "\n".join(out) + "\n"


def main():
    with open(sys.argv[1]) as f:
        lines = f.read().splitlines()
    sys.stdout.write(convert(lines))


if __name__ == "__main__":
    main()
