#!/usr/bin/env bash
# check_layers.sh itself, on small trees made here: an arrow up is named
# with its file, line and rooms; arrows down and across a floor pass; a
# room that stands on no floor is named.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/expect.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/quindle-layers.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

# case NAME STATUS EXPECTED-OUTPUT FILE=LINES...: a tree of those files
# (each LINES one text, \n between lines) and what the check prints.
case_of() {
    local name=$1 status=$2 expected=$3
    shift 3
    local tree=$work/$name/src
    mkdir -p "$tree"
    local spec
    for spec in "$@"; do
        mkdir -p "$tree/$(dirname "${spec%%=*}")"
        printf '%b\n' "${spec#*=}" >"$tree/${spec%%=*}"
    done
    [ -z "$expected" ] || printf '%s\n' "$expected" >"$work/$name.expected"
    bash "$here/check_layers.sh" "$tree" >"$work/$name.out" 2>/dev/null
    local got=$?
    local before=$failed
    expect_status "$got" "$status"
    expect_output "$([ -z "$expected" ] || echo "$work/$name.expected")" "$work/$name.out"
    [ "$failed" = "$before" ] || echo "  in case $name" >&2
}

case_of down_and_across 0 "" \
    'source/scanner.cpp=#include "source/scanner.h"\n#include "symbols/symbols.h"\n#include "host/host.h"' \
    'driver/driver.cpp=#include "statements/statements.h"\n#include "run/run.h"'

case_of up 1 'src/run/run.cpp:2: run -> driver: includes "driver/driver.h" of a room above its own' \
    'run/run.cpp=#include "run/run.h"\n#include "driver/driver.h"\n#include <cstdio>' \
    'output/output.h=#include "host/host.h"'

case_of no_floor 1 'src/trees/: the room stands on no floor (add it to tests/layers/check_layers.sh)
src/output/output.cpp:1: output -> trees: includes "trees/tree.h" of a room that stands on no floor' \
    'trees/tree.h=#include "host/host.h"' \
    'output/output.cpp=#include "trees/tree.h"'

exit "$failed"
