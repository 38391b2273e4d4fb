#!/usr/bin/env bash
# make_test.sh QUINDLE EXAMPLE_FOLDER [EMU8080]: runs the example's Makefile
# on a copy of its folder and checks what make does and what it leaves.
set -uo pipefail
quindle=$1
example=$2
emu=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/quindle-make.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAILED: $1" >&2
  failures=$((failures + 1))
}

# A fresh copy of the sources, as a user has them.
fresh() {
  rm -rf "$work/copy"
  mkdir "$work/copy"
  cp "$example"/Makefile "$example"/*.c "$example"/*.h "$work/copy"/
}

run_make() {
  make -C "$work/copy" --no-print-directory QUINDLE="$quindle" "$@" >"$work/out" 2>"$work/err"
}

files() { (cd "$work/copy" && ls | tr '\n' ' '); }

# It builds, and each module's rule names the include file.
fresh
run_make || fail "make did not build: $(cat "$work/err")"
[ "$(files)" = "Makefile count.asm count.c count.d count.h counter.a80 main.asm main.c main.d " ] ||
  fail "files after the build: $(files)"
[ "$(cat "$work/copy/main.d")" = $'main.asm: \\\n main.c \\\n count.h' ] || fail "main.d: $(cat "$work/copy/main.d")"
grep -q '^QZMAIN:' "$work/copy/counter.a80" && grep -q '^QZCOUNT:' "$work/copy/counter.a80" ||
  fail "counter.a80 lacks a module"

# Nothing to do a second time.
run_make
grep -q quindle "$work/out" && fail "a second make compiled again: $(cat "$work/out")"

# The include file changed: both modules are compiled again; a source
# changed: only its own module.
sleep 1
touch "$work/copy/count.h"
run_make || fail "make after touching count.h: $(cat "$work/err")"
[ "$(grep -c '^.*quindle ' "$work/out")" = 2 ] || fail "touching count.h rebuilt: $(cat "$work/out")"
sleep 1
touch "$work/copy/count.c"
run_make || fail "make after touching count.c: $(cat "$work/err")"
grep -q -- '-o count.asm' "$work/out" && ! grep -q -- '-o main.asm' "$work/out" ||
  fail "touching count.c rebuilt: $(cat "$work/out")"

# An error stops make with the compiler's report; the old output stays as
# it was, and from a clean copy no output of that module is left.
cp "$work/copy/count.asm" "$work/count.asm.before"
sed -i 's/n--;/n--/' "$work/copy/count.c"
run_make && fail "make went on after a compilation error"
grep -q '^count.c:9:12: error: missing semicolon$' "$work/err" || fail "the report: $(cat "$work/err")"
grep -q '^1 error generated.$' "$work/err" || fail "the summary: $(cat "$work/err")"
cmp -s "$work/copy/count.asm" "$work/count.asm.before" || fail "the old count.asm changed"
fresh
sed -i 's/n--;/n--/' "$work/copy/count.c"
run_make && fail "make went on after a compilation error"
[ "$(files)" = "Makefile count.c count.h main.asm main.c main.d " ] || fail "files after the error: $(files)"

# The program runs and prints 55.
if [ -n "$emu" ]; then
  fresh
  RUN8080_QUINDLE="$quindle" RUN8080_EMU="$emu" run_make RUN8080="$example/../../tools/run8080" run || fail "make run: $(cat "$work/err")"
  [ "$(tail -n 1 "$work/out" | tr -d '\r')" = 55 ] || fail "the program printed: $(cat "$work/out")"
fi

[ "$failures" -eq 0 ] || exit 1
echo "the example Makefile builds, rebuilds and stops as it should"
