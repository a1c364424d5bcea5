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
if [ -f "$stamp" ] && [ "$stamp" -nt "$here/build_libs.sh" ]; then
  exit 0
fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
. /etc/os-release
# The release's own suite: the security archive here has no sources.
mapfile -t dirs < <(bash "$here/../apt_source.sh" "$src_cache" \
  "zlib/$VERSION_CODENAME" "libpng1.6/$VERSION_CODENAME" "libogg/$VERSION_CODENAME" "libvorbis/$VERSION_CODENAME")
zlib=${dirs[0]} png=${dirs[1]} ogg=${dirs[2]} vorbis=${dirs[3]}
cflags=(-O2 -DNDEBUG -I"$out/include" -w)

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

cp "$zlib/zlib.h" "$zlib/zconf.h" "$out/include/"
compile z "$zlib" adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c \
  infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c

cp "$png/png.h" "$png/pngconf.h" "$out/include/"
cp "$png/scripts/pnglibconf.h.prebuilt" "$out/include/pnglibconf.h"
compile png "$png" png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c \
  pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c

# What libogg's configure finds on any C99 system with stdint.h.
mkdir -p "$out/include/ogg"
cp "$ogg/include/ogg/ogg.h" "$ogg/include/ogg/os_types.h" "$out/include/ogg/"
sed -e 's/@INCLUDE_INTTYPES_H@/0/; s/@INCLUDE_STDINT_H@/1/; s/@INCLUDE_SYS_TYPES_H@/0/' \
  -e 's/@SIZE16@/int16_t/; s/@USIZE16@/uint16_t/; s/@SIZE32@/int32_t/; s/@USIZE32@/uint32_t/' \
  -e 's/@SIZE64@/int64_t/; s/@USIZE64@/uint64_t/' \
  "$ogg/include/ogg/config_types.h.in" > "$out/include/ogg/config_types.h"
compile ogg "$ogg/src" bitwise.c framing.c

mkdir -p "$out/include/vorbis"
cp "$vorbis/include/vorbis/codec.h" "$vorbis/include/vorbis/vorbisfile.h" "$out/include/vorbis/"
cflags+=(-I"$vorbis/lib")
compile vorbis "$vorbis/lib" analysis.c bitrate.c block.c codebook.c envelope.c floor0.c floor1.c \
  info.c lookup.c lpc.c lsp.c mapping0.c mdct.c psy.c registry.c res0.c sharedbook.c smallft.c \
  synthesis.c window.c
compile vorbisfile "$vorbis/lib" vorbisfile.c
