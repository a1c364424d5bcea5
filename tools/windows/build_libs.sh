#!/usr/bin/env bash
# Cross-compiles SDL2, zlib, libpng, libogg and libvorbis for 64-bit Windows
# with Debian's mingw-w64, from Debian's own source packages (the code the
# Linux build links), into a cache:
#
#   tools/windows/build_libs.sh SRC_CACHE LIB_CACHE
#
# LIB_CACHE gets include/ and lib/ (static archives only). The codecs are
# rebuilt when this script is newer than they are, SDL2 when its settings
# change, so the tests reuse what `make windows` built. The codecs' own
# configure steps are skipped as in the browser build: they need only a
# handful of settings.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src_cache=$1
out=$2
jobs=${JOBS:-2}
mkdir -p "$out/include" "$out/lib" "$out/obj" "$src_cache"
out=$(cd "$out" && pwd)
src_cache=$(cd "$src_cache" && pwd)
cc=x86_64-w64-mingw32-gcc-posix
ar=x86_64-w64-mingw32-ar
command -v $cc > /dev/null || { echo "windows: $cc missing (Debian package mingw-w64)" >&2; exit 1; }
. /etc/os-release
# The release's own suite: the security archive here has no sources.
mapfile -t dirs < <(bash "$here/../apt_source.sh" "$src_cache" "zlib/$VERSION_CODENAME" \
  "libpng1.6/$VERSION_CODENAME" "libogg/$VERSION_CODENAME" "libvorbis/$VERSION_CODENAME" \
  "libsdl2/$VERSION_CODENAME")
zlib=${dirs[0]} png=${dirs[1]} ogg=${dirs[2]} vorbis=${dirs[3]} sdl=${dirs[4]}

# SDL2 with its Windows drivers only (Direct3D, WASAPI, DirectSound, winmm),
# which it opens itself at run time; built once per source and settings.
# Without ccache: a cached object can carry another build's source paths.
sdl_args=(-DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out"
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_HIDAPI_LIBUSB=OFF -DSDL_CCACHE=OFF
  -DCMAKE_C_FLAGS="-ffile-prefix-map=$src_cache=src")
sdl_stamp=$out/lib/sdl2-$(printf '%s\n' "$(basename "$sdl")" "${sdl_args[@]}" | cat - "$here/mingw-w64.cmake" |
  sha256sum | cut -c1-16)
if [ ! -f "$sdl_stamp" ]; then
  rm -f "$out"/lib/sdl2-*
  sdl_build=$out/obj/sdl2
  rm -rf "$sdl_build"
  cmake -S "$sdl" -B "$sdl_build" "${sdl_args[@]}" > "$out/sdl2-configure.log"
  cmake --build "$sdl_build" -j "$jobs" > "$out/sdl2-build.log"
  cmake --install "$sdl_build" > "$out/sdl2-install.log"
  touch "$sdl_stamp"
fi

stamp=$out/lib/codecs-built
if [ -f "$stamp" ] && [ "$stamp" -nt "$here/build_libs.sh" ] && [ "$stamp" -nt "$here/mingw-w64.cmake" ] && [ "$stamp" -nt "$here/../codecs.bash" ]; then
  exit 0
fi
# Source paths in the objects name the package, not this machine's folders.
cflags=(-O2 -DNDEBUG -I"$out/include" -w -ffile-prefix-map="$src_cache"=src)

. "$here/../codecs.bash"

# compile NAME DIR FILE...: objects into obj/NAME, archive lib/libNAME.a
compile() {
  local name=$1 dir=$2
  shift 2
  local objs=$out/obj/$name
  rm -rf "$objs" && mkdir -p "$objs"
  printf '%s\n' "${@/#/$dir/}" | (cd "$objs" && xargs -P "$jobs" -n 4 $cc "${cflags[@]}" -c)
  rm -f "$out/lib/lib$name.a"
  # Sorted members, no dates: the same sources give the same archive.
  $ar rcsD "$out/lib/lib$name.a" $(cd "$objs" && ls *.o | sort | sed "s|^|$objs/|")
}

# The floating-point settings libvorbis's configure gives GCC on x86 Linux
# (Debian's build keeps them, its -O2 last): the same decoded samples, bit
# for bit, as the library the Linux build links. The mingw target would get
# plain IEEE maths, and round a few thousand samples of the show the other way.
build_codecs -O2 -ffast-math -mno-ieee-fp -fsigned-char -D_REENTRANT

touch "$stamp"
