#!/usr/bin/env bash
# readme_test.sh SOURCE: clones SOURCE's repository at its HEAD into a new
# folder and runs every command of README.md (its indented lines) there, in
# order, as a newcomer would type them: each must end with status 0, and
# those whose output the README tells must show it. Left out, by their text:
# "bash tools/check", the command that runs this test, "tools/play", a web
# server that runs until it is stopped, and the long differential runs
# that the README says run on demand.
set -uo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

git clone --quiet --no-local "$source" "$work/clone" || { echo "cannot clone $source" >&2; exit 1; }
git -C "$work/clone" checkout --quiet "$(git -C "$source" rev-parse HEAD)" || exit 1
cd "$work/clone" || exit 1

# (compared without their comments)
skipped=("bash tools/check" "tools/play" "tools/difftest" "tools/difftest 5000 20000")

# What a command must print (on standard output), where the README tells it.
expected_output() {
  case "$1" in
    "tools/run8080 examples/hello.c") echo "Hello, world!" ;;
    "tools/run8080 examples/args.c -- one two three") echo "3 arguments" ;;
    "printf 'Hello\n' | tools/run8080 examples/upcase.c") echo "HELLO" ;;
    "(cd examples/modules && "*) echo "55" ;;
    *) echo "" ;;
  esac
}

failed=0
ran=0
while IFS= read -r line; do
  command=${line#    }
  words=${command%%#*}
  words=${words%"${words##*[![:space:]]}"}
  for skip in "${skipped[@]}"; do
    [ "$words" = "$skip" ] && continue 2
  done
  ran=$((ran + 1))
  echo "$(date +%T) $command"
  bash -c "$command" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  if [ $status -ne 0 ]; then
    echo "FAILED (status $status): $command" >&2
    tail -n 20 "$work/err" >&2
    failed=1
    continue
  fi
  want=$(expected_output "$words")
  if [ -n "$want" ] && ! tr -d '\r' <"$work/out" | grep -qxF "$want"; then
    echo "FAILED (no line '$want' in its output): $command" >&2
    head -n 20 "$work/out" >&2
    failed=1
  fi
done < <(grep -E '^    [^ ]' README.md)

if [ $ran -eq 0 ]; then
  echo "no command found in README.md" >&2
  failed=1
fi
[ -f HELLO.COM ] || { echo "tools/qcc examples/hello.c wrote no HELLO.COM" >&2; failed=1; }
[ -f a.img ] || { echo "tools/qcc --disk a.img made no a.img" >&2; failed=1; }
exit $failed
