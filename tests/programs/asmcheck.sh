#!/usr/bin/env bash
# asmcheck.sh QUINDLE SOURCE...
#
# A SOURCE ending in .asm is taken as the compiler's output as it stands
# and checked once. Every other SOURCE is compiled with QUINDLE four ways (whole program; whole
# program with the source text echoed as comments; a module that is not the
# first, with labels from 100; a whole program with the source echoed and
# the optimizer on, from the command line, which writes no output when the
# source has errors) and has asm80 assemble each output as a
# module of a CP/M program, with the start-up module and the run-time
# library, through tools/qcc; nothing runs. Names that the output uses and
# nobody defines (a function that is only called, main in a file without
# it, the LI of a whole program's start-up code) are defined as 0 first:
# what is checked is that the assembler accepts every line the compiler
# writes, not that the program is complete. A whole program's start-up code
# is assembled at 0, below the .COM file; qcc says so after asm80 has
# accepted it, and that counts as accepted.
#
# An output too large for the 64 KiB machine is noted, not refused. A
# label defined twice is a matter of the whole program, not of a line,
# and is only noted: the compiler writes one for a function defined twice
# (an error it reports), and for two names that differ only in case (count
# and Count are two names to the compiler, but both are written QZCOUNT).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root="$here/../.."
quindle=$1
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/asmcheck.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

# Labels the run-time library and the start-up module define, and the names
# the start-up module uses.
sed -n 's/^\([A-Za-z0-9_]*\):.*/\1/p' "$root/runtime/runtime.a80" "$root/runtime/startup.a80" | tr 'a-z' 'A-Z' |
  sort -u >"$work/library"

failures=0
checked=0
for source in "$@"; do
  modes="whole echo module optimized"
  case "$source" in *.asm) modes=given ;; esac
  for mode in $modes; do
    case $mode in
      given) answers= ;;
      whole) answers='n\ny\nn\n' ;;
      echo) answers='y\ny\nn\n' ;;
      module) answers='n\nn\ny\nn\n100\nn\n' ;;
      optimized) answers= ;;
    esac
    out="$work/out.asm"
    rm -f "$out"
    if [ $mode = given ]; then
      cp "$source" "$out" 2>/dev/null
      : >"$work/console"
    elif [ $mode = optimized ]; then
      "$quindle" -O -c -o "$out" "$source" >"$work/console" 2>&1
      if [ $? -eq 1 ] && [ ! -f "$out" ]; then
        echo "note: $source ($mode): errors reported, no output to check"
        continue
      fi
    else
      printf "$answers%s\n%s\n\n" "$out" "$source" | "$quindle" >"$work/console" 2>&1
    fi
    if [ ! -f "$out" ]; then
      echo "FAIL $source ($mode): no output file" >&2
      failures=$((failures + 1))
      continue
    fi
    errors=$(tr -d '\r' <"$work/console" | sed -n 's/.*There were \([0-9]*\) errors in compilation\..*/\1/p')
    # Names used in operands and defined nowhere.
    tr -d '\r' <"$out" | sed -n 's/^\([A-Za-z0-9_]*\):.*/\1/p' | tr 'a-z' 'A-Z' | sort -u >"$work/defined"
    { tr -d '\r' <"$out" | grep -v '^;' | grep -o -E '\b(QZ[A-Za-z0-9_]*|CC[0-9]+|LI)\b'; echo QZMAIN; } |
      tr 'a-z' 'A-Z' | sort -u >"$work/used"
    cp "$out" "$work/module.a80"
    comm -23 "$work/used" "$work/defined" | comm -23 - "$work/library" | sed 's/$/ EQU 0/' >>"$work/module.a80"
    "$root/tools/qcc" -o "$work/module.com" "$work/module.a80" </dev/null >/dev/null 2>"$work/asm.err"
    status=$?
    checked=$((checked + 1))
    if [ $status -eq 3 ] && grep -q 'below 0100H' "$work/asm.err"; then
      continue
    elif [ $status -eq 3 ] && grep -q 'does not fit' "$work/asm.err"; then
      # Assembled, but larger than the machine: not the assembler's concern.
      echo "note: $source ($mode): assembled, but does not fit in 64 KiB"
    elif [ $status -eq 3 ]; then
      if grep -q 'Redefine label' "$work/asm.err"; then
        echo "note: $source ($mode): $(grep -m1 -o 'Redefine label [A-Z0-9_]*' "$work/asm.err")" \
          "(errors reported: ${errors:-?})"
        continue
      fi
      echo "FAIL $source ($mode): asm80 refused the output" >&2
      head -n 5 "$work/asm.err" >&2
      failures=$((failures + 1))
    elif [ $status -ne 0 ]; then
      echo "FAIL $source ($mode): qcc ended with $status" >&2
      head -n 5 "$work/asm.err" >&2
      failures=$((failures + 1))
    fi
  done
done
echo "asmcheck: $checked outputs assembled, $failures refused"
[ $failures -eq 0 ]
