#!/usr/bin/env bash
# The code benchmark: real programs built with and without -O, their size
# and their speed on the CP/M machine.
#
#     bash bench/code.sh [BUILD] [--std LEVEL] [--against BUILD0]
#
# BUILD is a CMake build folder of this checkout (default build-bench/, made
# and brought up to date here). Each program of bench/code/ (and the sort
# utility of examples/, on bench/code/text.txt) is built twice with
# tools/qcc, once with -O; both run on emu8080 with --cycles, and must write
# the same output and end with the same status. For each the table gives:
#   COM     the size of the .COM file in bytes (start-up, program, library
#           modules and run-time library),
#   code    the bytes of the compiled program's own instructions (the
#           instruction lines of the compiler's output, counted by their
#           8080 lengths; the library and run-time are the same both ways),
#   states  the 8080 clock states of the whole run (emu8080 --cycles),
# each without and with -O and as a ratio, and the geometric means of the
# ratios. The table is written to standard output in Markdown.
#
# --std LEVEL builds the programs at that language level (qcc -std=LEVEL).
# --against BUILD0 compares two compilers instead of -O with its absence:
# both columns are built with -O, the first by BUILD0's quindle (another
# checkout's build, say the commit before), the second by BUILD's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
against=
std_options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --std) std_options=("-std=$2"); shift 2 ;;
    --against) against=$(realpath -m "$2"); shift 2 ;;
    *) build=$(realpath -m "$1"); shift ;;
  esac
done
jobs=$(nproc 2>/dev/null || echo 2)

[ -f "$root/node_modules/asm80/asm80.js" ] || (cd "$root" && npm ci --no-audit --no-fund >/dev/null)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "$jobs" --target quindle emu8080 quindle_lib >/dev/null

export QCC_QUINDLE=$build/quindle
export QCC_LIBDIR=$build/lib
emu=$build/tools/emu8080
work=$(mktemp -d "${TMPDIR:-/tmp}/code-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$root/bench/code/text.txt" "$work/TEXT.TXT"

# NAME SOURCE INPUT ARGS...: the programs and how each is run.
programs=(
  "sieve bench/code/sieve.c /dev/null"
  "fib bench/code/fib.c /dev/null"
  "strings bench/code/strings.c /dev/null"
  "bubble bench/code/bubble.c /dev/null"
  "filter bench/code/filter.c TEXT.TXT"
  "numbers bench/code/numbers.c /dev/null"
  "sort examples/sort.c /dev/null TEXT.TXT"
)

# The bytes of the instruction lines of an assembly text, by the 8080
# length of each operation.
code_bytes() {
  tr -d '\r' <"$1" | awk '
    /^\t/ {
      op = $1
      if (op ~ /^(DB|DS|DW|ORG|EQU|END)$/) next
      if (op ~ /^(LXI|LDA|STA|LHLD|SHLD|JMP|JZ|JNZ|JC|JNC|JP|JM|JPE|JPO|CALL|CZ|CNZ|CC|CNC|CP|CM|CPE|CPO)$/) n += 3
      else if (op ~ /^(MVI|ADI|ACI|SUI|SBI|ANI|XRI|ORI|CPI|IN|OUT)$/) n += 2
      else n += 1
    }
    END { print n + 0 }'
}

# One build and run: writes "COM code states" and leaves the output in
# $work/NAME.VARIANT.out and the status in $work/NAME.VARIANT.status.
measure() {
  local name=$1 source=$2 input=$3 variant=$4
  shift 4
  local options=("${std_options[@]}")
  local compiler=$build/quindle
  [ "$variant" = plain ] || options+=(-O)
  if [ -n "$against" ]; then
    options+=(-O)
    [ "$variant" = optimized ] || compiler=$against/quindle
  fi
  local keep=$work/keep.$name.$variant
  QCC_QUINDLE=$compiler QCC_KEEP=$keep "$root/tools/qcc" "${options[@]}" -o "$work/$name.$variant.COM" "$root/$source" >&2
  local com states status
  com=$(stat -c %s "$work/$name.$variant.COM")
  set +e
  (cd "$work" && "$emu" --cycles "$name.$variant.COM" "$@" <"$input" >"$name.$variant.out" 2>"$name.$variant.err")
  status=$?
  set -e
  echo "$status" >"$work/$name.$variant.status"
  states=$(tr -d '\r' <"$work/$name.$variant.err" | sed -n 's/^emu8080: \([0-9]*\) states$/\1/p' | tail -n 1)
  [ -n "$states" ] || { cat "$work/$name.$variant.err" >&2; echo "code.sh: no state count for $name" >&2; exit 1; }
  echo "$com $(code_bytes "$keep/program.asm") $states"
}

rows=()
for entry in "${programs[@]}"; do
  read -r name source input args <<<"$entry"
  read -r com code states < <(measure "$name" "$source" "$input" plain $args)
  read -r com_o code_o states_o < <(measure "$name" "$source" "$input" optimized $args)
  if ! cmp -s "$work/$name.plain.out" "$work/$name.optimized.out" ||
     ! cmp -s "$work/$name.plain.status" "$work/$name.optimized.status"; then
    echo "code.sh: $name writes or ends otherwise with -O" >&2
    exit 1
  fi
  rows+=("$name $com $com_o $code $code_o $states $states_o")
done

printf '%s\n' "${rows[@]}" | awk '
  function ratio(a, b) { return b / a }
  BEGIN {
    print "| program | COM | COM -O | ratio | code | code -O | ratio | states | states -O | ratio |"
    print "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  }
  {
    rc = ratio($2, $3); rk = ratio($4, $5); rs = ratio($6, $7)
    lc += log(rc); lk += log(rk); ls += log(rs); n++
    printf "| %s | %d | %d | %.3f | %d | %d | %.3f | %d | %d | %.3f |\n", $1, $2, $3, rc, $4, $5, rk, $6, $7, rs
  }
  END {
    printf "| geometric mean | | | %.3f | | | %.3f | | | %.3f |\n", exp(lc / n), exp(lk / n), exp(ls / n)
  }'
