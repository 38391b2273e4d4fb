#!/usr/bin/env python3
"""Generate a large, deterministic test program for the compile-speed benchmark.

The program is written in the small C subset that quindle accepts and is at
the same time plain (old-style) C that tcc compiles with `tcc -c`.  It stays
inside every fixed capacity of quindle:

  * at most 300 names in the global table (variables and functions together;
    only functions that are defined are ever called),
  * at most 58 arguments and locals in one function,
  * at most 8000 bytes of string literals (terminators included),
  * at most 74 nested while loops,
  * physical lines of at most 79 characters, preprocessed lines (blank runs
    squeezed, comments removed, macros replaced) of at most 77,
  * names of at most 8 characters, so the first 8 characters already make
    every name unique.

The output depends only on the options: a fixed seed drives the choices.

Usage: gen_program.py [--lines N] [--seed S] [--output FILE] [--stats]
"""

import argparse
import random
import sys

# Fixed limits of the compiler (see the module comment) and the margins kept.
GLOBAL_TABLE_LIMIT = 300
LOCAL_TABLE_LIMIT = 58
LITERAL_POOL_LIMIT = 8000
MAX_WHILE_NESTING = 74
RAW_LINE_LIMIT = 79
PREPROCESSED_LINE_LIMIT = 77
NAME_LIMIT = 8

LITERAL_BUDGET = 7200       # bytes of literals the generator allows itself
MAX_LOCALS = 44             # arguments and locals per function (limit 58)
MAX_DEPTH = 4               # nesting of if/while inside a function body
CODE_WIDTH = 70             # statement text per line before wrapping
INDENT = "    "

WORDS = ("table entry value index count limit buffer pointer result scan "
         "check update parse token symbol offset length number string "
         "store load field record block header cursor state flags total "
         "first last next previous level depth width height column row "
         "left right upper lower start end input output queue stack").split()

CHAR_CONSTANT_CHARS = ("abcdefghijklmnopqrstuvwxyz"
                       "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,:;+-=<>#")
LITERAL_CHARS = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ0123456789.,:-"


class Var:
    """A variable visible to the generated code.

    kind: 'int', 'char', 'intp', 'charp', 'inta', 'chara'
    size: element count for arrays (0 otherwise)
    """

    def __init__(self, name, kind, size=0):
        self.name = name
        self.kind = kind
        self.size = size

    def is_scalar(self):
        return self.kind in ("int", "char")

    def is_pointer(self):
        return self.kind in ("intp", "charp")

    def is_array(self):
        return self.kind in ("inta", "chara")

    def element(self):
        """'int' or 'char' for pointers and arrays."""
        return "int" if self.kind in ("intp", "inta") else "char"


class Function:
    def __init__(self, name, arg_kinds):
        self.name = name
        self.arg_kinds = arg_kinds   # 'int', 'char', 'intp', 'charp'


KEYWORDS = ("if", "while", "return", "else", "int", "char", "break",
            "continue")


def is_name(token):
    return token[:1].isalpha() or token[:1] == "_"


def render(tokens):
    """Pair every token with whether a blank goes before it, C style.

    Unary operators carry the marker "@" and stick to their operand; no
    blank goes inside brackets, before "," or ";", or between a called
    function's name and its "(".  A blank is kept wherever two tokens would
    otherwise merge into another operator ("- -x", "- --x").
    """
    out = []
    prev = None
    for tok in tokens:
        unary = tok.endswith("@") and len(tok) > 1
        text = tok[:-1] if unary else tok
        if prev is None:
            blank = False
        elif text in (")", "]", ",", ";"):
            blank = False
        elif text == "[":
            blank = False
        elif text == "(" and is_name(prev[0]) and prev[0] not in KEYWORDS:
            blank = False
        elif prev[0] in ("(", "[") or prev[1]:
            blank = False
            if prev[1] and text[:1] in ("-", "+", "*", "&"):
                blank = True
        else:
            blank = True
        out.append((text, blank))
        prev = (text, unary)
    return out


def squeeze(text):
    """The line as the preprocessor leaves it: blank runs become one blank."""
    out = []
    blank = False
    for ch in text:
        if ch in " \t":
            if not blank:
                out.append(" ")
            blank = True
        else:
            out.append(ch)
            blank = False
    return "".join(out)


class Generator:
    def __init__(self, seed, target_lines):
        self.rng = random.Random(seed)
        self.target_lines = target_lines
        self.lines = []
        self.literal_bytes = 0
        self.literal_count = 0
        self.macros = []            # (name, value)
        self.globals = []           # Var
        self.functions = []         # Function, in definition order
        self.max_locals_seen = 0
        self.max_while_seen = 0
        # per function state
        self.scopes = []
        self.local_count = 0
        self.while_depth = 0
        self.func_literal_budget = 0

    # ----- output -------------------------------------------------------

    def emit(self, text, depth=0, comment=None):
        line = INDENT * depth + text
        if comment:
            line += "  /* " + comment + " */"
        self.lines.append(line)

    def emit_statement(self, tokens, depth, comment=None):
        """Write a statement, wrapping it at blanks when it is too long."""
        width = max(CODE_WIDTH - len(INDENT) * depth, 36)
        pieces = []
        current = ""
        for text, blank in render(tokens):
            # A line end is a blank to both compilers, so a line may end
            # between any two tokens; blanks are preferred.
            if not current:
                current = text
            elif len(current) + 1 + len(text) > width and \
                    (blank or len(current) + len(text) > width + 6):
                pieces.append(current)
                current = text
                width = max(CODE_WIDTH - len(INDENT) * (depth + 2), 30)
            else:
                current += (" " if blank else "") + text
        pieces.append(current)
        for i, piece in enumerate(pieces):
            extra = 2 if i else 0
            note = None
            if i == len(pieces) - 1 and comment:
                used = len(INDENT * (depth + extra)) + len(piece)
                # short lines get a remark more often, as in real code
                if self.rng.random() < (comment * 2 if used < 34 else comment):
                    note = self.fitting_comment(RAW_LINE_LIMIT - used - 8)
            self.emit(piece, depth + extra, note)

    def fitting_comment(self, room):
        """Words of a remark that fit into `room` characters, or None."""
        if room < 8:
            return None
        goal = self.rng.randint(max(8, room // 2), room)
        words = [self.rng.choice(WORDS)]
        while True:
            word = self.rng.choice(WORDS)
            if len(words) + sum(map(len, words)) + len(word) > goal:
                break
            words.append(word)
        text = " ".join(words)
        return text if len(text) <= room else None

    def comment_text(self, low=2, high=6):
        return " ".join(self.rng.choice(WORDS)
                        for _ in range(self.rng.randint(low, high)))

    # ----- names ----------------------------------------------------------

    def new_local(self, kind, size=0):
        self.local_count += 1
        self.max_locals_seen = max(self.max_locals_seen, self.local_count)
        var = Var("v%d" % self.local_count, kind, size)
        self.scopes[-1].append(var)
        return var

    def visible(self, pred):
        found = [v for scope in self.scopes for v in scope if pred(v)]
        found += [g for g in self.globals if pred(g)]
        return found

    def pick(self, pred):
        """A visible variable, preferring locals over globals."""
        local = [v for scope in self.scopes for v in scope if pred(v)]
        if local and self.rng.random() < 0.75:
            return self.rng.choice(local)
        glob = [g for g in self.globals if pred(g)]
        if glob:
            return self.rng.choice(glob)
        if local:
            return self.rng.choice(local)
        return None

    # ----- expressions ----------------------------------------------------

    def constant(self):
        r = self.rng.random()
        if r < 0.25 and self.macros:
            return [self.rng.choice(self.macros)[0]]
        if r < 0.35:
            return ["'" + self.rng.choice(CHAR_CONSTANT_CHARS) + "'"]
        if r < 0.7:
            return [str(self.rng.randint(0, 9))]
        return [str(self.rng.randint(10, 32000))]

    def nonzero_constant(self):
        if self.rng.random() < 0.3 and self.macros:
            return [self.rng.choice(self.macros)[0]]   # macro values are > 0
        return [str(self.rng.randint(1, 99))]

    def index_expr(self, depth):
        r = self.rng.random()
        if r < 0.4:
            return [str(self.rng.randint(0, 7))]
        var = self.pick(lambda v: v.is_scalar())
        if var is None:
            return ["0"]
        if r < 0.7:
            return [var.name]
        return [var.name, self.rng.choice("+-&"), str(self.rng.randint(1, 7))]

    def int_lvalue(self, depth):
        """Tokens of an int or char object that may be assigned."""
        r = self.rng.random()
        if r < 0.55:
            var = self.pick(lambda v: v.is_scalar())
            if var:
                return [var.name]
        if r < 0.8:
            var = self.pick(lambda v: v.is_array())
            if var:
                return [var.name, "["] + self.index_expr(depth) + ["]"]
        var = self.pick(lambda v: v.is_pointer())
        if var:
            if self.rng.random() < 0.5:
                return ["*@", var.name]
            return [var.name, "["] + self.index_expr(depth) + ["]"]
        var = self.pick(lambda v: v.is_scalar())
        return [var.name]

    def call_tokens(self, depth):
        """A call of a function defined earlier, or None."""
        if not self.functions:
            return None
        # recent functions are more likely, as in real programs
        n = len(self.functions)
        low = max(0, n - 40)
        func = self.functions[self.rng.randint(low, n - 1)]
        toks = [func.name, "("]
        for i, kind in enumerate(func.arg_kinds):
            if i:
                toks.append(",")
            if kind in ("int", "char"):
                toks += self.int_expr(min(depth + 2, 4))
            else:
                toks += self.pointer_expr(kind[:-1], depth + 2)
        toks.append(")")
        # glue "name (" and "( )" as a C programmer writes them
        return toks

    def primary(self, depth):
        r = self.rng.random()
        if r < 0.3:
            return self.constant()
        if r < 0.62:
            var = self.pick(lambda v: v.is_scalar())
            if var:
                return [var.name]
        if r < 0.74:
            return self.int_lvalue(depth)
        if r < 0.8:
            var = self.pick(lambda v: v.is_scalar())
            if var:
                op = self.rng.choice(("++", "--"))
                if self.rng.random() < 0.5:
                    return [var.name + op]
                return [op + var.name]
        if r < 0.9 and depth < 3:
            call = self.call_tokens(depth)
            if call:
                return call
        if depth < 3:
            return ["("] + self.int_expr(depth + 1) + [")"]
        return self.constant()

    BINARY_OPS = ("+", "+", "+", "-", "-", "*", "/", "%", "|", "^", "&",
                  "==", "!=", "<", "<=", ">", ">=", "<<", ">>")

    def int_expr(self, depth=0):
        """Tokens of an int-valued expression."""
        toks = self.primary(depth)
        if self.rng.random() < 0.08:
            toks = ["-@"] + toks
        terms = self.rng.randint(min(1, 3 - depth), max(0, 4 - depth))
        for _ in range(terms):
            op = self.rng.choice(self.BINARY_OPS)
            if op in ("/", "%"):
                right = self.nonzero_constant() if self.rng.random() < 0.6 \
                    else self.primary(depth + 1)
                if right[0] not in ("(",) and len(right) > 1:
                    right = ["("] + right + [")"]
            elif op in ("<<", ">>"):
                right = [str(self.rng.randint(1, 7))]
            else:
                right = self.primary(depth + 1)
            toks = toks + [op] + right
        return toks

    def condition(self, depth):
        r = self.rng.random()
        if r < 0.7:
            left = self.int_expr(depth + 1)
            op = self.rng.choice(("==", "!=", "<", "<=", ">", ">="))
            right = self.int_expr(depth + 2)
            if len(left) > 1:
                left = ["("] + left + [")"]
            return left + [op] + right
        if r < 0.8:
            var = self.pick(lambda v: v.is_pointer() and v.element() == "char")
            if var:
                return ["*@", var.name]
        return self.int_expr(depth + 1)

    def literal(self):
        """A string literal, or None when the budget is used up."""
        length = self.rng.randint(3, 18)
        if self.literal_bytes + length + 1 > LITERAL_BUDGET or \
                self.func_literal_budget < length + 1:
            return None
        self.literal_bytes += length + 1
        self.func_literal_budget -= length + 1
        self.literal_count += 1
        words = []
        while sum(len(w) + 1 for w in words) < length:
            words.append(self.rng.choice(WORDS))
        text = " ".join(words)[:length].strip() or "x"
        self.literal_bytes -= length - len(text)
        return '"' + text + '"'

    def pointer_expr(self, element, depth):
        """Tokens of a pointer to element ('int' or 'char')."""
        r = self.rng.random()
        if element == "char" and r < 0.3:
            lit = self.literal()
            if lit:
                return [lit]
        if r < 0.5:
            var = self.pick(lambda v: v.is_pointer() and v.element() == element)
            if var:
                if self.rng.random() < 0.3:
                    return [var.name, "+", str(self.rng.randint(1, 9))]
                return [var.name]
        if r < 0.8:
            var = self.pick(lambda v: v.is_array() and v.element() == element)
            if var:
                if self.rng.random() < 0.4:
                    return ["&@", var.name, "["] + self.index_expr(depth) + ["]"]
                return [var.name]
        var = self.pick(lambda v: v.kind == element)
        if var:
            return ["&@", var.name]
        var = self.pick(lambda v: v.is_array() and v.element() == element)
        return [var.name]

    # ----- statements -----------------------------------------------------

    def assignment(self, depth):
        r = self.rng.random()
        if r < 0.15:
            var = self.pick(lambda v: v.is_pointer())
            if var:
                return [var.name, "="] + self.pointer_expr(var.element(), 1) \
                    + [";"]
        if r < 0.22:
            a = self.pick(lambda v: v.is_scalar())
            b = self.pick(lambda v: v.is_scalar() and v is not a)
            if a and b:
                return [a.name, "=", b.name, "="] + self.int_expr(1) + [";"]
        return self.int_lvalue(0) + ["="] + self.int_expr(0) + [";"]

    def simple_statement(self, depth):
        r = self.rng.random()
        if r < 0.62:
            return self.assignment(depth)
        if r < 0.74:
            var = self.pick(lambda v: v.is_scalar() or v.is_pointer())
            op = self.rng.choice(("++", "--"))
            if self.rng.random() < 0.5:
                return [var.name + op, ";"]
            return [op + var.name, ";"]
        call = self.call_tokens(1)
        if call:
            return call + [";"]
        return self.assignment(depth)

    def declare_locals(self, depth, count):
        """Local declarations at the start of a block: one line per group."""
        for _ in range(count):
            if self.local_count >= MAX_LOCALS:
                return
            base = self.rng.choice(("int", "int", "int", "char"))
            decls = []
            for _ in range(self.rng.randint(1, 4)):
                if self.local_count >= MAX_LOCALS:
                    break
                r = self.rng.random()
                if r < 0.6:
                    var = self.new_local(base)
                    decls.append(var.name)
                elif r < 0.8:
                    var = self.new_local(base + "p")
                    decls.append("*" + var.name)
                else:
                    size = self.rng.randint(2, 40)
                    var = self.new_local(("inta" if base == "int"
                                          else "chara"), size)
                    decls.append("%s[%d]" % (var.name, size))
            if decls:
                toks = [base] + [d + "," for d in decls[:-1]] + \
                    [decls[-1] + ";"]
                self.emit_statement(toks, depth, 0.3)

    def block_body(self, depth, budget):
        """Statements until about `budget` lines have been written."""
        start = len(self.lines)
        while len(self.lines) - start < budget:
            self.statement(depth, budget - (len(self.lines) - start))

    def statement(self, depth, room):
        r = self.rng.random()
        if depth < MAX_DEPTH and room > 6 and r < 0.14:
            self.if_statement(depth, room)
        elif depth < MAX_DEPTH and room > 8 and r < 0.24:
            self.while_statement(depth, room)
        elif r < 0.28:
            text = self.comment_text(3, 9)
            room = RAW_LINE_LIMIT - len(INDENT) * depth - 6
            while len(text) > room:
                text = text.rsplit(" ", 1)[0]
            self.emit("/* " + text + " */", depth)
        elif r < 0.30 and self.while_depth and depth > 1:
            self.emit_statement(["if", "("] + self.condition(1) + [")",
                                self.rng.choice(("break;", "continue;"))],
                                depth)
        elif r < 0.31 and depth > 1:
            self.emit_statement(["if", "("] + self.condition(1) + [")",
                                "return"] + self.int_expr(1) + [";"], depth)
        else:
            self.emit_statement(self.simple_statement(depth), depth, 0.5)

    def sub_block(self, depth, budget):
        self.scopes.append([])
        if self.rng.random() < 0.25:
            self.declare_locals(depth, 1)
        self.block_body(depth, budget)
        self.scopes.pop()

    def if_statement(self, depth, room):
        cond = ["if", "("] + self.condition(0) + [")"]
        inner = self.rng.randint(2, min(room // 2, 14))
        if self.rng.random() < 0.2:
            # a single statement without braces
            self.emit_statement(cond, depth)
            self.emit_statement(self.simple_statement(depth + 1), depth + 1)
            return
        self.emit_statement(cond + ["{"], depth)
        self.sub_block(depth + 1, inner)
        r = self.rng.random()
        if r < 0.35:
            self.emit("} else {", depth)
            self.sub_block(depth + 1, self.rng.randint(1, 8))
            self.emit("}", depth)
        elif r < 0.45:
            self.emit_statement(["}", "else", "if", "("] + self.condition(0) +
                                [")", "{"], depth)
            self.sub_block(depth + 1, self.rng.randint(1, 6))
            self.emit("}", depth)
        else:
            self.emit("}", depth)

    def while_statement(self, depth, room):
        self.while_depth += 1
        self.max_while_seen = max(self.max_while_seen, self.while_depth)
        counter = self.pick(lambda v: v.kind == "int")
        r = self.rng.random()
        if counter and r < 0.6:
            self.emit_statement([counter.name, "=", "0", ";"], depth)
            limit = self.nonzero_constant()
            self.emit_statement(["while", "(", counter.name, "<"] + limit +
                                [")", "{"], depth)
            self.sub_block(depth + 1, self.rng.randint(2, min(room, 16)))
            self.emit_statement([counter.name + "++", ";"], depth + 1)
        else:
            cond = self.condition(0) if r < 0.85 else ["1"]
            self.emit_statement(["while", "("] + cond + [")", "{"], depth)
            self.sub_block(depth + 1, self.rng.randint(2, min(room, 14)))
            self.emit_statement(["if", "("] + self.condition(1) +
                                [")", "break;"], depth + 1)
        self.emit("}", depth)
        self.while_depth -= 1

    # ----- top level ------------------------------------------------------

    def file_header(self):
        self.emit("/*")
        self.emit(" * Generated benchmark input for quindle and tcc.")
        self.emit(" * Every name is unique in its first 8 characters.")
        self.emit(" */")

    def define_macros(self, count):
        start = len(self.macros)
        for i in range(start, start + count):
            name = "N%s%02d" % (self.rng.choice(("LIM", "MAX", "SIZ", "CNT")),
                                i)
            value = self.rng.randint(1, 999)
            self.macros.append((name, value))
            self.emit("#define %s %d" % (name, value))

    def declare_globals(self, count):
        kinds = ("int", "int", "char", "intp", "charp", "inta", "chara")
        remaining = count
        while remaining > 0:
            base = self.rng.choice(("int", "char"))
            decls = []
            for _ in range(min(remaining, self.rng.randint(1, 5))):
                kind = self.rng.choice(kinds)
                if base == "int":
                    kind = kind.replace("char", "int")
                else:
                    kind = kind.replace("int", "char")
                index = len(self.globals) + 1
                name = "g%s%03d" % (kind[0] if kind in ("int", "char")
                                    else kind[:2], index)
                size = self.rng.randint(4, 200) if kind.endswith("a") else 0
                var = Var(name, kind, size)
                self.globals.append(var)
                if kind.endswith("p"):
                    decls.append("*" + name)
                elif size:
                    decls.append("%s[%d]" % (name, size))
                else:
                    decls.append(name)
                remaining -= 1
            toks = [base] + [d + "," for d in decls[:-1]] + [decls[-1] + ";"]
            self.emit_statement(toks, 0)

    def define_function(self, index, body_lines, literal_share):
        name = "fn%04d" % index
        arg_kinds = [self.rng.choice(("int", "int", "int", "char", "intp",
                                      "charp"))
                     for _ in range(self.rng.randint(0, 6))]
        args = [Var("a%d" % (i + 1), k) for i, k in enumerate(arg_kinds)]
        self.scopes = [args]
        self.local_count = len(args)
        self.while_depth = 0
        self.func_literal_budget = literal_share

        if self.rng.random() < 0.5:
            self.emit("")
            self.emit("/* %s: %s */" % (name, self.comment_text(3, 8)))
        else:
            self.emit("")
        self.emit("%s(%s)" % (name, ", ".join(a.name for a in args)))
        # argument declarations in header order, one line per base type run
        i = 0
        while i < len(args):
            base = "int" if args[i].kind in ("int", "intp") else "char"
            group = []
            while i < len(args) and \
                    ("int" if args[i].kind in ("int", "intp") else "char") \
                    == base:
                a = args[i]
                group.append(("*" if a.is_pointer() else "") + a.name)
                i += 1
            self.emit("%s %s;" % (base, ", ".join(group)), 1)
        self.emit("{")
        self.declare_locals(1, self.rng.randint(2, 7))
        # make sure there is at least one int scalar for loop counters
        if not any(v.kind == "int" for v in self.scopes[-1]):
            var = self.new_local("int")
            self.emit("int %s;" % var.name, 1)
        self.block_body(1, body_lines)
        self.emit_statement(["return"] + self.int_expr(0) + [";"], 1)
        self.emit("}")
        self.functions.append(Function(name, arg_kinds))

    def generate(self):
        self.file_header()
        self.emit("")
        self.define_macros(40)
        self.emit("")
        global_count = 62
        self.declare_globals(global_count)
        # everything else of the global table goes to functions, with margin
        function_count = GLOBAL_TABLE_LIMIT - global_count - 8
        per_function = max(10, (self.target_lines - len(self.lines)) //
                           function_count)
        # a function body is a little longer than its statement budget
        body = max(8, int(per_function * 0.92))
        literal_share = LITERAL_BUDGET // function_count
        for i in range(1, function_count + 1):
            if i % 50 == 0:
                self.emit("")
                self.define_macros(4)
            lines = self.rng.randint(body // 2, body + body // 2)
            self.define_function(i, lines, literal_share)
        return self.lines

    # ----- self check -----------------------------------------------------

    def check(self):
        problems = []
        names = [g.name for g in self.globals] + \
            [f.name for f in self.functions]
        if len(names) > GLOBAL_TABLE_LIMIT:
            problems.append("global table: %d names" % len(names))
        if len(set(n[:NAME_LIMIT] for n in names)) != len(names):
            problems.append("global names not unique in 8 characters")
        if any(len(n) > NAME_LIMIT for n in names):
            problems.append("a global name is longer than 8 characters")
        if self.max_locals_seen > LOCAL_TABLE_LIMIT:
            problems.append("locals: %d" % self.max_locals_seen)
        if self.literal_bytes > LITERAL_POOL_LIMIT:
            problems.append("literals: %d bytes" % self.literal_bytes)
        if self.max_while_seen > MAX_WHILE_NESTING:
            problems.append("while nesting: %d" % self.max_while_seen)
        macro_values = dict(self.macros)
        in_comment = False
        for number, line in enumerate(self.lines, 1):
            if len(line) > RAW_LINE_LIMIT:
                problems.append("line %d: %d characters" % (number, len(line)))
            code, in_comment = strip_comments(line, in_comment)
            # macro names are never shorter than their values
            if len(squeeze(code)) > PREPROCESSED_LINE_LIMIT:
                problems.append("line %d: preprocessed too long" % number)
            for name, value in macro_values.items():
                if len(str(value)) > len(name):
                    problems.append("macro %s longer than its name" % name)
        return problems


def strip_comments(line, in_comment):
    """The line without comments (strings hold no comment marks here)."""
    out = []
    i = 0
    while i < len(line):
        if in_comment:
            if line.startswith("*/", i):
                in_comment = False
                i += 2
            else:
                i += 1
        elif line.startswith("/*", i):
            in_comment = True
            i += 2
        else:
            out.append(line[i])
            i += 1
    return "".join(out), in_comment


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lines", type=int, default=30000,
                        help="approximate number of lines (default 30000)")
    parser.add_argument("--seed", type=int, default=1977,
                        help="seed of the choices (default 1977)")
    parser.add_argument("--output", "-o", default="-",
                        help="output file (default: standard output)")
    parser.add_argument("--stats", action="store_true",
                        help="print the program's figures on standard error")
    args = parser.parse_args()

    gen = Generator(args.seed, args.lines)
    lines = gen.generate()
    problems = gen.check()
    if problems:
        for p in problems[:20]:
            print("gen_program: " + p, file=sys.stderr)
        sys.exit(1)
    text = "\n".join(lines) + "\n"
    if args.output == "-":
        sys.stdout.write(text)
    else:
        with open(args.output, "w", newline="\n") as out:
            out.write(text)
    if args.stats:
        print("lines %d, bytes %d, globals %d, functions %d, macros %d, "
              "literals %d (%d bytes), most locals %d, deepest while %d"
              % (len(lines), len(text), len(gen.globals), len(gen.functions),
                 len(gen.macros), gen.literal_count, gen.literal_bytes,
                 gen.max_locals_seen, gen.max_while_seen), file=sys.stderr)


if __name__ == "__main__":
    main()
