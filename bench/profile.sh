#!/usr/bin/env bash
# Profile quindle on the benchmark program.
#
# Builds quindle with the Release flags plus debug information (in
# build-bench/profile/), generates the benchmark program, and runs:
#   * valgrind --tool=callgrind: instruction counts per function, which are
#     stable even on a busy machine;
#   * strace -c: the system calls, to see whether input or output goes to
#     the kernel a character at a time;
#   * perf record, when perf works here.
# Results stay in OUT (default build-bench/profile-out/); the summaries are
# printed.
#
# Environment: QUINDLE (an executable to profile instead of building one),
# LINES (size of the program, default 30000), OUT, TOP (functions shown,
# default 25).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
lines=${LINES:-30000}
top=${TOP:-25}
out=${OUT:-$root/build-bench/profile-out}

need() {
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "profile: installing $2" >&2
        apt-get update -qq >/dev/null
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$2" >/dev/null
    fi
}
need valgrind valgrind
need strace strace

if [ -z "${QUINDLE:-}" ]; then
    build="$root/build-bench/profile"
    mkdir -p "$build"
    if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
             -DCMAKE_CXX_FLAGS=-g &&
           cmake --build "$build" -j8 --target quindle; } \
           >"$build/bench-build.log" 2>&1; then
        tail -30 "$build/bench-build.log" >&2
        echo "profile: building quindle failed" >&2
        exit 1
    fi
    QUINDLE="$build/quindle"
fi

mkdir -p "$out"
cd "$out"
python3 "$here/gen_program.py" --lines "$lines" --output bench.c --stats
printf 'n\ny\nn\nbench.asm\nbench.c\n\n' > answers

# The top of a callgrind_annotate listing: the lines after its header.
annotate_top() {
    callgrind_annotate "$@" callgrind.out 2>/dev/null \
        | awk -v n="$top" '/file:function/ { on = 1; next }
                           on && NF && !/^-+$/ && shown < n &&
                           !/\x27[0-9]|below main|libc-start|\?\?\?/ {
                               print; shown++ }'
}

echo "== callgrind"
valgrind --tool=callgrind --callgrind-out-file=callgrind.out \
    "$QUINDLE" < answers > console.txt 2> valgrind.txt
tail -1 console.txt
grep -E 'Collected' valgrind.txt || true
echo "-- self cost"
annotate_top
echo "-- inclusive cost"
annotate_top --inclusive=yes

echo "== system calls (strace -c)"
strace -c -o strace.txt "$QUINDLE" < answers > /dev/null
head -15 strace.txt

if perf record -q -o perf.data -g "$QUINDLE" < answers > /dev/null 2> perf.err
then
    echo "== perf (self time)"
    perf report -i perf.data --stdio --no-children -g none --percent-limit 1 \
        2>/dev/null | grep -E '^ +[0-9]' | head -"$top" || true
else
    echo "== perf not available: $(head -1 perf.err)"
fi
echo "profile: results in $out"
