#!/usr/bin/env python3
"""Cuts a random program that the 8080 runs differently down to a small one
that still does.

    reduce.py SEED [--opt] [-o FILE]

Takes program SEED of progen.py and, over and over until nothing more
goes, drops a statement, puts the branch of an if in its place, drops a
function that nothing calls, or puts an operand in place of its operator.
A step is kept when the program still runs clean in the generator's
interpreter (no repair needed) and tools/run8080 (with --opt: with -O)
still gives an output or status other than the interpreter's. Writes the
smallest program to FILE (default: reduced-SEED.c) and its expected output
to FILE.expected.
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import progen  # noqa: E402
from progen import Bin, Block, Call, ExprStmt, If, Neg, Return, While  # noqa: E402

RUN8080 = os.path.join(os.path.dirname(os.path.dirname(HERE)), 'tools', 'run8080')


class Case:
    def __init__(self, seed, prog, layout, optimize):
        self.seed, self.prog, self.layout, self.optimize = seed, prog, layout, optimize
        self.tries = 0

    def text(self):
        return progen.Writer(progen.Rng(self.layout)).program(self.prog, self.seed)

    def still_fails(self):
        """Whether the program as it stands is valid and still differs."""
        self.tries += 1
        expected = progen.check_clean(self.prog)
        if expected is None:
            return False
        out, status = expected
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, 'p.c'), 'w') as f:
                f.write(self.text())
            env = dict(os.environ)
            env.pop('RUN8080_OPT', None)
            if self.optimize:
                env['RUN8080_OPT'] = '1'
            p = subprocess.run([RUN8080, 'p.c'], cwd=work, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return (p.returncode, p.stdout.replace(b'\r\n', b'\n')) != (status, out)


def statements(st):
    """st and every statement inside it."""
    yield st
    if isinstance(st, Block):
        for s in st.stmts:
            yield from statements(s)
    elif isinstance(st, If):
        yield from statements(st.then)
        if st.other is not None:
            yield from statements(st.other)
    elif isinstance(st, While):
        yield from statements(st.body)


def expressions(funcs):
    """The expression trees of the statements of funcs."""
    for f in funcs:
        for top in f.body:
            for st in statements(top):
                if isinstance(st, (ExprStmt, Return)):
                    yield st.e
                elif isinstance(st, (If, While)):
                    yield st.cond


def nodes(n):
    """n and every node below it, outermost first."""
    yield n
    for c in progen.children(n):
        yield from nodes(c)


def statement_lists(prog):
    """Every list of statements in the program's own functions."""
    return [st.stmts for f in prog.funcs[3:] for top in f.body for st in statements(top)
            if isinstance(st, Block)]


def drop_statements(case):
    changed = False
    for stmts in statement_lists(case.prog):
        i = len(stmts) - 1
        while i >= 0:
            if isinstance(stmts[i], Return) and i == len(stmts) - 1:
                i -= 1
                continue
            saved = stmts[i]
            del stmts[i]
            if case.still_fails():
                changed = True
            else:
                stmts.insert(i, saved)
            i -= 1
    return changed


def flatten_ifs(case):
    changed = False
    for stmts in statement_lists(case.prog):
        for i, st in enumerate(stmts):
            if not isinstance(st, If):
                continue
            for branch in (st.then, st.other):
                if branch is None:
                    continue
                stmts[i] = branch if isinstance(branch, Block) else Block([], [branch])
                if case.still_fails():
                    changed = True
                    break
                stmts[i] = st
    return changed


def calls_of(prog, f):
    return [n for e in expressions([g for g in prog.funcs if g is not f]) for n in nodes(e)
            if isinstance(n, Call) and n.func is f]


def drop_functions(case):
    changed = False
    prog = case.prog
    for f in list(prog.funcs[3:-1]):
        if calls_of(prog, f):
            continue
        i = prog.funcs.index(f)
        del prog.funcs[i]
        if case.still_fails():
            changed = True
        else:
            prog.funcs.insert(i, f)
    return changed


def int_nodes(prog):
    """Operator nodes whose operands are numbers, outermost first."""
    return [n for e in expressions(prog.funcs[3:]) for n in nodes(e)
            if isinstance(n, Neg) or (isinstance(n, Bin) and not progen.is_ptr_node(n.left)
                                      and not getattr(n, 'mask', False))]


def simplify_operators(case):
    changed = False
    for n in int_nodes(case.prog):
        saved = dict(n.__dict__), n.__class__
        for child in ([n.left, n.right] if isinstance(n, Bin) else [n.e]):
            progen.replace(n, progen.clone(child))
            if case.still_fails():
                changed = True
                break
            n.__class__, n.__dict__ = saved[1], dict(saved[0])
    return changed


def main():
    ap = argparse.ArgumentParser(description='Cuts a differing random program down.')
    ap.add_argument('seed', type=int)
    ap.add_argument('--opt', action='store_true', help='the difference shows with -O')
    ap.add_argument('-o', '--output')
    args = ap.parse_args()
    sys.setrecursionlimit(10000)
    prog, _, _, layout = progen.build(args.seed)
    case = Case(args.seed, prog, layout, args.opt)
    if not case.still_fails():
        print('reduce: program %d does not differ' % args.seed, file=sys.stderr)
        return 1
    while True:
        changed = drop_functions(case)
        changed |= drop_statements(case)
        changed |= flatten_ifs(case)
        changed |= simplify_operators(case)
        if not changed:
            break
    out = args.output or 'reduced-%d.c' % args.seed
    with open(out, 'w') as f:
        f.write(case.text())
    expected = progen.check_clean(prog)
    with open(out + '.expected', 'wb') as f:
        f.write(expected[0] + b'status %d\n' % expected[1])
    print('reduce: %s, %d lines, after %d runs' % (out, case.text().count('\n'), case.tries))
    return 0


if __name__ == '__main__':
    sys.exit(main())
