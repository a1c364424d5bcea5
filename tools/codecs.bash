# Sourced by tools/web/build_libs.sh and tools/windows/build_libs.sh: zlib,
# libpng, libogg and libvorbis from Debian's sources without their configure
# steps, which these four need only a handful of settings from.
#
#   build_codecs [EXTRA_VORBIS_FLAGS...]
#
# The caller sets out (include/ and lib/ are written there), zlib, png, ogg,
# vorbis (the unpacked source folders) and cflags, and defines
# `compile NAME DIR FILE...`, which makes lib/libNAME.a for its compiler.
# The extra flags are for libvorbis alone.
build_codecs() {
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
  cp "$vorbis/include/vorbis/codec.h" "$vorbis/include/vorbis/vorbisfile.h" \
    "$vorbis/include/vorbis/vorbisenc.h" "$out/include/vorbis/"
  cflags+=(-I"$vorbis/lib" "$@")
  compile vorbis "$vorbis/lib" analysis.c bitrate.c block.c codebook.c envelope.c floor0.c floor1.c \
    info.c lookup.c lpc.c lsp.c mapping0.c mdct.c psy.c registry.c res0.c sharedbook.c smallft.c \
    synthesis.c window.c
  compile vorbisfile "$vorbis/lib" vorbisfile.c
}
