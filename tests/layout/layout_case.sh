#!/usr/bin/env bash
# layout_case.sh CASE [-O]: one check of how a program is laid out in its
# .COM file and in memory, built by tools/qcc (with -O when given) and run
# on the CP/M machine. QCC_QUINDLE and QCC_LIBDIR name the build's compiler
# and library, RUN8080_EMU its emu8080.
#
#   zero     the globals without an initialiser are not in the .COM file,
#            which ends where they begin (CCZERO), and read as zero at
#            start-up: also when the loader leaves other bytes there (the
#            .COM file with bytes appended, which CP/M loads over them)
#   tpa      a program with 60000 bytes of zero storage is built and runs;
#            on a machine whose TPA ends below its storage and stack it
#            writes the start-up's message and ends with status 1, and the
#            boundary is exact: it runs when the top of the TPA is CCEND
#            plus 262, not one byte lower
#   modules  a program calling only puts takes the puts module and no file
#            module; every run-time routine in it is used by another part
#            of the program; one that opens a file takes the file table
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
case_name=${1:?usage: layout_case.sh CASE [-O]}
options=()
[ "${2:-}" != -O ] || options=(-O)
emu=${RUN8080_EMU:?RUN8080_EMU names emu8080}

work=$(mktemp -d "${TMPDIR:-/tmp}/layout_case.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# build NAME: NAME.COM from $here/NAME.c, the intermediate files in keep/.
build() {
  rm -rf keep
  QCC_KEEP=keep bash "$root/tools/qcc" "${options[@]}" -o "$1.COM" "$here/$1.c" ||
    { echo "FAIL: $1.c does not build" >&2; exit 1; }
}

# symbol NAME: the value of NAME in the listing's table of symbols, as a
# number.
symbol() {
  local hex
  hex=$(awk -v n="$1:" '$1 == n { print $2; exit }' keep/program.lst)
  [ -n "$hex" ] || { echo "FAIL: no $1 in the listing" >&2; exit 1; }
  echo $((16#$hex))
}

# run EXPECTED_STATUS EXPECTED_OUTPUT EMU_OPTION... PROGRAM: the program's
# output (its CR LF line ends as LF) and status.
run() {
  local want_status=$1 want_out=$2 got
  shift 2
  "$emu" "$@" </dev/null >out 2>err
  local status=$?
  got=$(tr -d '\r' <out)
  [ "$status" = "$want_status" ] || fail "$*: status $status, expected $want_status"
  [ "$got" = "$want_out" ] || fail "$*: wrote \"$got\", expected \"$want_out\""
  [ ! -s err ] || fail "$*: standard error: $(head -c 200 err)"
}

case "$case_name" in
  zero)
    build zero
    zero=$(symbol CCZERO)
    end=$(symbol CCEND)
    size=$(stat -c %s zero.COM)
    [ $((zero - 256)) -eq "$size" ] || fail "the .COM file has $size bytes, the zero storage begins at $zero"
    [ $((end - zero)) -ge 3005 ] || fail "only $((end - zero)) bytes of zero storage"
    [ "$(symbol QZBUF)" -ge "$zero" ] || fail "buf is not in the zero storage"
    run 0 "$(printf 'all zero\n-1 xy 12345')" zero.COM
    # The loader copies the whole file: what follows the image lands on
    # the zero storage, as a previous program's bytes would lie there.
    cp zero.COM DIRTY.COM
    head -c $((end - zero)) /dev/zero | tr '\0' '\345' >>DIRTY.COM
    [ "$(od -An -tx1 -j $(($(symbol QZWORDS) + 998 - 256)) -N1 DIRTY.COM | tr -d ' ')" = e5 ] ||
      fail "the appended bytes do not cover words[499]"
    run 0 "$(printf 'all zero\n-1 xy 12345')" DIRTY.COM
    ;;
  tpa)
    build large
    end=$(symbol CCEND)
    [ "$(stat -c %s large.COM)" -lt 2000 ] || fail "the .COM file holds the zero storage"
    run 0 A large.COM
    top=$((end + 262))
    run 0 A --tpa-top "$(printf '%04X' $top)" large.COM
    run 1 "Program too large for this TPA" --tpa-top "$(printf '%04X' $((top - 1)))" large.COM
    run 1 "Program too large for this TPA" --tpa-top C000 large.COM
    ;;
  modules)
    build hello
    run 0 hello hello.COM
    grep -q '^QZPUTS:' keep/program.a80 || fail "puts is not taken"
    for name in QZFOPEN QZ_FSLOT QZ_FMODE QZ_FBUF QZGETCHAR CCMULT CCDIV CCLBUF; do
      ! grep -q "^$name:" keep/program.a80 || fail "a program calling only puts takes $name"
    done
    # Every run-time module taken defines a name that a line outside it
    # uses.
    node "$here/unused.mjs" keep/program.a80 >unused || fail "unused.mjs failed"
    [ ! -s unused ] || fail "run-time modules that nothing uses: $(tr '\n' ' ' <unused)"
    build files
    run 0 "no file" files.COM
    for name in QZFOPEN QZ_FMODE QZ_FBUF; do
      grep -q "^$name:" keep/program.a80 || fail "a program calling fopen does not take $name"
    done
    ;;
  *)
    echo "layout_case.sh: no case $case_name" >&2
    exit 2
    ;;
esac
exit $failed
