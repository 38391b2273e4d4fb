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
#   outputs   where the program and the kept files may go: a device or a
#             FIFO is written into, not replaced; a folder, an empty name,
#             a kept file that is an input are refused, with nothing changed
#   names     inputs named like options (-dash.c, --help, -), with blanks,
#             with "=" in them are files like any other
#   signal    SIGINT from the first moment of a run (the tools brought up
#             to date in the checkout) ends qcc with 130 and no program
#   concurrent  six runs at once into one image all put their programs on it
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

# snapshot: every name in this directory (but expect's out and err) with
# its type and link target, and the contents of the regular files.
snapshot() {
  find . -mindepth 1 \( -path ./out -o -path ./err \) -prune -o -printf '%y %p %l\n' | sort
  find . -type f ! -path ./out ! -path ./err -exec md5sum {} + | sort
}

# refused STATUS TEXT COMMAND...: expect, and the command changed no file.
refused() {
  local before
  before=$(snapshot)
  expect "$@"
  if [ "$(snapshot)" != "$before" ]; then
    echo "FAIL: ${*:3} changed files:" >&2
    diff <(echo "$before") <(snapshot) >&2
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
    # A name that CP/M cannot hold is refused, not cut or changed by cpmtools.
    for name in averylongname.com "my prog.com" x.comx; do
      expect 4 "is not a CP/M file name" "$qcc" -o "$name" --disk a.img "$hello"
    done
    check "only HELLO.COM on the disk" test "$(cpmls -f ibm-3740 a.img | grep -c '[a-z]')" -eq 1
    expect 4 "nosuch" "$qcc" -o X.COM --disk n.img --format nosuch "$hello"
    check "no image is left after a failed mkfs.cpm" test ! -e n.img
    # A program that does not fit on the disk leaves the image as it was,
    # the old program of that name on it: f.img is filled up to less than a
    # block beside a one-block HELLO.COM, and a larger HELLO.COM is put on it.
    expect 0 "" "$qcc" -o HELLO.COM --disk f.img "$hello"
    size=$((244 * 1024))
    while [ $size -gt 0 ]; do
      head -c $size /dev/zero >FILL.DAT
      cpmcp -f ibm-3740 f.img FILL.DAT 0:FILL.DAT 2>/dev/null && break
      cpmrm -f ibm-3740 f.img 0:FILL.DAT 2>/dev/null
      size=$((size - 1024))
    done
    cp f.img full.img
    expect 4 "cpmcp could not put HELLO.COM" "$qcc" -o HELLO.COM --disk f.img "$root/examples/sort.c"
    check "a full disk is left as it was" cmp f.img full.img
    # The program is never written over the image, by any name, nor the
    # image over an input; the image must be a whole disk in a regular file.
    # Each is refused before anything is written.
    cp "$hello" h.c
    ln -s a.img l.img
    mkfifo ff.img
    mkdir dir.img
    head -c 10000 a.img >cut.img
    : >empty.img
    refused 2 "the program a.img would replace the disk image a.img" "$qcc" -o a.img --disk a.img h.c
    refused 2 "the program l.img would replace the disk image a.img" "$qcc" -o l.img --disk a.img h.c
    refused 2 "the program a.img would replace the disk image l.img" "$qcc" -o a.img --disk l.img h.c
    refused 2 "the program new.img would replace the disk image new.img" "$qcc" -o new.img --disk new.img h.c
    refused 2 "the disk image h.c would replace its input h.c" "$qcc" --disk h.c h.c
    refused 4 "the disk image ff.img is not a regular file" timeout 60 "$qcc" --disk ff.img h.c
    refused 4 "cannot write dir.img: it is a directory" "$qcc" --disk dir.img h.c
    refused 4 "cut.img is not a whole ibm-3740 disk: 10000 bytes, where the format has 256256" \
      "$qcc" --disk cut.img h.c
    refused 4 "empty.img is not a whole ibm-3740 disk: 0 bytes" "$qcc" --disk empty.img h.c
    refused 2 "--disk needs an image file" "$qcc" --disk '' h.c
    refused 2 "--disk needs an image file" "$qcc" --disk= h.c
    refused 2 "--format needs a cpmtools format name" "$qcc" --disk a.img --format '' h.c
    # A name that begins with a dash is a CP/M name like another.
    expect 0 "" "$qcc" -o -X.COM --disk a.img h.c
    check "-X.COM on the disk" sh -c 'cpmls -f ibm-3740 a.img | grep -qx -- -x.com'
    ;;
  concurrent)
    # Six runs at once into one image that none of them finds: each holds
    # the image from its copy to its rename, so every program is on it.
    for i in 1 2 3 4 5 6; do
      cp "$hello" "p$i.c"
    done
    pids=()
    for i in 1 2 3 4 5 6; do
      "$qcc" --disk c.img "p$i.c" 2>"err$i" &
      pids+=($!)
    done
    for i in "${!pids[@]}"; do
      wait "${pids[$i]}" || { echo "FAIL: run $((i + 1)) ended with $?" >&2; cat "err$((i + 1))" >&2; failed=1; }
    done
    cpmls -f ibm-3740 c.img >listing
    check "all six programs on the image" test "$(grep -c '^p[1-6]\.com$' listing)" -eq 6
    ;;
  outputs)
    cp "$hello" h.c
    expect 0 "" "$qcc" -o H.COM h.c
    # A FIFO or a device is written into, as the compiler writes its
    # output, and stays what it is.
    mkfifo out.fifo
    timeout 60 cat out.fifo >fifo.got &
    reader=$!
    expect 0 "" timeout 60 "$qcc" -o out.fifo h.c
    wait $reader
    check "the FIFO stays a FIFO" test -p out.fifo
    check "the FIFO carried the program" cmp fifo.got H.COM
    # The devices are made here, never the system's own: a qcc that
    # replaced them, run as root, would break the machine.
    if [ "$(id -u)" = 0 ]; then
      mknod mynull c 1 3
      mknod myfull c 1 7
      expect 0 "" "$qcc" -o mynull h.c
      check "the device stays a device" test -c mynull
      expect 5 "cannot write myfull" "$qcc" -o myfull h.c
      check "a device that refuses the program stays a device" test -c myfull
    else
      echo "outputs: not root, the cases of character devices are skipped"
    fi
    # A folder, an empty name, a folder that does not exist are refused,
    # and leave nothing behind (no half-written file in the folder).
    mkdir DIR HELLO.COM
    refused 5 "cannot write DIR: it is a directory" "$qcc" -o DIR h.c
    refused 5 "cannot write HELLO.COM: it is a directory" "$qcc" "$hello"
    refused 2 "-o needs a file name" "$qcc" -o '' h.c
    refused 5 "cannot write nosuch/H.COM" "$qcc" -o nosuch/H.COM h.c
    # The kept files never replace an input or the program; a link among
    # them is replaced, not written through.
    printf '; a module\n' >program.a80
    refused 2 "the kept file ./program.a80 would replace its input program.a80" \
      env QCC_KEEP=. "$qcc" h.c program.a80
    refused 2 "the kept file ./program.com would replace the program program.com" \
      env QCC_KEEP=. "$qcc" -o program.com h.c
    mkdir k
    ln -s ../h.c k/program.asm
    refused 2 "the kept file k/program.asm would replace its input h.c" env QCC_KEEP=k "$qcc" h.c
    rm k/program.asm
    cp h.c outside.c
    ln -s ../outside.c k/program.lst
    expect 0 "" env QCC_KEEP=k "$qcc" h.c
    check "a link among the kept files is replaced" test -f k/program.lst -a ! -L k/program.lst
    check "and what it led to is kept" cmp outside.c h.c
    refused 5 "QCC_KEEP is not a directory: h.c" env QCC_KEEP=h.c "$qcc" -o X.COM h.c
    ;;
  names)
    # Names that begin with a dash, "-" itself, blanks and "=" are file
    # names: after --, each is compiled, and the program is named after it.
    cp "$hello" ./-dash.c
    cp "$hello" ./--help
    cp "$hello" ./-
    cp "$hello" "my prog.c"
    printf 'not C\n' >junk.c
    printf 'QZNOTHING:\tDB 0\n' >x=1.a80
    expect 0 "" "$qcc" -- -dash.c
    check "-DASH.COM" test -s ./-DASH.COM
    check "no PROGRAM.COM" test ! -e PROGRAM.COM
    expect 0 "" "$qcc" -- --help
    check "--HELP.COM" test -s ./--HELP.COM
    expect 0 "" "$qcc" -- - <junk.c
    check "-.COM" test -s ./-.COM
    expect 0 "" "$qcc" "my prog.c" x=1.a80
    for program in ./-DASH.COM ./--HELP.COM ./-.COM "MY PROG.COM"; do
      "$RUN8080_EMU" "$program" >out.txt
      check "$program runs" test "$(tr -d '\r' <out.txt)" = "Hello, world!"
    done
    ;;
  signal)
    # A checkout whose cmake takes a second to bring the tools up to date:
    # SIGINT comes while qcc waits for it.
    mkdir -p fake/tools fake/build-run8080 fake/bin tmp
    cp "$root/tools/qcc" "$root/tools/buildtools.sh" fake/tools/
    ln -s "$root/runtime" fake/runtime
    ln -s "$root/node_modules" fake/node_modules
    ln -s "$QCC_QUINDLE" fake/build-run8080/quindle
    : >fake/build-run8080/CMakeCache.txt
    printf '#!/bin/sh\ncase "$*" in *"--target help"*) echo quindle_lib ;; *) sleep 1 ;; esac\n' >fake/bin/cmake
    chmod +x fake/bin/cmake
    cp "$hello" h.c
    # Job control, so that the run in the background takes SIGINT.
    set -m
    env -u QCC_QUINDLE PATH="$work/fake/bin:$PATH" TMPDIR="$work/tmp" fake/tools/qcc h.c 2>err &
    pid=$!
    sleep 0.3
    kill -INT $pid
    wait $pid
    status=$?
    set +m
    check "SIGINT: status 130, not $status" test $status -eq 130
    check "no program after SIGINT" test ! -e H.COM
    check "no temporary files left" test -z "$(ls -A tmp)"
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
    # The -O levels go to the compiler (-O2 through the trees, the closing
    # comment tells), the library of -O taken for each but -O0; the last
    # one counts; another level is refused.
    cp -r "$here/lib" mylib
    cp -r "$here/lib" mylib-O
    sed -i 's/^QZBETA:/QZBETA:\tNOP\n/' mylib-O/*.asm
    for level in "-O0 plain v1.2" "-O optimized v1.2" "-O1 optimized v1.2" "-O2 optimized trees" "-O2 -O0 plain v1.2"; do
      read -r -a words <<<"$level"
      expect 0 "" env QCC_LIBDIR="$work/mylib" QCC_KEEP="$work/keep3" "$qcc" "${words[@]:0:${#words[@]}-2}" -o ALPHA.COM "$here/alpha.c"
      library=plain path=v1.2
      grep -q '^QZBETA:.NOP' keep3/program.a80 && library=optimized
      grep -q '^; compiled through the trees' keep3/program.asm && path=trees
      check "$level" test "$library ${path}" = "${words[*]: -2}"
    done
    expect 2 "unknown option -O3" "$qcc" -O3 "$here/alpha.c"
    ;;
  statuses)
    expect 0 "" "$qcc" --help
    check "--help shows the usage" grep -q '^usage: qcc' "$work/out"
    expect 2 "no input files" "$qcc"
    expect 2 "unknown option -x" "$qcc" -x "$hello"
    expect 2 "-o needs a file name" "$qcc" "$hello" -o
    expect 5 "cannot read nosuch.c" "$qcc" nosuch.c
    cp "$hello" keep.c
    ln -s keep.c soft.com
    ln keep.c HARD.COM
    for target in keep.c soft.com HARD.COM; do
      expect 2 "would replace its input" "$qcc" -o "$target" keep.c
      check "the source is kept ($target)" cmp keep.c "$hello"
    done
    expect 1 "missing semicolon" "$qcc" "$here/../run8080/compile_error.c"
    check "the summary as well" grep -q '1 error generated.' "$work/err"
    check "no program after errors" test ! -e COMPILE_.COM
    # A name defined nowhere is reported as a linker does, at the C file and
    # line that use it (or the module's line); every such name, once.
    expect 3 "undefined.c:5: undefined reference to 'nosuch'" "$qcc" "$here/../run8080/undefined.c"
    printf 'main()\n{\n    /* gone() */\n    gone(1);\n    nosuch();\n    gone(2);\n}\n' >two.c
    printf '\tCALL QZLOST\n' >lost.a80
    expect 3 "" "$qcc" two.c lost.a80
    check "each undefined name once, where it is first used" test "$(cat "$work/err")" = "qcc: two.c:4: undefined reference to 'gone'
qcc: two.c:5: undefined reference to 'nosuch'
qcc: lost.a80:1: undefined reference to 'QZLOST'"
    # Another message of the assembler names the piece and its own line.
    printf 'QZFOO:\tMVI A,1\n\tBADOP 3\n' >bad.a80
    expect 3 "qcc: asm80: bad.a80, line 2: Unrecognized instruction BADOP" "$qcc" "$hello" bad.a80
    # A module that is a whole program, and modules whose compiler labels
    # clash, are explained with what mends them.
    printf 'main()\n{\n    puts("a");\n    foo();\n}\n' >main.c
    printf 'foo()\n{\n    puts("b");\n}\n' >foo.c
    "$QCC_QUINDLE" -o whole.a80 foo.c
    "$QCC_QUINDLE" --module -o foo.a80 foo.c
    expect 3 "whole.a80 is a whole program, with start-up code of its own: compile it with --module --globals, or give qcc the .c file" \
      "$qcc" main.c whole.a80
    expect 3 "the compiled program (main.c) and foo.a80 both define the compiler's label CC1: compile foo.a80 with --labels 1" \
      "$qcc" main.c foo.a80
    "$QCC_QUINDLE" --module --labels 1 -o foo.a80 foo.c
    expect 0 "" "$qcc" main.c foo.a80
    expect 3 "does not fit in 64 KiB" "$qcc" "$here/toolarge.c"
    # Within 64 KiB, but reaching the stack below the top of the TPA.
    expect 3 "the program does not fit in the TPA: it ends at " "$qcc" "$here/tpa.c"
    check "above FD00H, the figure given" grep -q "above FD00H (the top of the TPA, FE06H, less 262 bytes" "$work/err"
    check "no program that cannot load" test ! -e TPA.COM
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
