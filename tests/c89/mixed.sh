#!/usr/bin/env bash
# mixed.sh: modules of the two levels in one program. A C89 main with a V1.2
# module and the C library, and a V1.2 main with a C89 module (one of them
# calling printf): each module compiled by quindle at its level (--module,
# labels from 5000 so that they differ from the main file's), linked by qcc
# with the main file, run on the CP/M machine with its expected output and
# status.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/expect.sh"
quindle=${RUN8080_QUINDLE:?RUN8080_QUINDLE names the compiler}
work=$(mktemp -d "${TMPDIR:-/tmp}/c89mixed.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
failed=0

# run_mixed MAIN_LEVEL MAIN MODULE_LEVEL MODULE STATUS EXPECTED
run_mixed() {
  "$quindle" "-std=$3" --module --labels 5000 -o "$work/module.asm" "$here/mixed/$4" || { failed=1; return; }
  RUN8080_STD=$1 "$here/../../tools/run8080" "$here/mixed/$2" "$work/module.asm" </dev/null >"$work/out" 2>"$work/err"
  local status=$?
  tr -d '\r' <"$work/out" >"$work/out.lf"
  printf '%s' "$6" >"$work/expected"
  [ $status -lt 122 ] || cat "$work/err" >&2
  expect_status "$status" "$5"
  expect_output "$work/expected" "$work/out.lf"
}

run_mixed c89 main89.c v1.2 v12.c 6 $'42\n6\nKLM\n3\n'
run_mixed v1.2 main12.c c89 c89.c 3 $'42\n2\n200\n2\n'
run_mixed v1.2 main_printer.c c89 printer.c 8 $'2+-3=-1\n8\n'
exit $failed
