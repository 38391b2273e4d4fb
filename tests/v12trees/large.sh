#!/usr/bin/env bash
# large.sh QUINDLE: a program whose lines, after preprocessing, take more
# room than -O keeps for the trees (about 180 KB here) is compiled by the
# V1.2 code generator with the peephole optimizer, read once: the output
# file holds exactly what -O writes to standard output (which never goes
# through the trees), and the program runs on the CP/M machine as without
# -O. A small program of the same kind still goes through the trees.
set -uo pipefail
quindle=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
run8080="$here/../../tools/run8080"
work=$(mktemp -d "${TMPDIR:-/tmp}/v12large.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

# program FUNCTIONS: FUNCTIONS functions of eight long statements each.
program() {
  local nest='( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( 1 ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) )'
  echo 'int x;'
  for ((f = 0; f < $1; f++)); do
    printf 'f%d()\n{\n' "$f"
    for ((s = 0; s < 8; s++)); do printf '    x = %s;\n' "$nest"; done
    printf '    return %d;\n}\n' "$f"
  done
  printf 'main()\n{\n    putdec(f7() + f%d() + x);\n    puts("");\n}\n' $(($1 - 1))
}

failed=0
for case in "small 20 27" "large 280 287"; do
  read -r name functions expected <<<"$case"
  src="$work/$name.c"
  program "$functions" >"$src"
  "$quindle" -O -o "$work/$name.asm" "$src" || { echo "FAIL $name: -O failed" >&2; failed=1; continue; }
  if [ "$name" = large ]; then
    "$quindle" -O -o - "$src" >"$work/$name.stdout.asm"
    if grep -q '^; compiled through the trees' "$work/$name.asm" ||
       ! cmp -s "$work/$name.asm" "$work/$name.stdout.asm"; then
      echo "FAIL $name: -O did not write the V1.2 code generator's output" >&2
      failed=1
    fi
  elif ! grep -q '^; compiled through the trees' "$work/$name.asm"; then
    echo "FAIL $name: -O did not go through the trees" >&2
    failed=1
  fi
  for opt in "" 1; do
    got=$(RUN8080_OPT=$opt "$run8080" "$src" </dev/null | tr -d '\r')
    if [ "$got" != "$expected" ]; then
      echo "FAIL $name (RUN8080_OPT=$opt): wrote '$got', expected '$expected'" >&2
      failed=1
    fi
  done
done
exit $failed
