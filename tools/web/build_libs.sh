#!/usr/bin/env bash
# Compiles zlib, libpng, libogg and libvorbis for WebAssembly from Debian's
# own source packages, the same code the desktop links, into a cache:
#
#   tools/web/build_libs.sh SRC_CACHE LIB_CACHE
#
# LIB_CACHE gets include/ and lib/ (libz.a libpng.a libogg.a libvorbis.a
# libvorbisfile.a). Nothing is rebuilt while the libraries are newer than this
# script. The libraries' own configure steps are skipped: they would run emcc
# hundreds of times, and these four need only a handful of settings.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src_cache=$1
out=$2
mkdir -p "$out/include" "$out/lib" "$out/obj"
out=$(cd "$out" && pwd)
stamp=$out/lib/libvorbisfile.a
if [ -f "$stamp" ] && [ "$stamp" -nt "$here/build_libs.sh" ] && [ "$stamp" -nt "$here/../codecs.bash" ]; then
  exit 0
fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
. /etc/os-release
# The release's own suite: the security archive here has no sources.
mapfile -t dirs < <(bash "$here/../apt_source.sh" "$src_cache" \
  "zlib/$VERSION_CODENAME" "libpng1.6/$VERSION_CODENAME" "libogg/$VERSION_CODENAME" "libvorbis/$VERSION_CODENAME")
zlib=${dirs[0]} png=${dirs[1]} ogg=${dirs[2]} vorbis=${dirs[3]}
cflags=(-O2 -DNDEBUG -I"$out/include" -w)

. "$here/../codecs.bash"

# compile NAME DIR FILE...: objects into obj/NAME, archive lib/libNAME.a
compile() {
  local name=$1 dir=$2
  shift 2
  local objs=$out/obj/$name
  rm -rf "$objs" && mkdir -p "$objs"
  (cd "$objs" && emcc "${cflags[@]}" -c "${@/#/$dir/}")
  rm -f "$out/lib/lib$name.a"
  emar rcs "$out/lib/lib$name.a" "$objs"/*.o
}

build_codecs
