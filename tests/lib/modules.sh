#!/usr/bin/env bash
# modules.sh: a program gets the library modules it calls, and the modules
# those call, and no others. Each case is a program that calls the
# functions on the left; the modules (of QCC_LIBDIR) that tools/qcc puts
# into it must be exactly those on the right.
#
# Environment: QCC_QUINDLE and QCC_LIBDIR, the tools under test.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root="$here/../.."
libdir=${QCC_LIBDIR:?QCC_LIBDIR names the library folder}
work=$(mktemp -d "${TMPDIR:-/tmp}/modules.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

cases='
putchar   |
puts      | puts
strlen    | strlen
putdec    | putdec putudec utoa
itoa      | itoa utoa
isalnum   | isalnum isalpha isdigit islower isupper
atoi      | atoi
gets      | gets
alloc     | alloc heap memory
free      | free heap
alloc free| alloc free heap memory
bdos      | bdos
unlink    | unlink fname bdos isalnum isalpha isdigit islower isupper strchr toupper
getc      | getc files fslot fgetb fxfer bdos
fputs     | fputs putc files fslot fputb fxfer bdos
fgets     | fgets getc files fslot fgetb fxfer bdos
fclose    | fclose files fslot fputb fxfer bdos
fopen     | fopen files fname fxfer bdos isalnum isalpha isdigit islower isupper strchr toupper
printf    | printf vprintf format
sprintf   | sprintf vsprintf format
fprintf   | fprintf vfprintf format putc files fslot fputb fxfer bdos
_ladd     | l32add
_lmul     | l32mul
_ldiv     | l32div l32mem l32unary
_lput     | l32mem
'

# The names each module defines: "MODULE NAME" lines.
for m in "$libdir"/*.asm; do
  sed -n 's/^\(QZ[A-Za-z0-9_]*\):.*/\1/p' "$m" | sed "s|^|$(basename "$m" .asm) |"
done >"$work/index"

failed=0
while IFS='|' read -r calls expected; do
  [ -n "$calls" ] || continue
  {
    echo "main()"
    echo "{"
    for f in $calls; do echo "    $f(0);"; done
    echo "    return 0;"
    echo "}"
  } >"$work/prog.c"
  rm -rf "$work/keep"
  QCC_KEEP="$work/keep" "$root/tools/qcc" -o "$work/PROG.COM" "$work/prog.c" 2>"$work/err" ||
    { echo "FAIL $calls: qcc: $(head -n 3 "$work/err")" >&2; failed=1; continue; }
  # The modules whose names are defined in what was assembled.
  tr -d '\r' <"$work/keep/program.a80" | sed -n 's/^\(QZ[A-Za-z0-9_]*\):.*/\1/p' | sort -u >"$work/defined"
  got=$(awk 'NR == FNR { d[$1] = 1; next } ($2 in d) { print $1 }' "$work/defined" "$work/index" | sort -u | xargs)
  want=$(printf '%s\n' $expected | sort -u | xargs)
  if [ "$got" != "$want" ]; then
    echo "FAIL $calls: modules $got, expected $want" >&2
    failed=1
  fi
done <<<"$cases"

# hello.c defines puts itself: the library's is not taken.
QCC_KEEP="$work/hello" "$root/tools/qcc" -o "$work/HELLO.COM" "$root/examples/hello.c" 2>"$work/err" || failed=1
if [ "$(grep -c '^QZPUTS:' "$work/hello/program.a80")" != 1 ]; then
  echo "FAIL hello.c: puts defined $(grep -c '^QZPUTS:' "$work/hello/program.a80") times" >&2
  failed=1
fi
exit $failed
