#!/usr/bin/env bash
# build.sh BUILD OUT: makes the playground's static files in OUT from the
# native build in BUILD (its quindle and C library modules): the WebAssembly
# compiler and machine (emscripten, in BUILD/play/wasm), the page's data
# and the bundled scripts (esbuild, from node_modules).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "$1" && pwd)
out=$2
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8
command -v emcmake >/dev/null || { echo "play: emscripten is needed (Debian package emscripten)" >&2; exit 1; }
[ -x "$root/node_modules/.bin/esbuild" ] || { echo "play: esbuild is missing (npm ci)" >&2; exit 1; }

# emscripten's own scripts take their Node modules (acorn) from Debian's folder.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
work="$build/play"
mkdir -p "$work"
bash "$here/z80ex.sh" "$work/z80ex"
if [ ! -f "$work/wasm/CMakeCache.txt" ]; then
  emcmake cmake -S "$root" -B "$work/wasm" -DCMAKE_BUILD_TYPE=Release \
    -DQUINDLE_Z80EX_SOURCE="$work/z80ex/source" >"$work/wasm-configure.log" 2>&1 ||
    { cat "$work/wasm-configure.log" >&2; rm -f "$work/wasm/CMakeCache.txt"; exit 1; }
fi
cmake --build "$work/wasm" -j "$jobs" >"$work/wasm-build.log" 2>&1 || { cat "$work/wasm-build.log" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out/wasm"
node "$here/data.mjs" "$root" "$build/lib" "$build/lib-O" "$build/quindle" "$out/data.json"
esbuild=("$root/node_modules/.bin/esbuild" --bundle --format=esm --target=es2020 --log-level=warning
  "--alias:quindle-wasm=$work/wasm/play")
"${esbuild[@]}" "$here/src/main.mjs" --outfile="$out/main.js"
"${esbuild[@]}" "$here/src/machine-worker.mjs" --outfile="$out/machine-worker.js"
"${esbuild[@]}" "$here/src/asm80-script.mjs" --format=iife "--alias:btoa=$here/src/btoa.cjs" --outfile="$out/asm80.js"
cp "$work/wasm/play/quindle.wasm" "$work/wasm/play/machine.wasm" "$out/wasm/"
cp "$here/index.html" "$here/style.css" "$out/"
cp "$root/node_modules/@xterm/xterm/css/xterm.css" "$out/"
