#!/usr/bin/env bash
# run_case.sh [options] FILE...
#
# Runs FILE... (C sources and .a80 modules) through tools/run8080 in the
# current directory, as a program on the CP/M machine, and compares what the
# program wrote, byte for byte (its line ends are CR LF), and its exit status
# with what is expected.
#
#   --in FILE       standard input of the program (default: empty)
#   --in-text TEXT  standard input of the program, given as text
#   --arg WORD      a word of the program's command tail (repeatable)
#   --out FILE      the expected output (default: none at all)
#   --status N      the expected exit status (default 0)
#   --limit N       the instruction limit (RUN8080_LIMIT)
#   --stderr-has T  standard error must contain the text T
#   --cases GEN R   writes the case table of run-time routine R with the
#                   generator GEN and assembles it after the FILEs (the
#                   driver); the output is then not compared, the status is
#
# RUN8080_QUINDLE and RUN8080_EMU name the compiler and the emulator of the
# build under test.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/expect.sh"
run8080="$here/../../tools/run8080"
input=/dev/null
expected_out=
expected_status=0
input_text=
stderr_has=
cases_gen=
cases_routine=
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --in) input=$2; shift 2 ;;
    --in-text) input_text=$2; input=; shift 2 ;;
    --arg) args+=("$2"); shift 2 ;;
    --stderr-has) stderr_has=$2; shift 2 ;;
    --out) expected_out=$2; shift 2 ;;
    --status) expected_status=$2; shift 2 ;;
    --limit) export RUN8080_LIMIT=$2; shift 2 ;;
    --cases) cases_gen=$2; cases_routine=$3; shift 3 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "run_case.sh: no files" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/run_case.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

if [ -z "$input" ]; then
  printf '%s' "$input_text" >"$work/input"
  input="$work/input"
fi

files=("$@")
if [ -n "$cases_gen" ]; then
  "$cases_gen" "$cases_routine" >"$work/cases.a80" || { echo "run_case.sh: $cases_gen failed" >&2; exit 2; }
  files+=("$work/cases.a80")
fi

"$run8080" "${files[@]}" -- "${args[@]}" <"$input" >"$work/actual" 2>"$work/stderr"
status=$?

failed=0
expect_status "$status" "$expected_status"
expect_stderr_has "$stderr_has" "$work/stderr"
if [ -n "$cases_gen" ]; then
  # The driver prints its failing cases and a count; the status tells.
  [ $failed -eq 0 ] || head -n 40 "$work/actual" >&2
else
  expect_output "$expected_out" "$work/actual"
fi
if [ $failed -ne 0 ] || [ -s "$work/stderr" ]; then
  if [ -s "$work/stderr" ]; then
    echo "standard error:" >&2
    head -n 40 "$work/stderr" >&2
  fi
fi
if [ $failed -eq 0 ] && [ -n "$cases_gen" ]; then
  # The driver's last line counts the cases: a table that ran no case
  # proves nothing.
  if grep -q '^cases 0000,' "$work/actual"; then
    echo "no case ran" >&2
    failed=1
  fi
fi
exit $failed
