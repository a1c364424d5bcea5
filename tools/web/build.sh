#!/usr/bin/env bash
# The browser build and the WebAssembly capture, from a native build folder
# whose assets are generated:
#
#   tools/web/build.sh NATIVE_BUILD DIST
#
# Caches under NATIVE_BUILD: web-src (Debian sources), web-libs (the codecs
# for WebAssembly), web (the emscripten build). DIST gets index.html (the
# wasm's size written in), quillmoor.js and quillmoor.wasm: all a static web
# server needs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
native=$(cd "$1" && pwd)
dist=$2
# Debian's emcc finds its acorn module only there when node is not Debian's.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
command -v emcc > /dev/null || { echo "web: emcc missing (Debian package emscripten)" >&2; exit 1; }
[ -f "$native/embedded_table.cpp" ] || { echo "web: $native is not a configured native build" >&2; exit 1; }
bash "$here/build_libs.sh" "$native/web-src" "$native/web-libs"
if [ ! -f "$native/web/CMakeCache.txt" ]; then
  emcmake cmake -S "$here" -B "$native/web" -DCMAKE_BUILD_TYPE=Release -DNATIVE_BUILD="$native" \
    -DWEB_LIBS="$native/web-libs" > /dev/null
fi
cmake --build "$native/web" -j "${JOBS:-$(nproc)}"
mkdir -p "$dist"
cp "$native/web/quillmoor.js" "$native/web/quillmoor.wasm" "$dist/"
# The page learns the wasm's size from the build: a compressing server's
# Content-Length does not give it.
wasm_bytes=$(stat -c %s "$dist/quillmoor.wasm")
sed "s/<meta name=\"quillmoor-wasm-bytes\" content=\"\">/<meta name=\"quillmoor-wasm-bytes\" content=\"$wasm_bytes\">/" \
  "$root/web/index.html" > "$dist/index.html"
grep -q "quillmoor-wasm-bytes\" content=\"$wasm_bytes\"" "$dist/index.html" ||
  { echo "web: index.html lacks its quillmoor-wasm-bytes meta" >&2; exit 1; }
for f in index.html quillmoor.js quillmoor.wasm; do
  gzip -9 -n -f -k "$dist/$f"
done
