#!/usr/bin/env bash
# The release archive: one executable that needs only glibc, its README, the
# same bytes whenever the same commit is built.
#
#   tools/release/release.sh SDL_DIR BUILD_DIR DIST
#
# SDL_DIR caches the static SDL2 (tools/release/sdl2_static.sh), BUILD_DIR is
# the portable build of the show, DIST receives
# quillmoor-VERSION-linux-x86_64.tar.gz and its .sha256.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
sdl_dir=$1
build=$2
dist=$3
version=$(head -n 1 "$root/VERSION")
name=quillmoor-$version

# Every date inside comes from the commit, so two builds of it agree.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || stat -c %Y "$root/VERSION")
export SOURCE_DATE_EPOCH

prefix=$("$here/sdl2_static.sh" "$sdl_dir")
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLMOOR_PORTABLE=ON -DQUILLMOOR_TESTS=OFF \
  -DCMAKE_PREFIX_PATH="$prefix" > "$build.configure.log" 2>&1 || { cat "$build.configure.log" >&2; exit 1; }
cmake --build "$build" --target quillmoor -j "$(nproc)"
bin=$build/quillmoor

# Only glibc's own libraries may be asked for by name.
needed=$(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for lib in $needed; do
  case $lib in
    libc.so.6 | libm.so.6 | libdl.so.2 | libpthread.so.0 | librt.so.1 | ld-linux-x86-64.so.2) ;;
    *) echo "release: the executable needs $lib, which is not part of glibc" >&2; exit 1 ;;
  esac
done
glibc=$(readelf --version-info -W "$bin" | sed -n 's/.*Name: GLIBC_\([0-9.]*\).*/\1/p' | sort -V | tail -n 1)
# What SDL opens at run time, as its build configured it.
sdl_libs=$(awk '/^#define SDL_[A-Z0-9_]*_DYNAMIC[A-Z0-9_]* "/ {
    lib = $3; gsub(/"/, "", lib); what = $2
    sub(/^SDL_/, "", what); sub(/_DYNAMIC.*/, "", what); sub(/_DRIVER/, "", what); gsub(/_/, " ", what)
    printf "    %-26s %s\n", lib, tolower(what) }' "$prefix/include/SDL2/SDL_config.h")

stage=$build/stage
rm -rf "$stage"
mkdir -p "$stage/$name"
cp "$bin" "$stage/$name/quillmoor"
chmod 755 "$stage/$name" "$stage/$name/quillmoor"
sha=$(sha256sum "$bin" | cut -d ' ' -f 1)
usage=$("$bin" --help)
awk -v version="$version" -v glibc="$glibc" -v sha="$sha" -v sdl="$sdl_libs" -v usage="$usage" \
  -v needed="$(echo $needed)" '
  { gsub(/@VERSION@/, version); gsub(/@GLIBC@/, glibc); gsub(/@SHA256@/, sha); gsub(/@NEEDED@/, needed) }
  /^@USAGE@$/ { print usage; next }
  /^@SDL_LIBS@$/ { print sdl; next }
  { print }' "$here/README.txt.in" > "$stage/$name/README.txt"
chmod 644 "$stage/$name/README.txt"

# Reproducible: sorted names, one owner, the commit's time, no gzip date.
mkdir -p "$dist"
archive=$dist/$name-linux-x86_64.tar.gz
tar --sort=name --format=ustar --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
  -C "$stage" -cf - "$name" | gzip -n -9 > "$archive"
(cd "$dist" && sha256sum "$(basename "$archive")" > "$(basename "$archive").sha256")
echo "release: $archive ($(stat -c %s "$archive") bytes; executable $(stat -c %s "$bin") bytes; glibc $glibc or newer)"
