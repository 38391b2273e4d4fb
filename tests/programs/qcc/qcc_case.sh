#!/usr/bin/env bash
# qcc_case.sh CASE: one check of tools/qcc, run in a fresh temporary
# directory. QCC_QUINDLE names the compiler of the build under test, and
# RUN8080_EMU the CP/M machine for the cases that run a program.
#
#   image     the .COM file begins at 0100H with the start-up code, holds
#             every byte that asm80 assembled, and is as long as the
#             listing says
#   disk      --disk makes an ibm-3740 image of the whole disk's size;
#             cpmls lists the program, cpmcp copies it out byte for byte; a
#             second build replaces it; --format takes another format
#   library   the library modules a program needs are taken in by name,
#             transitively, once each, and only those; a name the program
#             or the run-time library defines is not taken from the library
#   statuses  exit statuses and messages of the bad cases, the default name
#             of the program, --help
#   installed `cmake --install` of the build QCC_TEST_BUILD into a fresh
#             prefix gives a qcc that works from there with nothing of the
#             source tree: its compiler, run-time library and assembler
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
qcc="$root/tools/qcc"
case_name=${1:?usage: qcc_case.sh CASE}

work=$(mktemp -d "${TMPDIR:-/tmp}/qcc_case.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

failed=0
check() {
  # check DESCRIPTION COMMAND...: the command must succeed.
  local what=$1
  shift
  if ! "$@"; then
    echo "FAIL: $what" >&2
    failed=1
  fi
}

# expect STATUS TEXT COMMAND...: the command must end with STATUS and write
# TEXT (if not empty) on standard error.
expect() {
  local want=$1 text=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $* ended with $got, expected $want" >&2
    cat "$work/err" >&2
    failed=1
  elif [ -n "$text" ] && ! grep -qF -- "$text" "$work/err"; then
    echo "FAIL: $*: standard error does not contain: $text" >&2
    cat "$work/err" >&2
    failed=1
  fi
}

hello="$root/examples/hello.c"
case $case_name in
  image)
    expect 0 "" env QCC_KEEP="$work/keep" "$qcc" -o HELLO.COM "$hello"
    # LHLD 0006H / SPHL: the start-up code's first instructions, at 0100H.
    check "the image begins with the start-up code" \
      test "$(head -c 4 HELLO.COM | od -An -tx1 | tr -d ' \n')" = 2a0600f9
    # The listing's lines with bytes: the address (hex) in columns 1-4, up
    # to ten bytes (two hex digits and a blank each) from column 8.
    end=$(awk '$1 ~ /^[0-9A-F][0-9A-F][0-9A-F][0-9A-F]$/ {
        n = split(substr($0, 8, 30), b, " ")
        for (i = 1; i <= n; i++) if (b[i] !~ /^[0-9A-F][0-9A-F]$/) n = i - 1
        a = 0
        for (i = 1; i <= 4; i++) a = a * 16 + index("0123456789ABCDEF", substr($1, i, 1)) - 1
        if (n > 0 && a + n > e) e = a + n
      } END { print e }' keep/program.lst)
    check "the image is as long as the listing says ($end - 256)" test "$(stat -c %s HELLO.COM)" -eq $((end - 256))
    # Every data byte of the Intel HEX records, at its address less 0100H.
    node -e '
      const fs = require("fs");
      const com = fs.readFileSync("HELLO.COM");
      let bad = 0, seen = 0;
      for (const line of fs.readFileSync("keep/program.hex", "latin1").split("\n")) {
        const b = Buffer.from(line.trim().slice(1), "hex");
        if (b.length < 5 || b[3] !== 0) continue;
        const at = ((b[1] << 8) | b[2]) - 0x100;
        for (let i = 0; i < b[0]; i++, seen++) if (com[at + i] !== b[4 + i]) bad++;
      }
      if (bad || !seen) { console.error(bad + " of " + seen + " bytes differ"); process.exit(1); }
    ' || { echo "FAIL: the image does not hold what asm80 assembled" >&2; failed=1; }
    cmp -s HELLO.COM keep/program.com || { echo "FAIL: QCC_KEEP's program.com differs" >&2; failed=1; }
    ;;
  disk)
    expect 0 "" "$qcc" -o HELLO.COM --disk a.img "$hello"
    check "a whole ibm-3740 disk" test "$(stat -c %s a.img)" -eq 256256
    check "cpmls lists the program" sh -c 'cpmls -f ibm-3740 a.img | grep -qx hello.com'
    check "cpmcp copies it out" cpmcp -f ibm-3740 a.img 0:HELLO.COM copy.com
    check "byte for byte" cmp HELLO.COM copy.com
    # A second program of the same name replaces the first.
    expect 0 "" "$qcc" -o HELLO.COM --disk a.img "$root/examples/args.c"
    rm -f copy.com
    check "cpmcp copies the new one out" cpmcp -f ibm-3740 a.img 0:HELLO.COM copy.com
    check "the new one, byte for byte" cmp HELLO.COM copy.com
    check "one file on the disk" test "$(cpmls -f ibm-3740 a.img | grep -c '\.com$')" -eq 1
    # Another format, and a program whose name comes from its file.
    expect 0 "" "$qcc" --disk k.img --format kpii "$root/examples/primes.c"
    check "a whole kpii disk" test "$(stat -c %s k.img)" -eq 204800
    rm -f copy.com
    check "kpii: cpmcp copies it out" cpmcp -f kpii k.img 0:PRIMES.COM copy.com
    check "kpii: byte for byte" cmp PRIMES.COM copy.com
    expect 4 "nosuch" "$qcc" -o X.COM --disk n.img --format nosuch "$hello"
    check "no image is left after a failed mkfs.cpm" test ! -e n.img
    ;;
  library)
    export QCC_LIBDIR="$here/lib"
    expect 0 "" env QCC_KEEP="$work/keep" "$qcc" -o ALPHA.COM "$here/alpha.c"
    check "alpha and beta are taken in" grep -q '^QZBETA:' keep/program.a80
    check "alpha once" test "$(grep -c '^QZALPHA:' keep/program.a80)" -eq 1
    check "gamma is not" sh -c '! grep -q "^QZGAMMA:" keep/program.a80'
    check "putchar only from the run-time library" test "$(grep -c '^QZPUTCHAR:' keep/program.a80)" -eq 1
    "$RUN8080_EMU" ALPHA.COM >out.txt
    check "alpha runs" test "$(od -An -c out.txt | tr -s ' ')" = " a b \r \n"
    expect 0 "" env QCC_KEEP="$work/keep2" "$qcc" -o OWNBETA.COM "$here/ownbeta.c"
    check "the program's own beta" test "$(grep -c '^QZBETA:' keep2/program.a80)" -eq 1
    "$RUN8080_EMU" OWNBETA.COM >out.txt
    check "ownbeta runs" test "$(od -An -c out.txt | tr -s ' ')" = " a ! \r \n"
    expect 5 "QCC_LIBDIR is not a directory" env QCC_LIBDIR="$work/nosuch" "$qcc" "$here/alpha.c"
    ;;
  statuses)
    expect 0 "" "$qcc" --help
    check "--help shows the usage" grep -q '^usage: qcc' "$work/out"
    expect 2 "no input files" "$qcc"
    expect 2 "unknown option -x" "$qcc" -x "$hello"
    expect 2 "-o needs a file name" "$qcc" "$hello" -o
    expect 5 "cannot read nosuch.c" "$qcc" nosuch.c
    cp "$hello" keep.c
    expect 2 "would replace its input" "$qcc" -o keep.c keep.c
    check "the source is kept" cmp keep.c "$hello"
    expect 1 "missing semicolon" "$qcc" "$here/../run8080/compile_error.c"
    check "the summary as well" grep -q '1 error generated.' "$work/err"
    check "no program after errors" test ! -e COMPILE_.COM
    expect 3 "undefined variable: QZNOSUCH" "$qcc" "$here/../run8080/undefined.c"
    check "the line of the compiled program" grep -q 'the compiled program (.*undefined.c), line [0-9]*:' "$work/err"
    expect 3 "does not fit in 64 KiB" "$qcc" "$here/toolarge.c"
    # The default name: the first file's, upper case, 8 characters, .COM.
    cp "$hello" averylongname.c
    expect 0 "" "$qcc" averylongname.c
    check "AVERYLON.COM" test -s AVERYLON.COM
    ;;
  installed)
    expect 0 "" cmake --install "${QCC_TEST_BUILD:?}" --prefix "$work/prefix"
    check "the man page" test -f prefix/share/man/man1/qcc.1
    cp "$hello" hello.c
    expect 0 "" env -u QCC_QUINDLE -u QCC_LIBDIR prefix/bin/qcc hello.c
    "$RUN8080_EMU" HELLO.COM >out.txt
    check "the installed qcc's HELLO.COM runs" test "$(tr -d '\r' <out.txt)" = "Hello, world!"
    ;;
  *)
    echo "qcc_case.sh: no case $case_name" >&2
    exit 2
    ;;
esac
exit $failed
