#!/usr/bin/env python3
"""Time quindle against `tcc -c` on one input file, in alternating runs.

Both compilers run in the folder of the input.  quindle gets its dialogue on
standard input (no source echo, the whole program at once, no pause, the
output file, the input file, an empty name to end the input) and must end its
console output with "There were 0 errors in compilation."; tcc must exit
with status 0.  Each run is timed from the start of the process to its end
(wall clock); the user and system time and the peak resident memory come
from the kernel's accounting of that one child (wait4).  The peak resident
memory is measured in separate runs under GNU time (/usr/bin/time), a small
C program: the kernel carries the peak of a process's memory from before its
exec into its own peak, so a child forked from Python would report Python's
size, not the compiler's.

Exit status: 0 when both goals are met (quindle's median time at most half
of tcc's, quindle's peak resident memory at most 2 MiB), 2 when a goal is
missed, 1 when a compiler failed or quindle reported errors.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

SUMMARY_OK = "There were 0 errors in compilation."
TIME_GOAL = 0.5          # quindle's median over tcc's
MEMORY_GOAL_KIB = 2048   # peak resident memory of quindle


class Failure(Exception):
    pass


def run_once(argv, cwd, stdin_path, stdout_path, stderr_path):
    """Run one process; return (wall seconds, cpu seconds, max rss KiB, rc)."""
    with open(stdin_path, "rb") as stdin, \
            open(stdout_path, "wb") as stdout, \
            open(stderr_path, "wb") as stderr:
        start = time.perf_counter()
        proc = subprocess.Popen(argv, cwd=cwd, stdin=stdin, stdout=stdout,
                                stderr=stderr)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    cpu = usage.ru_utime + usage.ru_stime
    return wall, cpu, usage.ru_maxrss, proc.returncode


class Compiler:
    def __init__(self, name, argv, workdir, answers):
        self.name = name
        self.argv = argv
        self.workdir = workdir
        self.stdin = answers
        self.stdout = os.path.join(workdir, name + ".console")
        self.stderr = os.path.join(workdir, name + ".stderr")
        self.walls = []
        self.cpus = []
        self.rss = []       # KiB, from GNU time

    def run(self, record=True):
        wall, cpu, _, rc = run_once(self.argv, self.workdir, self.stdin,
                                    self.stdout, self.stderr)
        self.check(rc)
        if record:
            self.walls.append(wall)
            self.cpus.append(cpu)

    def run_for_memory(self, time_tool):
        report = os.path.join(self.workdir, self.name + ".rss")
        argv = [time_tool, "-f", "%M", "-o", report] + self.argv
        _, _, _, rc = run_once(argv, self.workdir, self.stdin, self.stdout,
                               self.stderr)
        self.check(rc)
        with open(report) as f:
            self.rss.append(int(f.read().split()[-1]))

    def check(self, rc):
        raise NotImplementedError


class Quindle(Compiler):
    def __init__(self, path, workdir, source, output):
        answers = os.path.join(workdir, "quindle.answers")
        with open(answers, "w") as f:
            f.write("n\ny\nn\n%s\n%s\n\n" % (output, source))
        super().__init__("quindle", [path], workdir, answers)
        self.output = os.path.join(workdir, output)

    def check(self, rc):
        with open(self.stdout, "rb") as f:
            console = f.read().decode("ascii", "replace")
        if rc != 0:
            raise Failure("quindle exited with status %d" % rc)
        if not console.rstrip().endswith(SUMMARY_OK):
            tail = "\n".join(console.splitlines()[-40:])
            raise Failure("quindle did not report 0 errors; the end of its "
                          "console output:\n" + tail)
        if not os.path.exists(self.output) or \
                os.path.getsize(self.output) == 0:
            raise Failure("quindle wrote no output file")


class Tcc(Compiler):
    def __init__(self, path, workdir, source):
        devnull = os.devnull
        super().__init__("tcc", [path, "-c", source, "-o", "bench.o"],
                         workdir, devnull)

    def check(self, rc):
        if rc != 0:
            with open(self.stderr, "rb") as f:
                text = f.read().decode("ascii", "replace")
            raise Failure("tcc exited with status %d:\n%s" % (rc, text[-3000:]))

    def warnings(self):
        with open(self.stderr, "rb") as f:
            return f.read().decode("ascii", "replace").count("warning")


def ms(seconds):
    return "%.1f ms" % (seconds * 1000)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quindle", required=True)
    parser.add_argument("--tcc", default="tcc")
    parser.add_argument("--input", required=True,
                        help="the source file; its folder is the work folder")
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--warmup", type=int, default=2)
    parser.add_argument("--memory-runs", type=int, default=3)
    parser.add_argument("--time-tool", default="/usr/bin/time",
                        help="GNU time, for the peak resident memory")
    parser.add_argument("--markdown", action="store_true",
                        help="also print the figures as a Markdown table row")
    args = parser.parse_args()

    workdir = os.path.dirname(os.path.abspath(args.input))
    source = os.path.basename(args.input)
    quindle = Quindle(os.path.abspath(args.quindle), workdir, source,
                      "bench.asm")
    tcc = Tcc(args.tcc, workdir, source)

    try:
        for _ in range(args.warmup):
            quindle.run(record=False)
            tcc.run(record=False)
        for i in range(args.runs):
            # alternate which compiler goes first, so neither always profits
            # from what the other left in the caches
            pair = (quindle, tcc) if i % 2 == 0 else (tcc, quindle)
            for compiler in pair:
                compiler.run()
        for _ in range(args.memory_runs):
            quindle.run_for_memory(args.time_tool)
            tcc.run_for_memory(args.time_tool)
    except Failure as failure:
        print("bench: " + str(failure), file=sys.stderr)
        return 1

    with open(args.input, "rb") as f:
        data = f.read()
    lines = data.count(b"\n")
    q_wall = statistics.median(quindle.walls)
    t_wall = statistics.median(tcc.walls)
    q_cpu = statistics.median(quindle.cpus)
    t_cpu = statistics.median(tcc.cpus)
    ratio = q_wall / t_wall
    peak = max(quindle.rss)
    time_ok = ratio <= TIME_GOAL
    memory_ok = peak <= MEMORY_GOAL_KIB
    asm_size = os.path.getsize(quindle.output)

    print("input:   %s, %d lines, %d bytes (quindle wrote %d bytes of "
          "assembly)" % (source, lines, len(data), asm_size))
    print("runs:    %d of each, alternating, after %d warm-up runs"
          % (args.runs, args.warmup))
    print("quindle: median %s (min %s, max %s), cpu median %s"
          % (ms(q_wall), ms(min(quindle.walls)), ms(max(quindle.walls)),
             ms(q_cpu)))
    print("tcc -c:  median %s (min %s, max %s), cpu median %s, %d warnings"
          % (ms(t_wall), ms(min(tcc.walls)), ms(max(tcc.walls)), ms(t_cpu),
             tcc.warnings()))
    print("ratio:   quindle/tcc = %.2f (goal at most %.2f: %s)"
          % (ratio, TIME_GOAL, "met" if time_ok else "MISSED"))
    print("memory:  quindle peak resident %d KiB = %.2f MiB "
          "(goal at most %d KiB: %s); tcc %d KiB"
          % (peak, peak / 1024, MEMORY_GOAL_KIB,
             "met" if memory_ok else "MISSED", max(tcc.rss)))
    if args.markdown:
        print()
        print("| input | quindle median | tcc -c median | ratio "
              "| quindle peak RSS |")
        print("|---|---|---|---|---|")
        print("| %d lines, %.2f MB | %s | %s | %.2f | %d KiB |"
              % (lines, len(data) / 1e6, ms(q_wall), ms(t_wall), ratio, peak))
    return 0 if time_ok and memory_ok else 2


if __name__ == "__main__":
    sys.exit(main())
