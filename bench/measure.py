#!/usr/bin/env python3
"""Time quindle's four ways of compiling against `tcc -c`, in one run.

The ways are the dialogue (no arguments, the answers on standard input),
the command line (`quindle -o bench.asm bench.c`), the command line with
-O (the peephole pass) and with -O2 (the optimizing back end).  With
--baseline a second quindle (the commit before, say) is timed the same way
in the same rounds, and the ratios of the two are shown; a baseline that
does not take -O2 is timed in the other three ways.

Every round runs each compiler and way once, in an order turned by one place
each round, so that none always profits from what another left in the
caches; each run is timed from the start of the process to its end (wall
clock), and the figure is the median over the rounds.  Peak resident memory
comes from separate runs under GNU time (/usr/bin/time), as the kernel
carries the peak of a process from before its exec into its own, so a child
forked from Python would report Python's size.  With --callgrind each way is
also run once under valgrind's callgrind, for its count of instructions: a
second figure that the machine's load does not move.

Every run is checked: the dialogue must end its console output with "There
were 0 errors in compilation.", the command line must exit with 0, each must
have written its output file, and tcc must exit with 0.

Exit status: 0 when the goals are met (the dialogue and the command line at
most 0.5 of tcc's time, -O and -O2 at most tcc's time, peak memory at most
2 MiB),
2 when one is missed, 1 when a compiler failed.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import time

SUMMARY_OK = "There were 0 errors in compilation."
MEMORY_GOAL_KIB = 2048
# The ways of compiling and their goals (at most this share of tcc's time).
WAYS = [("dialogue", 0.5), ("command line", 0.5), ("-O", 1.0), ("-O2", 1.0)]


class Failure(Exception):
    pass


def run_once(argv, cwd, stdin_path, stdout_path, stderr_path):
    """Run one process; return (wall seconds, exit status)."""
    with open(stdin_path, "rb") as stdin, \
            open(stdout_path, "wb") as stdout, \
            open(stderr_path, "wb") as stderr:
        start = time.perf_counter()
        proc = subprocess.Popen(argv, cwd=cwd, stdin=stdin, stdout=stdout,
                                stderr=stderr)
        _, status, _ = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
    return wall, os.waitstatus_to_exitcode(status)


def tail_of(path, lines=30):
    with open(path, "rb") as f:
        text = f.read().decode("ascii", "replace")
    return "\n".join(text.splitlines()[-lines:])


class Subject:
    """One compiler run one way: its command, its checks, its figures."""

    def __init__(self, name, argv, workdir, stdin, output=None,
                 dialogue=False):
        self.name = name
        self.argv = argv
        self.workdir = workdir
        self.stdin = stdin
        self.output = output
        self.dialogue = dialogue
        tag = re.sub(r"[^a-z0-9]+", "-", name.lower())
        self.stdout = os.path.join(workdir, tag + ".console")
        self.stderr = os.path.join(workdir, tag + ".stderr")
        self.rss_file = os.path.join(workdir, tag + ".rss")
        self.walls = []
        self.rss = []
        self.instructions = None

    def run(self, argv=None, record=True):
        if self.output is not None and os.path.exists(self.output):
            os.remove(self.output)
        wall, rc = run_once(argv or self.argv, self.workdir, self.stdin,
                            self.stdout, self.stderr)
        self.check(rc)
        if record:
            self.walls.append(wall)

    def run_for_memory(self, time_tool):
        self.run([time_tool, "-f", "%M", "-o", self.rss_file] + self.argv,
                 record=False)
        with open(self.rss_file) as f:
            self.rss.append(int(f.read().split()[-1]))

    def run_for_instructions(self):
        out = os.path.join(self.workdir, "callgrind.out")
        self.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" +
                  out] + self.argv, record=False)
        with open(self.stderr, "rb") as f:
            found = re.search(rb"Collected : (\d+)", f.read())
        if found:
            self.instructions = int(found.group(1))
        os.remove(out)

    def check(self, rc):
        if rc != 0:
            raise Failure("%s exited with status %d:\n%s\n%s" % (
                self.name, rc, tail_of(self.stdout), tail_of(self.stderr)))
        if self.dialogue:
            with open(self.stdout, "rb") as f:
                console = f.read().decode("ascii", "replace")
            if not console.rstrip().endswith(SUMMARY_OK):
                raise Failure("%s did not report 0 errors; the end of its "
                              "console output:\n%s"
                              % (self.name, tail_of(self.stdout, 40)))
        if self.output is not None and (not os.path.exists(self.output) or
                                        os.path.getsize(self.output) == 0):
            raise Failure("%s wrote no output file" % self.name)

    def median(self):
        return statistics.median(self.walls)


def quindle_subjects(label, path, workdir, source):
    """The four ways of one quindle, writing label-named output files."""
    tag = re.sub(r"[^a-z0-9]+", "", label.lower())
    answers = os.path.join(workdir, tag + ".answers")
    with open(answers, "w") as f:
        f.write("n\ny\nn\n%s-d.asm\n%s\n\n" % (tag, source))
    return [
        Subject("%s dialogue" % label, [path], workdir, answers,
                os.path.join(workdir, tag + "-d.asm"), dialogue=True),
        Subject("%s command line" % label,
                [path, "-o", tag + "-c.asm", source], workdir, os.devnull,
                os.path.join(workdir, tag + "-c.asm")),
        Subject("%s -O" % label,
                [path, "-O", "-o", tag + "-o.asm", source], workdir,
                os.devnull, os.path.join(workdir, tag + "-o.asm")),
        Subject("%s -O2" % label,
                [path, "-O2", "-o", tag + "-o2.asm", source], workdir,
                os.devnull, os.path.join(workdir, tag + "-o2.asm")),
    ]


def takes_level_2(path, workdir, source):
    """Whether a quindle knows -O2 (a usage error before it had levels)."""
    rc = subprocess.run([path, "-O2", "-o", os.devnull, source], cwd=workdir,
                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL).returncode
    return rc == 0


def ms(seconds):
    return "%.1f ms" % (seconds * 1000)


def same_files(a, b):
    with open(a, "rb") as f, open(b, "rb") as g:
        return f.read() == g.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quindle", required=True)
    parser.add_argument("--baseline", help="a second quindle to compare with")
    parser.add_argument("--tcc", default="tcc")
    parser.add_argument("--input", required=True,
                        help="the source file; its folder is the work folder")
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--warmup", type=int, default=2)
    parser.add_argument("--memory-runs", type=int, default=3)
    parser.add_argument("--time-tool", default="/usr/bin/time",
                        help="GNU time, for the peak resident memory")
    parser.add_argument("--callgrind", action="store_true",
                        help="also count instructions under callgrind")
    parser.add_argument("--markdown", action="store_true",
                        help="also print the figures as a Markdown table")
    args = parser.parse_args()

    workdir = os.path.dirname(os.path.abspath(args.input))
    source = os.path.basename(args.input)
    tcc = Subject("tcc -c", [args.tcc, "-c", source, "-o", "bench.o"],
                  workdir, os.devnull, os.path.join(workdir, "bench.o"))
    current = quindle_subjects("quindle", os.path.abspath(args.quindle),
                               workdir, source)
    baseline = []
    if args.baseline:
        path = os.path.abspath(args.baseline)
        baseline = quindle_subjects("baseline", path, workdir, source)
        if not takes_level_2(path, workdir, source):
            print("bench: note: the baseline takes no -O2; it is timed in "
                  "the other ways")
            baseline = baseline[:3]
    subjects = [tcc] + current + baseline

    try:
        for _ in range(args.warmup):
            for subject in subjects:
                subject.run(record=False)
        for i in range(args.runs):
            turn = i % len(subjects)
            for subject in subjects[turn:] + subjects[:turn]:
                subject.run()
        for _ in range(args.memory_runs):
            for subject in subjects:
                subject.run_for_memory(args.time_tool)
        if args.callgrind:
            for subject in subjects:
                subject.run_for_instructions()
    except Failure as failure:
        print("bench: " + str(failure), file=sys.stderr)
        return 1

    # The first two ways write the same code without -O; the baseline the
    # same as this quindle, if it is the same compiler at heart.
    d, c, o, o2 = (s.output for s in current)
    if not same_files(d, c):
        print("bench: the dialogue and the command line wrote different "
              "code", file=sys.stderr)
        return 1
    for mine, theirs in zip(current, baseline):
        if not same_files(mine.output, theirs.output):
            print("bench: note: %s and %s wrote different code"
                  % (mine.name, theirs.name))

    with open(args.input, "rb") as f:
        data = f.read()
    print("input:   %s, %d lines, %d bytes (quindle wrote %d bytes of "
          "assembly, %d with -O, %d with -O2)" % (
              source, data.count(b"\n"), len(data), os.path.getsize(d),
              os.path.getsize(o), os.path.getsize(o2)))
    print("runs:    %d rounds of every compiler and way, after %d warm-up "
          "rounds" % (args.runs, args.warmup))
    t = tcc.median()
    ok = True
    rows = []
    for k, (way, goal) in enumerate(WAYS):
        for group in (current, baseline):
            if len(group) <= k:
                continue
            s = group[k]
            ratio = s.median() / t
            met = group is current and ratio <= goal
            if group is current:
                ok = ok and met
            rows.append((s, ratio, goal if group is current else None, met))
    rows.append((tcc, 1.0, None, True))
    for s, ratio, goal, met in rows:
        line = "%-24s median %8s (min %s, max %s)  %.2f of tcc" % (
            s.name, ms(s.median()), ms(min(s.walls)), ms(max(s.walls)), ratio)
        if goal is not None:
            line += " (goal at most %.2f: %s)" % (goal, "met" if met else "MISSED")
        print(line)
    for mine, theirs in zip(current, baseline):
        print("%-24s %.2f of the baseline's time" % (
            mine.name, mine.median() / theirs.median()))
    peak = max(max(s.rss) for s in current)
    memory_ok = peak <= MEMORY_GOAL_KIB
    ok = ok and memory_ok
    print("memory:  peak resident %s; quindle's highest %d KiB (goal at most "
          "%d KiB: %s)" % (", ".join("%s %d KiB" % (s.name, max(s.rss))
                                     for s in subjects),
                           peak, MEMORY_GOAL_KIB,
                           "met" if memory_ok else "MISSED"))
    if args.callgrind:
        print("instructions (callgrind): " + ", ".join(
            "%s %.1f M" % (s.name, s.instructions / 1e6)
            for s in subjects if s.instructions))
    if args.markdown:
        print()
        print("| way | quindle | of tcc | goal | peak RSS |" +
              (" baseline | of tcc | quindle/baseline |" if baseline else "")
              + (" instructions |" if args.callgrind else ""))
        print("|---|---:|---:|---:|---:|" +
              ("---:|---:|---:|" if baseline else "") +
              ("---:|" if args.callgrind else ""))
        for k, (way, goal) in enumerate(WAYS):
            s = current[k]
            row = "| %s | %s | %.2f | %.2f | %d KiB |" % (
                way, ms(s.median()), s.median() / t, goal, max(s.rss))
            b = baseline[k] if k < len(baseline) else None
            if baseline and b:
                row += " %s | %.2f | %.2f |" % (
                    ms(b.median()), b.median() / t, s.median() / b.median())
            elif baseline:
                row += " | | |"
            if args.callgrind:
                row += " %.1f M%s |" % (s.instructions / 1e6, (
                    " (baseline %.1f M)" % (b.instructions / 1e6))
                    if b else "")
            print(row)
        print("| tcc -c | %s | 1.00 | | %d KiB |" % (ms(t), max(tcc.rss)) +
              (" | | |" if baseline else "") +
              (" %.1f M |" % (tcc.instructions / 1e6) if args.callgrind else ""))
    return 0 if ok else 2


if __name__ == "__main__":
    sys.exit(main())
