#!/usr/bin/env bash
# installed.sh BUILD EMU8080: `cmake --install BUILD` into a fresh prefix
# puts the library's modules (and only they) in share/quindle/lib and
# share/quindle/lib-O, and the installed qcc, with nothing of the source
# tree, builds a program that uses them; it runs on EMU8080.
set -uo pipefail
build=${1:?usage: installed.sh BUILD EMU8080}
emu=$(realpath "${2:?usage: installed.sh BUILD EMU8080}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/installed.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; exit 1; }
for dir in lib lib-O; do
  want=$(cd "$here/../../lib" && ls *.c *.a80 c89/*.c | sed 's|^c89/||; s/\.[^.]*$/.asm/' | sort | xargs)
  got=$(cd "$work/prefix/share/quindle/$dir" && ls -A | sort | xargs)
  [ "$got" = "$want" ] || fail "share/quindle/$dir holds: $got"
done
mkdir "$work/run"
cp "$here/../../examples/wc.c" "$work/run/wc.c"
printf 'one two\r\nthree\r\n\032' >"$work/run/T.TXT"
(cd "$work/run" && env -u QCC_QUINDLE -u QCC_LIBDIR "$work/prefix/bin/qcc" wc.c) || fail "the installed qcc failed"
(cd "$work/run" && env -u QCC_QUINDLE -u QCC_LIBDIR "$work/prefix/bin/qcc" -O -o WCO.COM wc.c) ||
  fail "the installed qcc -O failed"
for program in WC.COM WCO.COM; do
  out=$(cd "$work/run" && "$emu" "$program" T.TXT | tr -d '\r')
  [ "$out" = "2 3 14 T.TXT" ] || fail "$program T.TXT wrote: $out"
done
exit $failed
