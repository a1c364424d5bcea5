#!/usr/bin/env bash
# The Windows executables from a native build folder whose assets are
# generated:
#
#   tools/windows/build.sh NATIVE_BUILD [WINDOWS_BUILD]
#
# Caches under NATIVE_BUILD: windows-src (Debian sources), windows-libs (the
# libraries for Windows) and, unless WINDOWS_BUILD names another folder,
# windows (the mingw-w64 build of quillmoor.exe and quillmoor-capture.exe).
# SOURCE_DATE_EPOCH, when set, dates the build.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native=$(cd "$1" && pwd)
out=${2:-$native/windows}
[ -d "$native/assets" ] || { echo "windows: $native has no generated assets (build its assets target)" >&2; exit 1; }
JOBS=${JOBS:-$(nproc)} bash "$here/build_libs.sh" "$native/windows-src" "$native/windows-libs"
# Configured every time: the build date follows SOURCE_DATE_EPOCH.
cmake -S "$here" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DNATIVE_BUILD="$native" -DWINDOWS_LIBS="$native/windows-libs" > "$out.configure.log" 2>&1 ||
  { cat "$out.configure.log" >&2; exit 1; }
cmake --build "$out" -j "${JOBS:-$(nproc)}"
