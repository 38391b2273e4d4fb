#!/usr/bin/env bash
# The code benchmark: real programs built with and without -O2, their size
# and their speed on the CP/M machine, and beside them the same programs
# built by SDCC for the Z80.
#
#     bash bench/code.sh [BUILD] [--std LEVEL] [--opt OPTION] [--against BUILD0]
#
# BUILD is a CMake build folder of this checkout (default build-bench/, made
# and brought up to date here). Each program of bench/code/ (and the sort
# utility of examples/, on bench/code/text.txt) is built twice with
# tools/qcc, once with -O2; both run on emu8080 with --cycles, and must write
# the same output and end with the same status. For each the table gives:
#   COM     the size of the .COM file in bytes (start-up, program, library
#           modules and run-time library),
#   code    the bytes of the compiled program's own instructions (the
#           instruction lines of the compiler's output, counted by their
#           8080 lengths; the library and run-time are the same both ways),
#   states  the 8080 clock states of the whole run (emu8080 --cycles),
# each without and with -O2 and as a ratio, and the geometric means of the
# ratios.
#
# When sdcc is installed, the programs marked for it are also built by SDCC
# for the Z80 (bench/sdcc/: a CP/M start-up and putchar of our own; the
# old-style definitions written with their types by bench/sdcc/kr2ansi.py),
# once as SDCC builds by default and once with --opt-code-speed. When
# emu8080 runs Z80 code (--z80) both builds run with --z80 --cycles, must
# write what the quindle builds write, and the faster one is SDCC's figure
# (its states and the size of its .COM); else the smaller .COM is, and the
# states are "n/a". The second table sets quindle -O2 beside SDCC.
# The tables are written to standard output in Markdown.
#
# --std LEVEL builds the programs at that language level (qcc -std=LEVEL).
# --opt OPTION is the optimization of the optimized column in place of -O2
# (-O: the peephole optimizer alone at V1.2; at C89 -O2 is -O).
# --against BUILD0 compares two compilers instead of the optimization with
# its absence: both columns are built with it, the first by BUILD0's quindle (another
# checkout's build, say the commit before), the second by BUILD's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
against=
std_options=()
opt=-O2
while [ $# -gt 0 ]; do
  case "$1" in
    --std) std_options=("-std=$2"); shift 2 ;;
    --opt) opt=$2; shift 2 ;;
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

# NAME SDCC SOURCE INPUT ARGS...: the programs, whether SDCC builds them
# too (the two that read text go through quindle's C library's input and
# files), and how each is run.
programs=(
  "queens sdcc bench/code/queens.c /dev/null"
  "crc16 sdcc bench/code/crc16.c /dev/null"
  "matrix sdcc bench/code/matrix.c /dev/null"
  "strings sdcc bench/code/strings.c /dev/null"
  "collatz sdcc bench/code/collatz.c /dev/null"
  "insort sdcc bench/code/insort.c /dev/null"
  "sieve sdcc bench/code/sieve.c /dev/null"
  "fib sdcc bench/code/fib.c /dev/null"
  "bubble sdcc bench/code/bubble.c /dev/null"
  "numbers sdcc bench/code/numbers.c /dev/null"
  "library sdcc bench/code/library.c /dev/null"
  "filter - bench/code/filter.c TEXT.TXT"
  "sort - examples/sort.c /dev/null TEXT.TXT"
)

have_sdcc=0
command -v sdcc >/dev/null 2>&1 && command -v makebin >/dev/null 2>&1 && have_sdcc=1
z80=0
"$emu" --help 2>&1 | grep -q -- '--z80' && z80=1
if [ "$have_sdcc" = 1 ]; then
  sdasz80 -g -o "$work/crt0.rel" "$root/bench/sdcc/crt0.s"
  sdcc -mz80 -c -o "$work/cpm.rel" "$root/bench/sdcc/cpm.c"
fi

# One SDCC build and, when the Z80 runs, its run: writes "COM states" (or
# "COM n/a") and leaves the output in $work/NAME.sdcc-VARIANT.out.
measure_sdcc() {
  local name=$1 source=$2 input=$3 variant=$4
  shift 4
  local options=()
  [ "$variant" = speed ] && options=(--opt-code-speed)
  local dir=$work/sdcc.$name.$variant
  mkdir -p "$dir"
  python3 "$root/bench/sdcc/kr2ansi.py" "$root/$source" >"$dir/$name.c"
  if ! (cd "$dir" && sdcc -mz80 "${options[@]}" --no-std-crt0 --code-loc 0x0103 --data-loc 0 \
          -o "$name.ihx" "$work/crt0.rel" "$work/cpm.rel" "$name.c" >sdcc.log 2>&1 &&
        makebin -p -o 256 "$name.ihx" "$work/$name.sdcc-$variant.COM"); then
    cat "$dir/sdcc.log" >&2
    echo "code.sh: sdcc cannot build $name" >&2
    exit 1
  fi
  local com states status
  com=$(stat -c %s "$work/$name.sdcc-$variant.COM")
  if [ "$z80" = 0 ]; then
    echo "$com n/a"
    return
  fi
  set +e
  (cd "$work" && "$emu" --z80 --cycles "$name.sdcc-$variant.COM" "$@" <"$input" >"$name.sdcc-$variant.out" 2>"$name.sdcc-$variant.err")
  status=$?
  set -e
  echo "$status" >"$work/$name.sdcc-$variant.status"
  states=$(tr -d '\r' <"$work/$name.sdcc-$variant.err" | sed -n 's/^emu8080: \([0-9]*\) states$/\1/p' | tail -n 1)
  [ -n "$states" ] || { cat "$work/$name.sdcc-$variant.err" >&2; echo "code.sh: no state count for $name (SDCC)" >&2; exit 1; }
  echo "$com $states"
}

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
  [ "$variant" = plain ] || options+=("$opt")
  if [ -n "$against" ]; then
    options+=("$opt")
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
sdcc_rows=()
for entry in "${programs[@]}"; do
  read -r name peer source input args <<<"$entry"
  read -r com code states < <(measure "$name" "$source" "$input" plain $args)
  read -r com_o code_o states_o < <(measure "$name" "$source" "$input" optimized $args)
  if ! cmp -s "$work/$name.plain.out" "$work/$name.optimized.out" ||
     ! cmp -s "$work/$name.plain.status" "$work/$name.optimized.status"; then
    echo "code.sh: $name writes or ends otherwise with $opt" >&2
    exit 1
  fi
  rows+=("$name $com $com_o $code $code_o $states $states_o")
  [ "$have_sdcc" = 1 ] && [ "$peer" = sdcc ] || continue
  best=
  for variant in default speed; do
    read -r s_com s_states < <(measure_sdcc "$name" "$source" "$input" "$variant" $args)
    if [ "$z80" = 1 ]; then
      if ! cmp -s "$work/$name.plain.out" "$work/$name.sdcc-$variant.out"; then
        echo "code.sh: $name writes otherwise when built by SDCC ($variant)" >&2
        exit 1
      fi
      if [ -z "$best" ] || [ "$s_states" -lt "${best#* }" ]; then best="$s_com $s_states"; fi
    elif [ -z "$best" ] || [ "$s_com" -lt "${best%% *}" ]; then
      best="$s_com $s_states"
    fi
  done
  # quindle's optimized build on the Z80 too, for states that compare.
  z80_states=n/a
  if [ "$z80" = 1 ]; then
    (cd "$work" && "$emu" --z80 --cycles "$name.optimized.COM" $args <"$input" >"$name.z80.out" 2>"$name.z80.err") || true
    cmp -s "$work/$name.plain.out" "$work/$name.z80.out" || { echo "code.sh: $name writes otherwise on the Z80" >&2; exit 1; }
    z80_states=$(tr -d '\r' <"$work/$name.z80.err" | sed -n 's/^emu8080: \([0-9]*\) states$/\1/p' | tail -n 1)
  fi
  sdcc_rows+=("$name $com_o $z80_states $best")
done

printf '%s\n' "${rows[@]}" | awk -v o="$opt" '
  function ratio(a, b) { return b / a }
  BEGIN {
    print "| program | COM | COM " o " | ratio | code | code " o " | ratio | states | states " o " | ratio |"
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

[ "$have_sdcc" = 1 ] || { echo; echo "(sdcc is not installed: no SDCC table)"; exit 0; }
echo
printf '%s\n' "${sdcc_rows[@]}" | awk -v z80="$z80" -v o="$opt" '
  BEGIN {
    print "| program | COM " o " | SDCC COM | " o "/SDCC | Z80 states " o " | SDCC Z80 states | " o "/SDCC |"
    print "|---|---:|---:|---:|---:|---:|---:|"
  }
  {
    rc = $2 / $4; lc += log(rc); n++
    if ($5 == "n/a" || $3 == "n/a") rs = "n/a"
    else { r = $3 / $5; ls += log(r); rs = sprintf("%.3f", r) }
    printf "| %s | %d | %d | %.3f | %s | %s | %s |\n", $1, $2, $4, rc, $3, $5, rs
  }
  END {
    printf "| geometric mean | | | %.3f | | | %s |\n", exp(lc / n), z80 == 1 ? sprintf("%.3f", exp(ls / n)) : "n/a"
  }'
if [ "$z80" = 0 ]; then
  echo
  echo "(emu8080 has no --z80 here: SDCC's builds are not run; its COM is the smaller of its two builds)"
fi
