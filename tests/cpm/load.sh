#!/usr/bin/env bash
# Loading programs on emu8080 ($EMU8080): the statuses and messages of
# programs that cannot be loaded, and the .COM sizes at the TPA's limit.
set -uo pipefail
emu=${EMU8080:?EMU8080 must name the emulator}
work=$(mktemp -d "${TMPDIR:-/tmp}/load.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
failed=0

# expect STATUS TEXT COMMAND...: the command must end with STATUS and its
# standard error contain TEXT.
expect() {
  local status=$1 text=$2
  shift 2
  "$@" </dev/null >out 2>err
  local actual=$?
  if [ $actual -ne "$status" ] || { [ -n "$text" ] && ! grep -qF -- "$text" err; }; then
    echo "$*: status $actual (expected $status), standard error:" >&2
    cat err >&2
    failed=1
  fi
}

expect 127 "cannot open NOSUCH.COM" "$emu" --cycles NOSUCH.COM
[ "$(tail -n 1 err)" = "emu8080: 0 states" ] || { echo "no states line after a failed load" >&2; failed=1; }

# The TPA holds 0100H to FCFFH: 64512 bytes. The image begins with JMP 0,
# a warm boot.
{ printf '\303\000\000'; head -c $((64512 - 3)) /dev/zero; } >FITS.COM
expect 0 "" "$emu" FITS.COM
{ cat FITS.COM; printf '\000'; } >BIG.COM
expect 127 "BIG.COM is larger than the 64512 bytes of the TPA" "$emu" BIG.COM

# A lower-case name is a .COM program too: a RET to the command processor.
printf '\311' >ret.com
expect 0 "" "$emu" ret.com

# Only a .COM file is a CP/M program.
printf ':00000001FF\n' >prog.hex
expect 127 "prog.hex is not a CP/M program: its name must end in .COM" "$emu" prog.hex

# Only a regular file is a program: a FIFO is refused without waiting for
# a writer (timeout stops the run that would block), and so is a folder.
mkfifo FIFO.COM
expect 127 "FIFO.COM is not a regular file" timeout 10 "$emu" FIFO.COM
mkdir DIR.COM
expect 127 "DIR.COM is not a regular file" "$emu" DIR.COM
expect 127 "bad instruction limit" "$emu" -l x ret.com
expect 127 "usage: emu8080" "$emu" --no-such-option ret.com
expect 0 "" "$emu" --help
grep -q "^usage: emu8080 .*--z80" out || { echo "--help shows no usage on standard output" >&2; failed=1; }
exit $failed
