#!/usr/bin/env bash
# unit_outputs.sh UNIT_TESTS QUINDLE
#
# Runs the in-process test suite with every output file it produces kept,
# then has asm80 assemble each distinct one (asmcheck.sh), so that no line
# the compiler writes in any of those cases is one the assembler refuses.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
unit_tests=$1
quindle=$2

dump=$(mktemp -d "${TMPDIR:-/tmp}/unit-outputs.XXXXXX") || exit 2
trap 'rm -rf "$dump"' EXIT

# The suite's own failures are reported by its own tests; here only the
# outputs matter.
QUINDLE_ASM_DUMP=$dump "$unit_tests" >/dev/null 2>&1

# One copy of each distinct output.
mkdir -p "$dump/distinct"
for f in "$dump"/*.asm; do
  [ -e "$f" ] || continue
  sum=$(md5sum <"$f" | cut -c1-32)
  [ -e "$dump/distinct/$sum.asm" ] || cp "$f" "$dump/distinct/$sum.asm"
done
count=$(ls "$dump/distinct" | wc -l)
echo "unit_outputs: $count distinct output files"
[ "$count" -gt 0 ] || { echo "no output files were kept" >&2; exit 1; }

jobs=$(nproc 2>/dev/null || echo 2)
ls "$dump/distinct"/*.asm | xargs -n 25 -P "$jobs" bash "$here/asmcheck.sh" "$quindle" >"$dump/log" 2>&1
status=$?
grep -E '^(FAIL|asmcheck:)' -A5 "$dump/log" | grep -v '^asmcheck:' | head -n 60
grep -c '^note:' "$dump/log" | sed 's/^/notes: /'
exit $status
