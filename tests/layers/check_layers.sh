#!/usr/bin/env bash
# Imports run one way, down: a file under src/ may include the headers of
# its own room and of the rooms on the floors below it, never a header of a
# room on a floor above. The floors, bottom to top, are stated here once
# (src/README.md tells what each room is for). Rooms on one floor may
# include one another.
#
# Usage: check_layers.sh [SRC_DIR]   (default: the src/ beside tests/)
# Prints one line per arrow that runs up, or per room that stands on no
# floor, and ends with status 1 when there is any; 0 when the house is in
# order.
set -euo pipefail

floors=(
    "host"
    "cpp"
    "run"
    "optimizer"
    "output"
    "diagnostics source symbols codegen"
    "expressions"
    "statements"
    "driver"
    "embed"
)

src=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../src" && pwd)}

declare -A floor_of
for ((i = 0; i < ${#floors[@]}; ++i)); do
    for room in ${floors[i]}; do floor_of[$room]=$i; done
done

faults=0
fault() {
    echo "$1"
    faults=$((faults + 1))
}

for dir in "$src"/*/; do
    room=$(basename "$dir")
    if [ -z "${floor_of[$room]+set}" ]; then
        fault "src/$room/: the room stands on no floor (add it to tests/layers/check_layers.sh)"
    fi
done

while IFS= read -r file; do
    room=$(basename "$(dirname "$file")")
    [ -n "${floor_of[$room]+set}" ] || continue
    name=src/${file#"$src"/}
    line_number=0
    while IFS= read -r line; do
        line_number=$((line_number + 1))
        [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"/]+)/[^\"]*\" ]] || continue
        target=${BASH_REMATCH[1]}
        header=${line#*\"}
        header=${header%%\"*}
        if [ -z "${floor_of[$target]+set}" ]; then
            fault "$name:$line_number: $room -> $target: includes \"$header\" of a room that stands on no floor"
        elif [ "${floor_of[$target]}" -gt "${floor_of[$room]}" ]; then
            fault "$name:$line_number: $room -> $target: includes \"$header\" of a room above its own"
        fi
    done <"$file"
done < <(find "$src" -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort)

if [ "$faults" -ne 0 ]; then
    echo "layers: $faults import(s) out of order" >&2
    exit 1
fi
