#!/usr/bin/env bash
# run_lib.sh [options] FILE.c...
#
# Builds FILE.c... into one CP/M program with tools/qcc (the library from
# QCC_LIBDIR) and runs it on the CP/M machine (EMU8080) in a fresh folder,
# which is the machine's disk. Compares what the program wrote to the
# console, with its CR LF line ends read as LF, and its exit status with
# what is expected.
#
#   --in FILE        console input (default: none)
#   --out FILE       the expected console output (default: none at all)
#   --status N       the expected exit status (default 0)
#   --arg WORD       a word of the command tail (repeatable)
#   --file SRC NAME  puts a copy of the file SRC on the disk as NAME
#                    (repeatable)
#   --emu OPTION     an option for emu8080, e.g. --disk-limit=N (repeatable)
#   --check SCRIPT   a bash script run in the disk's folder after the
#                    program; it must succeed (repeatable)
#
# Environment: QCC_QUINDLE, QCC_LIBDIR and EMU8080, the tools under test;
# RUN_LIB_OPT=1 builds the program with -O (and so the library from the
# modules compiled with -O).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/expect.sh"
qcc="$here/../../tools/qcc"
emu=$(realpath "$(command -v "${EMU8080:?EMU8080 names the emulator}")")
input=/dev/null
expected_out=
expected_status=0
args=()
files=()
emu_options=()
checks=()
while [ $# -gt 0 ]; do
  case "$1" in
    --in) input=$(realpath "$2"); shift 2 ;;
    --out) expected_out=$(realpath "$2"); shift 2 ;;
    --status) expected_status=$2; shift 2 ;;
    --arg) args+=("$2"); shift 2 ;;
    --file) files+=("$(realpath "$2")" "$3"); shift 3 ;;
    --emu) emu_options+=("$2"); shift 2 ;;
    --check) checks+=("$(realpath "$2")"); shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "run_lib.sh: no files" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/run_lib.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
mkdir "$work/disk"

qcc_options=()
[ "${RUN_LIB_OPT:-}" != 1 ] || qcc_options+=(-O)
"$qcc" "${qcc_options[@]}" -o "$work/PROGRAM.COM" "$@" 2>"$work/qcc.err" || {
  echo "qcc could not build the program:" >&2
  head -n 40 "$work/qcc.err" >&2
  exit 1
}
i=0
while [ $i -lt ${#files[@]} ]; do
  cp "${files[$i]}" "$work/disk/${files[$((i + 1))]}" || exit 2
  i=$((i + 2))
done

(cd "$work/disk" && "$emu" "${emu_options[@]}" ../PROGRAM.COM "${args[@]}") <"$input" >"$work/raw" 2>"$work/stderr"
status=$?
sed 's/\r$//' "$work/raw" >"$work/actual"

failed=0
expect_status "$status" "$expected_status"
expect_output "$expected_out" "$work/actual"
for check in "${checks[@]}"; do
  if ! (cd "$work/disk" && bash "$check") >"$work/check" 2>&1; then
    echo "check failed: $check" >&2
    head -n 20 "$work/check" >&2
    failed=1
  fi
done
if [ -s "$work/stderr" ]; then
  echo "standard error:" >&2
  head -n 20 "$work/stderr" >&2
fi
exit $failed
