#!/usr/bin/env bash
# traps.sh QUINDLE TABLE: each case of TABLE (see traps.txt) compiled with
# -O2 must take the path the case names (the closing note of the output
# tells which), and run on the CP/M machine through tools/run8080, without
# -O2 and with it, must write exactly the expected output (CR LF read as LF)
# and end with the expected status. RUN8080_QUINDLE and RUN8080_EMU name
# the build under test.
set -uo pipefail
quindle=$1 table=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
run8080="$here/../../tools/run8080"
work=$(mktemp -d "${TMPDIR:-/tmp}/v12traps.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

# The cases, each into work/NAME.c, work/NAME.out and a line of work/cases.
awk -v dir="$work" '
  /^=== / { name = $2; path = $3; status = 0
            if ($4 ~ /^status=/) { status = substr($4, 8) }
            print name, path, status > (dir "/cases"); part = "c"; next }
  name == "" { next }
  /^--- output$/ { part = "out"; next }
  { print > (dir "/" name "." part) }
' "$table"
# The blank line that ends each case is no part of its output.
for out in "$work"/*.out; do
  sed -i -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$out"
done

failed=0
count=0
while read -r name path status; do
  count=$((count + 1))
  src="$work/$name.c"
  "$quindle" -O2 -o "$work/$name.asm" "$src" 2>/dev/null
  took=v1.2
  grep -q '^; compiled through the trees' "$work/$name.asm" 2>/dev/null && took=trees
  if [ "$took" != "$path" ]; then
    echo "FAIL $name: -O2 took the $took path, expected $path" >&2
    failed=1
  fi
  for opt in 0 2; do
    if [ $opt = 2 ]; then
      RUN8080_OPT=2 "$run8080" "$src" </dev/null >"$work/actual" 2>"$work/stderr"
    else
      RUN8080_OPT= "$run8080" "$src" </dev/null >"$work/actual" 2>"$work/stderr"
    fi
    got=$?
    tr -d '\r' <"$work/actual" >"$work/actual.lf"
    if [ "$got" != "$status" ] || ! cmp -s "$work/$name.out" "$work/actual.lf"; then
      echo "FAIL $name (RUN8080_OPT=$opt): status $got (expected $status), output (- expected, + actual):" >&2
      diff -u --text "$work/$name.out" "$work/actual.lf" | tail -n +3 | head -n 20 >&2
      head -n 10 "$work/stderr" >&2
      failed=1
    fi
  done
done <"$work/cases"
[ $count -gt 0 ] || { echo "no case in $table" >&2; exit 1; }
echo "$count cases"
exit $failed
