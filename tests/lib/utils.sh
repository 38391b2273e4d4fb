#!/usr/bin/env bash
# utils.sh UTILITY
#
# Runs the utility examples/UTILITY.c on the CP/M machine with text and
# binary files and compares what it does with what the host's own tools
# (cat, cmp, wc, tr, od, sort) do with the same files, CP/M's line ends
# (carriage return and line feed) and end of text (Ctrl-Z) taken away.
#
# Environment: QCC_QUINDLE, QCC_LIBDIR and EMU8080, the tools under test.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root="$here/../.."
emu=$(realpath "$(command -v "${EMU8080:?EMU8080 names the emulator}")")
[ $# -eq 1 ] || { echo "usage: utils.sh UTILITY" >&2; exit 2; }
utility=$1

work=$(mktemp -d "${TMPDIR:-/tmp}/utils.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
mkdir "$work/disk" "$work/host"
"$root/tools/qcc" -o "$work/UTILITY.COM" "$root/examples/$utility.c" || exit 1

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# The files: sample.txt as the host has it (LF), and as CP/M has it (CR LF,
# then a Ctrl-Z; the machine fills the last record up with more Ctrl-Z).
# SAMPLE.TXT ends in a Ctrl-Z, PLAIN.TXT ends at its last line end, so that
# its text ends at the end of its last record; BYTES.BIN holds every byte
# value, 300 bytes; REC.BIN is exactly two records; BIG.TXT holds 1500
# numbered lines, 58500 bytes, over four extents of 16 KiB.
cp "$here/utils/sample.txt" "$work/host/sample.txt"
sed 's/$/\r/' "$work/host/sample.txt" >"$work/host/crlf.txt"
{ cat "$work/host/crlf.txt"; printf '\032'; } >"$work/disk/SAMPLE.TXT"
cp "$work/host/crlf.txt" "$work/disk/PLAIN.TXT"
awk 'BEGIN { for (i = 0; i < 300; i++) printf "%c", (i * 7) % 256 }' LC_ALL=C >"$work/disk/BYTES.BIN"
head -c 256 "$work/disk/BYTES.BIN" >"$work/disk/REC.BIN"
awk 'BEGIN { for (i = 0; i < 1500; i++) printf "line %05d of many, in no order: %05d\r\n", i, (i * 37) % 1500 }' \
  >"$work/disk/BIG.TXT"
tr -d '\r' <"$work/disk/BIG.TXT" >"$work/host/big.txt"

# run EXPECTED_STATUS ARG...: runs the utility in the disk's folder; its
# console output, CR LF read as LF, in $work/out.
run() {
  local want=$1
  shift
  (cd "$work/disk" && "$emu" ../UTILITY.COM "$@") </dev/null >"$work/raw" 2>"$work/err"
  local status=$?
  sed 's/\r$//' "$work/raw" >"$work/out"
  [ "$status" = "$want" ] || fail "$utility $*: exit status $status, expected $want: $(head -c 300 "$work/raw")"
  [ ! -s "$work/err" ] || fail "$utility $*: standard error: $(head -n 3 "$work/err")"
}

# padded FILE: FILE filled up to whole records with Ctrl-Z, as it lies on
# the CP/M disk
padded() {
  local size
  size=$(stat -c %s "$1")
  cat "$1"
  head -c $(((128 - size % 128) % 128)) /dev/zero | tr '\0' '\032'
}

# text FILE: a CP/M text file as the host writes text: up to the first
# Ctrl-Z, without carriage returns before line feeds
text() {
  LC_ALL=C awk 'BEGIN { RS = "\032" } NR == 1 { printf "%s", $0; exit }' "$1" | sed 's/\r$//'
}

case "$utility" in
  type)
    for f in SAMPLE.TXT PLAIN.TXT; do
      run 0 "$f"
      cmp -s "$work/out" "$work/host/sample.txt" || fail "type $f differs from cat"
    done
    run 1 NOSUCH.TXT
    ;;
  copy)
    run 0 SAMPLE.TXT COPY.TXT
    padded "$work/disk/SAMPLE.TXT" | cmp -s - "$work/disk/COPY.TXT" || fail "copy SAMPLE.TXT: not the same records"
    cmp -s <(text "$work/disk/COPY.TXT") "$work/host/sample.txt" || fail "copy SAMPLE.TXT: not the same text"
    run 0 BYTES.BIN COPY.BIN
    padded "$work/disk/BYTES.BIN" | cmp -s - "$work/disk/COPY.BIN" || fail "copy BYTES.BIN: not the same records"
    run 0 REC.BIN COPY2.BIN
    cmp -s "$work/disk/REC.BIN" "$work/disk/COPY2.BIN" || fail "copy REC.BIN: not the same file"
    run 0 BIG.TXT COPY3.TXT
    padded "$work/disk/BIG.TXT" | cmp -s - "$work/disk/COPY3.TXT" || fail "copy BIG.TXT: not the same records"
    run 1 NOSUCH.TXT X.TXT
    [ ! -e "$work/disk/X.TXT" ] || fail "copy NOSUCH.TXT made X.TXT"
    ;;
  wc)
    expected="$(wc -l <"$work/host/sample.txt") $(wc -w <"$work/host/sample.txt") $(wc -c <"$work/host/sample.txt")"
    for f in SAMPLE.TXT PLAIN.TXT; do
      run 0 "$f"
      [ "$(cat "$work/out")" = "$expected $f" ] || fail "wc $f: $(cat "$work/out"), wc gives $expected"
    done
    run 0 BIG.TXT
    expected="$(wc -l <"$work/host/big.txt") $(wc -w <"$work/host/big.txt") $(wc -c <"$work/host/big.txt")"
    [ "$(cat "$work/out")" = "$expected BIG.TXT" ] || fail "wc BIG.TXT: $(cat "$work/out"), wc gives $expected"
    ;;
  upcasef)
    run 0 SAMPLE.TXT UP.TXT
    cmp -s <(text "$work/disk/UP.TXT") <(tr a-z A-Z <"$work/host/sample.txt") || fail "upcasef: not what tr gives"
    # CP/M text: CR LF, the last record filled with Ctrl-Z
    tr a-z A-Z <"$work/host/crlf.txt" >"$work/host/up.txt"
    padded "$work/host/up.txt" | cmp -s - "$work/disk/UP.TXT" || fail "upcasef: not CP/M text"
    run 1 SAMPLE.TXT A_B.TXT
    ;;
  hexdump)
    # od's bytes, in the utility's lines: the offset and 16 bytes in hex,
    # then the bytes as text; the size last
    od_lines() {
      od -A n -v -t u1 "$1" | LC_ALL=C awk '
        { for (i = 1; i <= NF; i++) b[n++] = $i }
        END {
          for (o = 0; o < n; o += 16) {
            line = sprintf("%04X", o); text = ""
            for (i = o; i < o + 16; i++) {
              if (i < n) {
                line = line sprintf(" %02X", b[i])
                text = text (b[i] >= 32 && b[i] <= 126 ? sprintf("%c", b[i]) : ".")
              } else line = line "   "
            }
            print line "  " text
          }
          printf "%04X\n", n
        }'
    }
    run 0 BYTES.BIN
    cmp -s "$work/out" <(padded "$work/disk/BYTES.BIN" >"$work/host/b"; od_lines "$work/host/b") ||
      fail "hexdump BYTES.BIN differs from od: $(diff <(od_lines "$work/host/b") "$work/out" | head -n 5)"
    run 0 SAMPLE.TXT
    cmp -s "$work/out" <(padded "$work/disk/SAMPLE.TXT" >"$work/host/s"; od_lines "$work/host/s") ||
      fail "hexdump SAMPLE.TXT differs from od"
    ;;
  sort)
    for f in SAMPLE.TXT PLAIN.TXT; do
      run 0 "$f"
      cmp -s "$work/out" <(LC_ALL=C sort "$work/host/sample.txt") || fail "sort $f differs from sort"
    done
    # more lines than memory holds
    awk 'BEGIN { for (i = 0; i < 3000; i++) printf "line %05d of a file that does not fit in memory\r\n", (i * 37) % 3000 }' \
      >"$work/disk/HUGE.TXT"
    run 1 HUGE.TXT
    grep -q 'does not fit' "$work/out" || fail "sort HUGE.TXT: $(head -c 200 "$work/out")"
    # many short lines still fit
    head -c 40000 "$work/disk/HUGE.TXT" >"$work/disk/PART.TXT"
    run 0 PART.TXT
    cmp -s "$work/out" <(tr -d '\r' <"$work/disk/PART.TXT" | LC_ALL=C sort) || fail "sort PART.TXT differs from sort"
    ;;
  *)
    echo "utils.sh: no cases for $utility" >&2
    exit 2
    ;;
esac
# Every utility answers a wrong command with its usage and status 2.
run 2
grep -q "^usage: $utility " "$work/out" || fail "$utility without arguments: $(cat "$work/out")"
exit $failed
