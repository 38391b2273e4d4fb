#!/usr/bin/env bash
# Compile-speed and memory benchmark: quindle's dialogue, command line,
# -O and -O2 against the Tiny C Compiler, in one run.
#
# Generates the benchmark program into a temporary folder, makes sure tcc and
# GNU time are installed, builds quindle (Release, in build-bench/) unless
# QUINDLE names a ready executable, and times all in turned rounds
# (bench/measure.py).
#
# Environment:
#   QUINDLE   path of a quindle executable to use instead of building one
#   BASE      a commit (e.g. main, HEAD~1) whose quindle is built too, in
#             build-bench/base/, and timed in the same rounds
#   BASELINE  path of a ready quindle to use as the baseline instead
#   RUNS      timed rounds (default 21)
#   LINES     approximate size of the generated program (default 30000)
#   CALLGRIND 1 also counts each way's instructions under callgrind
#   KEEP      1 keeps the temporary folder and prints its name
#
# Exit status: 0 goals met, 2 a goal missed, 1 failure (build, tcc, or
# quindle reporting errors on the input).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
runs=${RUNS:-21}
lines=${LINES:-30000}

if ! command -v tcc >/dev/null 2>&1; then
    echo "bench: installing tcc" >&2
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq tcc >/dev/null
fi

if [ ! -x /usr/bin/time ]; then
    echo "bench: installing GNU time" >&2
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null
fi

if [ -z "${QUINDLE:-}" ]; then
    build="$root/build-bench"
    log="$build/bench-build.log"
    mkdir -p "$build"
    if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release &&
           cmake --build "$build" -j8 --target quindle; } >"$log" 2>&1; then
        tail -30 "$log" >&2
        echo "bench: building quindle failed (log: $log)" >&2
        exit 1
    fi
    QUINDLE="$build/quindle"
fi

if [ -n "${BASE:-}" ] && [ -z "${BASELINE:-}" ]; then
    base="$root/build-bench/base"
    log="$base/bench-build.log"
    rm -rf "$base/src"
    mkdir -p "$base/src"
    if ! { git -C "$root" archive "$BASE" | tar -x -C "$base/src" &&
           cmake -S "$base/src" -B "$base/build" -DCMAKE_BUILD_TYPE=Release &&
           cmake --build "$base/build" -j8 --target quindle; } >"$log" 2>&1; then
        tail -30 "$log" >&2
        echo "bench: building the baseline $BASE failed (log: $log)" >&2
        exit 1
    fi
    BASELINE="$base/build/quindle"
    echo "baseline: $BASE ($(git -C "$root" rev-parse --short "$BASE"))"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quindle-bench.XXXXXX")
if [ "${KEEP:-0}" = 1 ]; then
    echo "bench: files kept in $work"
else
    trap 'rm -rf "$work"' EXIT
fi

python3 "$here/gen_program.py" --lines "$lines" --output "$work/bench.c" --stats
echo "quindle: $QUINDLE"
echo "tcc:     $(command -v tcc) ($(tcc -v 2>&1 | head -1))"
extra=()
[ -n "${BASELINE:-}" ] && extra+=(--baseline "$BASELINE")
[ "${CALLGRIND:-0}" = 1 ] && extra+=(--callgrind)
python3 "$here/measure.py" --quindle "$QUINDLE" --tcc "$(command -v tcc)" \
    --input "$work/bench.c" --runs "$runs" --markdown "${extra[@]}"
