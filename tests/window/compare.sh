#!/usr/bin/env bash
# The optimizer's indexed window against the plain one on real code: the
# programs of the tests, the examples and the benchmarks, the differential
# series' programs (seeds 1 to 100) and a generated benchmark program, each
# compiled without -O, and their lines fed through both windows
# (window_compare); then streams of the rules' own lines with their names
# given edge values (window_compare --generated).
#
#     compare.sh QUINDLE WINDOW_COMPARE SOURCE_DIR
set -euo pipefail
quindle=$1 compare=$2 root=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/window-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

n=0
for source in "$root"/tests/programs/*.c "$root"/tests/lib/*.c "$root"/examples/*.c "$root"/bench/code/*.c; do
  n=$((n + 1))
  # A program of two files (twofiles.c and twofiles.lib.c) is compiled as
  # one.
  case $source in *.lib.c) continue ;; esac
  files=("$(basename "$source")")
  [ -f "${source%.c}.lib.c" ] && files+=("$(basename "${source%.c}.lib.c")")
  if ! (cd "$(dirname "$source")" && "$quindle" -o "$work/$n.asm" "${files[@]}") 2>"$work/$n.err"; then
    echo "compare.sh: $source does not compile:" >&2
    cat "$work/$n.err" >&2
    exit 1
  fi
done
python3 - "$root/tests/differential" "$work" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import progen
for seed in range(1, 101):
    text, _, _ = progen.make(seed)
    with open("%s/diff%d.c" % (sys.argv[2], seed), "w") as f:
        f.write(text)
PY
python3 "$root/bench/gen_program.py" --lines 6000 --output "$work/bench.c" >/dev/null
for source in "$work"/diff*.c "$work/bench.c"; do
  "$quindle" -o "${source%.c}.asm" "$source"
done
"$compare" "$work"/*.asm
for seed in 1 2 3; do
  "$compare" --generated "$seed" 300000
done
