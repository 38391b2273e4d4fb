#!/usr/bin/env bash
# run_program.sh [--out FILE] [--status N] [--in FILE] [--args WORDS]
#                [--disk DIR] [--alone] FILE.c...
#
# Builds the C files, with print.c, as one program by the host's C compiler
# (gcc -std=c89, chars signed as on the 8080) and by quindle -std=c89 for
# the CP/M machine (tools/run8080; RUN8080_OPT=1 adds -O), runs both, and
# compares what the CP/M program wrote (each CR LF read as LF) and its exit
# status with the host's. With --out (and --status) the expected output (and
# status) is given instead: for what 16-bit ints make different from the
# host's. --args gives the program's command line (words, in capitals as
# CP/M gives them). With --disk both programs run in a copy of DIR's files
# and must leave the same files there, each CP/M text file taken up to its
# first Ctrl-Z with CR LF read as LF.
#
# HOST_CC names the host's compiler (default gcc); RUN8080_QUINDLE and
# RUN8080_EMU the compiler and emulator under test.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/expect.sh"
expected_out=
expected_status=
input=/dev/null
args=
disk=
helpers=("$here/print.c")
while [ $# -gt 0 ]; do
  case "$1" in
    --out) expected_out=$2; shift 2 ;;
    --status) expected_status=$2; shift 2 ;;
    --in) input=$2; shift 2 ;;
    --args) args=$2; shift 2 ;;
    --disk) disk=$2; shift 2 ;;
    --alone) helpers=(); shift ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "run_program.sh: no files" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/c89prog.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
failed=0
# The programs run in folders of their own, so the names become absolute.
input=$(realpath "$input")
sources=()
for f in "${helpers[@]}" "$@"; do sources+=("$(realpath "$f")"); done
read -r -a words <<<"$args"
mkdir "$work/host.disk" "$work/cpm.disk"
if [ -n "$disk" ]; then
  cp -R "$disk"/. "$work/host.disk"/ && cp -R "$disk"/. "$work/cpm.disk"/ || exit 2
fi

if [ -z "$expected_out" ]; then
  "${HOST_CC:-gcc}" -std=c89 -w -fsigned-char -o "$work/host" "${sources[@]}" || {
    echo "the host's compiler refused the program" >&2
    exit 1
  }
  (cd "$work/host.disk" && "$work/host" "${words[@]}") >"$work/host.out" <"$input"
  host_status=$?
  expected_out=$work/host.out
  expected_status=${expected_status:-$host_status}
fi

(cd "$work/cpm.disk" && RUN8080_STD=c89 "$here/../../tools/run8080" "${sources[@]}" -- "${words[@]}") \
  <"$input" >"$work/run.out" 2>"$work/run.err"
status=$?
tr -d '\r' <"$work/run.out" >"$work/run.lf"
if [ $status -ge 122 ]; then
  cat "$work/run.err" >&2
fi
expect_status "$status" "${expected_status:-0}"
expect_output "$expected_out" "$work/run.lf"
if [ -n "$disk" ]; then
  # the files the host's program left, and each as the CP/M program left it
  (cd "$work/host.disk" && ls) >"$work/host.files"
  (cd "$work/cpm.disk" && ls) >"$work/cpm.files"
  expect_output "$work/host.files" "$work/cpm.files"
  while IFS= read -r name; do
    [ -f "$work/cpm.disk/$name" ] || continue
    tr -d '\r' <"$work/cpm.disk/$name" >"$work/cpm.lf"
    end=$(LC_ALL=C grep -abo $'\x1a' "$work/cpm.lf" | head -n 1)
    if [ -n "$end" ]; then head -c "${end%%:*}" "$work/cpm.lf" >"$work/cpm.text"; else cp "$work/cpm.lf" "$work/cpm.text"; fi
    expect_output "$work/host.disk/$name" "$work/cpm.text"
  done <"$work/host.files"
fi
exit $failed
