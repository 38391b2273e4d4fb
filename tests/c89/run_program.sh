#!/usr/bin/env bash
# run_program.sh [--out FILE] [--status N] [--in FILE] [--alone] FILE.c...
#
# Builds the C files, with print.c, as one program by the host's C compiler
# (gcc -std=c89, chars signed as on the 8080) and by quindle -std=c89 for
# the CP/M machine (tools/run8080; RUN8080_OPT=1 adds -O), runs both, and
# compares what the CP/M program wrote (each CR LF read as LF) and its exit
# status with the host's. With --out (and --status) the expected output (and
# status) is given instead: for what 16-bit ints make different from the
# host's.
#
# HOST_CC names the host's compiler (default gcc); RUN8080_QUINDLE and
# RUN8080_EMU the compiler and emulator under test.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/expect.sh"
expected_out=
expected_status=
input=/dev/null
helpers=("$here/print.c")
while [ $# -gt 0 ]; do
  case "$1" in
    --out) expected_out=$2; shift 2 ;;
    --status) expected_status=$2; shift 2 ;;
    --in) input=$2; shift 2 ;;
    --alone) helpers=(); shift ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "run_program.sh: no files" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/c89prog.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
failed=0

if [ -z "$expected_out" ]; then
  "${HOST_CC:-gcc}" -std=c89 -w -fsigned-char -o "$work/host" "${helpers[@]}" "$@" || {
    echo "the host's compiler refused the program" >&2
    exit 1
  }
  "$work/host" >"$work/host.out" <"$input"
  host_status=$?
  expected_out=$work/host.out
  expected_status=${expected_status:-$host_status}
fi

RUN8080_STD=c89 "$here/../../tools/run8080" "${helpers[@]}" "$@" <"$input" >"$work/run.out" 2>"$work/run.err"
status=$?
tr -d '\r' <"$work/run.out" >"$work/run.lf"
if [ $status -ge 122 ]; then
  cat "$work/run.err" >&2
fi
expect_status "$status" "${expected_status:-0}"
expect_output "$expected_out" "$work/run.lf"
exit $failed
