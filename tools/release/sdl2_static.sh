#!/usr/bin/env bash
# SDL2 for the release: Debian's own source package built as a static library
# with every desktop library (X11, Wayland, libdecor, ALSA, PulseAudio,
# PipeWire, libsamplerate, ...) opened with dlopen at run time. Debian's
# libSDL2.a links them directly, so a binary made with it would refuse to
# start on any desktop that lacks one of them.
#
#   tools/release/sdl2_static.sh DIR
#
# Fetches into DIR/src, builds in DIR/build, installs into DIR/prefix and
# prints that prefix. A prefix already built from the same source is reused.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
src=$("$here/../apt_source.sh" "$dir/src" libsdl2)
prefix=$dir/prefix
shared=""
for lib in X11 WAYLAND WAYLAND_LIBDECOR KMSDRM ALSA PULSEAUDIO PIPEWIRE JACK SNDIO LIBSAMPLERATE; do
  shared="$shared -DSDL_${lib}_SHARED=ON"
done
# The stamp names the source and the settings: a prefix built otherwise (or
# before a backend's headers were installed) is built again.
stamp=$prefix/built-from-$(basename "$src")-$(echo "$shared" | sha256sum | cut -c 1-12)
if [ ! -e "$stamp" ]; then
  rm -rf "$dir/build" "$prefix"
  # shellcheck disable=SC2086
  cmake -S "$src" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_HIDAPI_LIBUSB=OFF $shared \
    -DCMAKE_C_FLAGS="-ffile-prefix-map=$src=sdl2" > "$dir/configure.log"
  cmake --build "$dir/build" -j "$(nproc)" > "$dir/build.log"
  cmake --install "$dir/build" > "$dir/install.log"
  # Each dynamic loading that got switched off would be a library the
  # binary needs, or a backend the README names that is not there (SDL
  # leaves out PipeWire quietly without libpipewire-0.3-dev): stop rather
  # than ship that.
  for lib in X11 WAYLAND ALSA PULSEAUDIO PIPEWIRE; do
    grep -Eq "^#define SDL_(VIDEO_DRIVER|AUDIO_DRIVER)_${lib}_DYNAMIC " \
      "$prefix/include/SDL2/SDL_config.h" ||
      { echo "sdl2_static: $lib is not loaded at run time" >&2; exit 1; }
  done
  touch "$stamp"
fi
echo "$prefix"
