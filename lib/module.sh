#!/usr/bin/env bash
# module.sh QUINDLE SOURCE.c OUTPUT.asm FIRST LAST [-O] [-std=c89]
#
# Compiles one library module with QUINDLE as a separate module: no
# start-up code, labels from FIRST on. Its globals are defined unless the
# module includes a header of the library other than its own (NAME.c may
# include NAME.h; the globals of NAME.h are defined by NAME.c alone, the
# other modules including NAME.h only use them). Fails, leaving no output,
# when the compiler reports an error or when a label of the module lies
# outside FIRST to LAST. With -O the module is compiled with the
# optimizer on, for programs built with -O; with -std=c89 the module is
# C89 (lib/c89/), whose #include <...> lines name the headers of
# lib/include. A module whose first line is "/* quindle: -std=c89 */" is
# compiled at the C89 level too.
#
# The source is compiled in its own folder, so that its #include lines name
# the headers next to it. The compiler's reports go to standard error.
set -uo pipefail
usage() { echo "usage: module.sh QUINDLE SOURCE.c OUTPUT.asm FIRST LAST [-O] [-std=c89]" >&2; exit 2; }
[ $# -ge 5 ] || usage
quindle=$(realpath "$(command -v "$1")") || { echo "module.sh: no compiler at $1" >&2; exit 2; }
source=$2
output=$3
first=$4
last=$5
shift 5
optimize=n
level=()
for option in "$@"; do
  case "$option" in
    -O) optimize=y ;;
    -std=c89) level=(-std=c89) ;;
    *) usage ;;
  esac
done

dir=$(dirname "$source")
file=$(basename "$source")
name=${file%.c}
globals=y
while read -r header; do
  [ "$header" = "$name.h" ] || globals=n
done < <(sed -n 's/^#include[ \t]*\([^ \t]*\).*/\1/p' "$source")

tmp="$(realpath -m "$output").tmp"
rm -f "$output" "$tmp"
mkdir -p "$(dirname "$output")" || exit 1
options=("${level[@]}" --module --labels "$first" -o "$tmp")
# A module written in C89 may also say so on its first line.
[ "$(head -n 1 "$source" | tr -d '\r')" != "/* quindle: -std=c89 */" ] || [ ${#level[@]} -gt 0 ] || options+=(-std=c89)
[ "$globals" = n ] || options+=(--globals)
[ "$optimize" = n ] || options+=(-O)
if ! (cd "$dir" && "$quindle" "${options[@]}" "$file"); then
  echo "module.sh: $source does not compile" >&2
  rm -f "$tmp"
  exit 1
fi
outside=$(tr -d '\r' <"$tmp" | grep -o '\bCC[0-9][0-9]*\b' | sort -u |
  awk -v lo="$first" -v hi="$last" '{ n = substr($0, 3) + 0; if (n < lo || n > hi) print }')
if [ -n "$outside" ]; then
  echo "module.sh: $source uses labels outside $first to $last:" $outside >&2
  rm -f "$tmp"
  exit 1
fi
mv "$tmp" "$output"
