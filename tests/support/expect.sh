# expect.sh: the checks that the test drivers tests/cpm/probe.sh,
# tests/programs/run_case.sh and tests/lib/run_lib.sh share, sourced by them.
# Each check writes what is wrong to standard error and sets failed=1.

# expect_status STATUS EXPECTED: the exit status STATUS is EXPECTED.
expect_status() {
  if [ "$1" != "$2" ]; then
    echo "exit status $1, expected $2" >&2
    failed=1
  fi
}

# expect_stderr_has TEXT FILE: FILE (standard error) contains TEXT, if TEXT
# is not empty.
expect_stderr_has() {
  if [ -n "$1" ] && ! grep -qF -- "$1" "$2"; then
    echo "standard error does not contain: $1" >&2
    failed=1
  fi
}

# expect_output EXPECTED ACTUAL: the file ACTUAL holds exactly what the file
# EXPECTED holds, or nothing at all if EXPECTED is empty.
expect_output() {
  local expected=${1:-/dev/null}
  if ! cmp -s "$expected" "$2"; then
    echo "output differs from ${1:-the empty output} (- expected, + actual):" >&2
    diff -u --text "$expected" "$2" | tail -n +3 | head -n 60 >&2
    failed=1
  fi
}
