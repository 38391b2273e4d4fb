#!/usr/bin/env bash
# large.sh QUINDLE: -O2 at V1.2 takes each function through the trees as
# soon as the V1.2 reader has read it, whatever the size of the program.
# Each case is a generated program, the path -O2 must take and what the
# program writes on the CP/M machine (with and without -O2). Where the V1.2
# code generator must take the program (the dialect refuses its last
# function after the others went through the trees; a function whose lines
# are more than the trees keep at once), the output file holds exactly what
# -O2 writes to standard output (which never goes through the trees). The
# reports and the status are those of the compilation without -O2, also
# for a program with an error in its middle, whose output is not kept.
set -uo pipefail
quindle=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
run8080="$here/../../tools/run8080"
work=$(mktemp -d "${TMPDIR:-/tmp}/v12large.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

nest='( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( 1 ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) )'

# functions N [LAST]: N functions of eight long statements each, the last
# statement of the last one LAST when given.
functions() {
  echo 'int x;'
  echo 'int namecut01;'
  for ((f = 0; f < $1; f++)); do
    printf 'f%d()\n{\n' "$f"
    for ((s = 0; s < 8; s++)); do printf '    x = %s;\n' "$nest"; done
    if [ $f = $(($1 - 1)) ] && [ -n "${2:-}" ]; then printf '    %s\n' "$2"; fi
    printf '    return %d;\n}\n' "$f"
  done
  # A name that V1.2 cuts to the one above: warned of.
  printf 'main()\n{\n    namecut02 = 0;\n    putdec(f7() + f%d() + x);\n    puts("");\n}\n' $(($1 - 1))
}

# long_function N: one function of N long statements.
long_function() {
  echo 'int x;'
  printf 'h()\n{\n'
  for ((s = 0; s < $1; s++)); do printf '    x = %s;\n' "$nest"; done
  printf '    return 5;\n}\nmain()\n{\n    putdec(h() + x);\n    puts("");\n}\n'
}

# NAME | program | path (trees, v1.2, error) | output
cases=(
  "small|functions 20|trees|27"
  "large|functions 280|trees|287"
  "late-refusal|functions 280 'x = 010 - 8;'|v1.2|288"
  "long-function|long_function 1200|v1.2|6"
  "error-in-the-middle|functions 60 'x = ;'|error|"
)

failed=0
for case in "${cases[@]}"; do
  IFS='|' read -r name make path expected <<<"$case"
  src="$work/$name.c"
  eval "$make" >"$src"
  "$quindle" -o "$work/$name.plain.asm" "$src" 2>"$work/$name.plain.err"
  plain_status=$?
  "$quindle" -O2 -o "$work/$name.asm" "$src" 2>"$work/$name.err"
  status=$?
  if [ $status != $plain_status ] || ! cmp -s "$work/$name.plain.err" "$work/$name.err"; then
    echo "FAIL $name: -O2 reported otherwise than without it (status $status, $plain_status without -O2):" >&2
    diff "$work/$name.plain.err" "$work/$name.err" | head -n 10 >&2
    failed=1
  fi
  if [ "$path" = error ]; then
    if [ $status = 0 ] || [ -e "$work/$name.asm" ]; then
      echo "FAIL $name: status $status, or the output was kept" >&2
      failed=1
    fi
    continue
  fi
  took=v1.2
  grep -q '^; compiled through the trees' "$work/$name.asm" && took=trees
  if [ "$took" != "$path" ]; then
    echo "FAIL $name: -O2 took the $took path, expected $path" >&2
    failed=1
  fi
  if [ "$path" = v1.2 ]; then
    "$quindle" -O2 -o - "$src" >"$work/$name.stdout.asm" 2>/dev/null
    if ! cmp -s "$work/$name.asm" "$work/$name.stdout.asm"; then
      echo "FAIL $name: -O2 did not write the V1.2 code generator's output" >&2
      failed=1
    fi
  fi
  for opt in "" 2; do
    got=$(RUN8080_OPT=$opt "$run8080" "$src" </dev/null 2>/dev/null | tr -d '\r')
    if [ "$got" != "$expected" ]; then
      echo "FAIL $name (RUN8080_OPT=$opt): wrote '$got', expected '$expected'" >&2
      failed=1
    fi
  done
done
exit $failed
