# Sourced by tools/qcc and tools/run8080 when they run from the checkout:
# builds the host tools they need in build-run8080/ at the top of the
# repository, and installs asm80 with `npm ci` when node_modules/ lacks it.
#
# build_tools NAME TARGET...: NAME is the calling tool (for its messages);
# TARGET... are CMake targets to build (none: only asm80 is checked). A
# target that this checkout does not define (quindle_lib before the C
# library exists) is skipped. On failure the tool's own fail function is
# called with the reason.
tools_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tools_build="$tools_root/build-run8080"

build_tools() {
  local name=$1
  shift
  local need_npm=0
  [ -f "$tools_root/node_modules/asm80/asm80.js" ] || need_npm=1
  [ $# -gt 0 ] || [ $need_npm -eq 1 ] || return 0
  mkdir -p "$tools_build" || fail "cannot create $tools_build"
  # Under a lock, so that runs in parallel do not build at the same time.
  exec 9>"$tools_build/.lock" || fail "cannot create $tools_build/.lock"
  flock 9 || fail "cannot lock $tools_build/.lock"
  if [ ! -f "$tools_root/node_modules/asm80/asm80.js" ]; then
    command -v npm >/dev/null || fail "npm is needed to install asm80 (Debian packages nodejs and npm)"
    echo "$name: installing asm80 with npm ci" >&2
    (cd "$tools_root" && npm ci --no-audit --no-fund) >"$tools_build/npm.log" 2>&1 ||
      { cat "$tools_build/npm.log" >&2; fail "npm ci failed"; }
  fi
  if [ $# -gt 0 ]; then
    if [ ! -f "$tools_build/CMakeCache.txt" ]; then
      echo "$name: building the tools in $tools_build" >&2
      cmake -S "$tools_root" -B "$tools_build" -DCMAKE_BUILD_TYPE=Release >"$tools_build/configure.log" 2>&1 ||
        { cat "$tools_build/configure.log" >&2; rm -f "$tools_build/CMakeCache.txt"
          fail "cmake could not configure $tools_build"; }
    fi
    local jobs targets=() t
    jobs=$(nproc 2>/dev/null || echo 2)
    local known
    known=$(cmake --build "$tools_build" --target help 2>/dev/null)
    for t in "$@"; do
      if [ "$t" = quindle_lib ] && ! grep -q "quindle_lib" <<<"$known"; then
        continue
      fi
      targets+=("$t")
    done
    if ! cmake --build "$tools_build" --target "${targets[@]}" -j "$jobs" >"$tools_build/build.log" 2>&1; then
      # The configuration may date from before libz80ex-dev was installed
      # (then there is no emu8080 target): configure again and retry once.
      cmake "$tools_build" >"$tools_build/configure.log" 2>&1
      cmake --build "$tools_build" --target "${targets[@]}" -j "$jobs" >"$tools_build/build.log" 2>&1 ||
        { cat "$tools_build/configure.log" "$tools_build/build.log" >&2
          fail "could not build ${targets[*]} (emu8080 needs the Debian package libz80ex-dev)"; }
    fi
  fi
  exec 9>&-
}
