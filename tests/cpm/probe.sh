#!/usr/bin/env bash
# probe.sh [options] PROBE.a80 [ARG...]
#
# Assembles the 8080 probe program PROBE.a80 (with lib.a80 after it) into a
# .COM file, runs it on emu8080 with the ARGs in a fresh empty folder, and
# compares what it wrote, its exit status and the folder's files afterwards
# with what is expected.
#
#   --in FILE          standard input (default: empty)
#   --in-text TEXT     standard input, given as printf %b text
#   --out FILE         the expected output (default: none at all)
#   --stdout FILE      standard output goes to FILE (such as /dev/full) and
#                      is not compared
#   --status N         the expected exit status (default 0)
#   --stderr-has TEXT  standard error must contain TEXT
#   --states N         the last line on standard error must be
#                      "emu8080: N states" (and --cycles is passed)
#   --emu OPTION       an option for emu8080 (repeatable)
#   --z80              the probe is Z80 code: assembled as such, with
#                      libz80.a80 after it, and run with --z80
#   --keys KEYS        run on a pseudo-terminal (with pty_run, named by
#                      PTY_RUN) and type KEYS there; the output is then
#                      what the terminal shows, echo included
#   --kill             with --keys: end emu8080 by SIGTERM once it has
#                      shown a '>'
#   --setup COMMAND    a shell command run in the folder before the run
#   --files FILE       the folder's files after the run, one "NAME SIZE" a
#                      line in name order ("NAME d" for a folder, "NAME l"
#                      for a symbolic link), must be those of FILE
#   --file NAME FILE   the file NAME (relative to the folder) must hold
#                      exactly what FILE holds (repeatable)
#
# EMU8080 names the emulator under test.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/expect.sh"
asm80="$here/../../node_modules/asm80/asm80.js"
emu=${EMU8080:?EMU8080 must name the emulator}
input=/dev/null
input_text=
use_text=0
expected_out=
stdout_file=
expected_status=0
stderr_has=
expected_states=
expected_files=
setup=
keys=
use_keys=0
kill_option=()
emu_options=()
file_names=()
file_expected=()
cpu=I8080
lib=lib.a80
while [ $# -gt 0 ]; do
  case "$1" in
    --in) input=$2; shift 2 ;;
    --in-text) input_text=$2; use_text=1; shift 2 ;;
    --out) expected_out=$2; shift 2 ;;
    --stdout) stdout_file=$2; shift 2 ;;
    --status) expected_status=$2; shift 2 ;;
    --stderr-has) stderr_has=$2; shift 2 ;;
    --states) expected_states=$2; emu_options+=(--cycles); shift 2 ;;
    --emu) emu_options+=("$2"); shift 2 ;;
    --z80) cpu=Z80; lib=libz80.a80; emu_options+=(--z80); shift ;;
    --setup) setup=$2; shift 2 ;;
    --keys) keys=$2; use_keys=1; shift 2 ;;
    --kill) kill_option=(-k); shift ;;
    --files) expected_files=$2; shift 2 ;;
    --file) file_names+=("$2"); file_expected+=("$(cd "$(dirname "$3")" && pwd)/$(basename "$3")"); shift 3 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "probe.sh: no probe" >&2; exit 2; }
probe=$1
shift
[ -f "$asm80" ] || { echo "probe.sh: asm80 is not installed (npm ci)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/probe.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
mkdir "$work/asm" "$work/run"
cat "$probe" "$here/$lib" >"$work/asm/probe.a80"
image=PROBE.COM
(cd "$work/asm" && node "$asm80" -m $cpu -t com -o $image probe.a80) >"$work/asm/out" 2>&1
if [ ! -s "$work/asm/$image" ]; then
  cat "$work/asm/out" >&2
  echo "probe.sh: asm80 refused $probe" >&2
  exit 2
fi
if [ $use_text -eq 1 ]; then
  printf '%b' "$input_text" >"$work/input"
  input="$work/input"
fi
input=$(cd "$(dirname "$input")" && pwd)/$(basename "$input")
[ -z "$expected_out" ] || expected_out=$(cd "$(dirname "$expected_out")" && pwd)/$(basename "$expected_out")
[ -z "$expected_files" ] || expected_files=$(cd "$(dirname "$expected_files")" && pwd)/$(basename "$expected_files")

cd "$work/run" || exit 2
if [ -n "$setup" ]; then
  bash -c "$setup" || { echo "probe.sh: the setup failed: $setup" >&2; exit 2; }
fi
if [ $use_keys -eq 1 ]; then
  "${PTY_RUN:?PTY_RUN must name pty_run}" "${kill_option[@]}" "$keys" "$emu" "${emu_options[@]}" \
    "$work/asm/$image" "$@" >"$work/stdout" 2>"$work/stderr"
  status=$?
  if [ $status -eq 77 ] && grep -q "pty_run: no pseudo-terminal" "$work/stderr"; then
    cat "$work/stderr" >&2
    exit 77
  fi
else
  "$emu" "${emu_options[@]}" "$work/asm/$image" "$@" <"$input" >"${stdout_file:-$work/stdout}" 2>"$work/stderr"
  status=$?
  [ -z "$stdout_file" ] || : >"$work/stdout"
fi

failed=0
expect_status "$status" "$expected_status"
expect_stderr_has "$stderr_has" "$work/stderr"
if [ -n "$expected_states" ] && [ "$(tail -n 1 "$work/stderr")" != "emu8080: $expected_states states" ]; then
  echo "the last line on standard error is not: emu8080: $expected_states states" >&2
  failed=1
fi
expect_output "$expected_out" "$work/stdout"
if [ -n "$expected_files" ]; then
  find . -mindepth 1 -maxdepth 1 \( -type f -printf '%P %s\n' \) -o -printf '%P %y\n' | LC_ALL=C sort >"$work/files"
  if ! cmp -s "$expected_files" "$work/files"; then
    echo "the folder's files differ from $expected_files (- expected, + actual):" >&2
    diff -u "$expected_files" "$work/files" | tail -n +3 >&2
    failed=1
  fi
fi
for i in "${!file_names[@]}"; do
  if ! cmp -s "${file_expected[$i]}" "${file_names[$i]}"; then
    echo "file ${file_names[$i]} does not hold what ${file_expected[$i]} holds" >&2
    [ -f "${file_names[$i]}" ] && od -c "${file_names[$i]}" | head -n 20 >&2
    failed=1
  fi
done
if [ $failed -ne 0 ] && [ -s "$work/stderr" ]; then
  echo "standard error:" >&2
  head -n 40 "$work/stderr" >&2
fi
exit $failed
