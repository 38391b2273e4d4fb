#!/usr/bin/env python3
"""Differential test: random programs built by the host's C compiler and by
Quindle for the 8080 must print the same and end with the same status.

    difftest.py [-n COUNT] [-s SEED] [-j JOBS] [--keep DIR] [--no-opt] [--reduce] [--std LEVEL]

Program k of a run is progen.py's program SEED + k, so a run is the same on
every machine. Each program is

  1. built by the host's C compiler (gcc -std=gnu89 -fsigned-char, with the
     address and undefined-behaviour sanitizers) and run: its output and
     status must be what the generator's interpreter predicted, else the
     generator is at fault;
  2. run on the 8080 through tools/run8080, without and with -O
     (RUN8080_OPT=1): the output, with each CR LF read as LF, and the
     status must be those of the host's run.

With --std c89 the programs are progen.py's C89 programs (--c89), built by
quindle -std=c89 (RUN8080_STD=c89).

A program that differs is kept in DIR/SEED/ (default: difftest-failures/ in
the current folder) with every output, and a one-line summary is printed
for it; with --reduce, reduce.py then cuts each such program down to a
small one that still differs, DIR/SEED/reduced.c. The last line of the report counts the programs and the
differences; the exit status is 0 only when there were none.

Environment: RUN8080_QUINDLE and RUN8080_EMU name the compiler and the
emulator for tools/run8080 (by default it builds its own); HOST_CC the host's
C compiler (default gcc).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import traceback
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RUN8080 = os.path.join(ROOT, 'tools', 'run8080')
PRELUDE = os.path.join(HERE, 'host_prelude.h')
sys.path.insert(0, HERE)
import progen  # noqa: E402


def run(cmd, env=None, cwd=None, timeout=600):
    p = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       env=env, cwd=cwd, timeout=timeout)
    return p.returncode, p.stdout, p.stderr


def host_run(work, source, level):
    cc = os.environ.get('HOST_CC', 'gcc')
    exe = os.path.join(work, 'host')
    # C89 reads trigraphs (a string may hold "??)"), which gnu89 leaves alone;
    # V1.2 has none.
    trigraphs = ['-trigraphs'] if level == 'c89' else []
    code, out, err = run([cc, '-std=gnu89', '-w', '-fsigned-char', '-O1', '-fsanitize=undefined,address',
                          '-fno-sanitize-recover=all'] + trigraphs + ['-include', PRELUDE, '-o', exe, source])
    if code != 0:
        return None, b'', err
    env = dict(os.environ)
    env['ASAN_OPTIONS'] = 'detect_leaks=0'
    code, out, err = run([exe], env=env, cwd=work)
    return code & 0xFF, out, err


def target_run(work, source, optimize, level):
    env = dict(os.environ)
    env.pop('RUN8080_OPT', None)
    env.pop('RUN8080_STD', None)
    if level != 'v1.2':
        env['RUN8080_STD'] = level
    if optimize:
        env['RUN8080_OPT'] = '1'
    env.setdefault('RUN8080_LIMIT', '200000000')
    code, out, err = run([RUN8080, os.path.basename(source)], env=env, cwd=work)
    return code, out.replace(b'\r\n', b'\n'), err


def check(job):
    """Runs program seed; returns (seed, verdicts, details)."""
    seed, modes, keep, level = job
    work = tempfile.mkdtemp(prefix='difftest.')
    try:
        try:
            text, expect_out, expect_status = progen.make(seed, c89=level == 'c89')
        except Exception as fault:    # noqa: BLE001 - the generator's fault, not the run's end
            # One program the generator cannot make is a fault of its own
            # (kept with its traceback); the series goes on.
            dest = os.path.join(keep, str(seed))
            shutil.rmtree(dest, ignore_errors=True)
            os.makedirs(dest)
            with open(os.path.join(dest, 'generator.err'), 'w') as f:
                f.write(traceback.format_exc())
            return seed, [('generator', 'the generator failed: %s: %s' % (type(fault).__name__, fault))]
        source = os.path.join(work, 'p.c')
        with open(source, 'w') as f:
            f.write(text)
        results = {}
        status, out, err = host_run(work, source, level)
        results['host'] = (status, out, err)
        verdicts = []
        if status is None or err or (status, out) != (expect_status, expect_out):
            verdicts.append(('generator', 'the host run is not what the generator predicted'))
        for mode in modes:
            st, o, e = target_run(work, source, mode == 'opt', level)
            results[mode] = (st, o, e)
            if status is not None and (st, o) != (status, out):
                verdicts.append((mode, describe(status, out, st, o, e)))
        if verdicts:
            dest = os.path.join(keep, str(seed))
            shutil.rmtree(dest, ignore_errors=True)
            os.makedirs(dest)
            shutil.copy(source, os.path.join(dest, 'p.c'))
            with open(os.path.join(dest, 'expected.out'), 'wb') as f:
                f.write(expect_out + b'status %d\n' % expect_status)
            for name, (st, o, e) in results.items():
                with open(os.path.join(dest, name + '.out'), 'wb') as f:
                    f.write(o + b'status %s\n' % str(st).encode())
                with open(os.path.join(dest, name + '.err'), 'wb') as f:
                    f.write(e)
        return seed, verdicts
    finally:
        shutil.rmtree(work, ignore_errors=True)


def describe(hs, ho, ts, to, te):
    if ts in (124, 125, 126, 127):
        first = te.decode(errors='replace').strip().split('\n')[0][:100]
        return 'status %d (%s)' % (ts, first)
    if ts != hs and to == ho:
        return 'status %d, host %d' % (ts, hs)
    hl, tl = ho.split(b'\n'), to.split(b'\n')
    for i, (a, b) in enumerate(zip(hl, tl)):
        if a != b:
            return 'output line %d: %r, host %r' % (i + 1, b.decode(errors='replace')[:40],
                                                    a.decode(errors='replace')[:40])
    return 'output has %d lines, host %d; status %s, host %s' % (len(tl), len(hl), ts, hs)


def opt_available():
    try:
        with open(RUN8080) as f:
            return 'RUN8080_OPT' in f.read()
    except OSError:
        return False


def main():
    ap = argparse.ArgumentParser(description='Differential test of random programs against the host C compiler.')
    ap.add_argument('-n', '--count', type=int, default=100)
    ap.add_argument('-s', '--seed', type=int, default=1)
    ap.add_argument('-j', '--jobs', type=int, default=os.cpu_count() or 2)
    ap.add_argument('--keep', default='difftest-failures')
    ap.add_argument('--no-opt', action='store_true', help='only without -O')
    ap.add_argument('--reduce', action='store_true', help='cut each differing program down')
    ap.add_argument('--std', default='v1.2', choices=['v1.2', 'c89'], help='the language level of the programs')
    args = ap.parse_args()
    modes = ['plain']
    if not args.no_opt:
        if opt_available():
            modes.append('opt')
        else:
            print('difftest: tools/run8080 has no -O (RUN8080_OPT): only without -O', flush=True)
    if not (os.environ.get('RUN8080_QUINDLE') and os.environ.get('RUN8080_EMU')):
        # run8080 brings its own build up to date on every run, one run at
        # a time: do it once here, and let the programs use that build.
        build = os.path.join(ROOT, 'build-run8080')
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, 'p.c'), 'w') as f:
                f.write('main()\n{\n    return 0;\n}\n')
            code, _, err = run([RUN8080, 'p.c'], cwd=work)
            if code != 0:
                sys.stderr.write(err.decode(errors='replace'))
                print('difftest: tools/run8080 does not work', file=sys.stderr)
                return 2
        os.environ.setdefault('RUN8080_QUINDLE', os.path.join(build, 'quindle'))
        os.environ.setdefault('RUN8080_EMU', os.path.join(build, 'tools', 'emu8080'))
    keep = os.path.abspath(args.keep)
    seeds = range(args.seed, args.seed + args.count)
    counts = {m: 0 for m in ['generator'] + modes}
    bad = 0
    to_reduce = []
    with ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for seed, verdicts in pool.map(check, [(s, modes, keep, args.std) for s in seeds]):
            if verdicts:
                bad += 1
                for mode, what in verdicts:
                    counts[mode] += 1
                    if mode in ('plain', 'opt') and not any(s == seed for s, _ in to_reduce):
                        to_reduce.append((seed, mode))
                    print('difftest: program %d differs (%s): %s; kept in %s' %
                          (seed, {'plain': 'without -O', 'opt': 'with -O'}.get(mode, mode), what,
                           os.path.join(keep, str(seed))), flush=True)
    if args.reduce:
        for seed, mode in to_reduce:
            dest = os.path.join(keep, str(seed), 'reduced.c')
            cmd = [sys.executable, os.path.join(HERE, 'reduce.py'), str(seed), '-o', dest]
            if mode == 'opt':
                cmd.append('--opt')
            code, out, err = run(cmd, timeout=3600)
            print('difftest: program %d: %s' % (seed, (out + err).decode(errors='replace').strip()), flush=True)
    parts = ['%d without -O' % counts['plain']]
    if 'opt' in modes:
        parts.append('%d with -O' % counts['opt'])
    parts.append('%d generator' % counts['generator'])
    print('difftest: %d %sprograms (seeds %d to %d), %s; differences: %s' %
          (args.count, 'C89 ' if args.std == 'c89' else '', args.seed, args.seed + args.count - 1,
           'run without and with -O' if 'opt' in modes else 'run without -O', ', '.join(parts)))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.setrecursionlimit(10000)
    sys.exit(main())
