#!/usr/bin/env bash
# The release archive, built twice from this checkout in two build folders:
# its name and contents, an executable that asks only for glibc's libraries,
# a README that states what the executable really needs, and one hash for
# both builds (no dates or build paths inside). SDL2 is built once into
# BUILD/sdl2-static and reused, so only the first run is slow.
set -u
build=${1:?build dir}
source=${QUILLMOOR_SOURCE:?source dir}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check_name="release archive"
. "$source/tests/desktop/helpers.bash"
version=$(head -n 1 "$source/VERSION")
name=quillmoor-$version

for copy in a b; do
  folder=$build/release
  [ $copy = b ] && folder=$build/release-again
  "$source/tools/release/release.sh" "$build/sdl2-static" "$folder" "$work/$copy" > "$work/$copy.log" 2>&1 ||
    { tail -n 30 "$work/$copy.log"; note "FAILED: build $copy"; exit 1; }
done
archive=$work/a/$name-linux-x86_64.tar.gz

# 1. Names and contents.
check "dist holds the archive and its checksum ($(ls "$work/a" | tr '\n' ' '))" \
  '[ "$(ls "$work/a" | tr "\n" " ")" = "$name-linux-x86_64.tar.gz $name-linux-x86_64.tar.gz.sha256 " ]'
check "the checksum file matches" '(cd "$work/a" && sha256sum --quiet -c "$name-linux-x86_64.tar.gz.sha256")'
listing=$(tar -tvzf "$archive" | awk '{print $1, $2, $6}' | tr '\n' ';')
check "entries: folder, README.txt, executable, owned by root ($listing)" \
  '[ "$listing" = "drwxr-xr-x 0/0 $name/;-rw-r--r-- 0/0 $name/README.txt;-rwxr-xr-x 0/0 $name/quillmoor;" ]'
tar -xzf "$archive" -C "$work"
bin=$work/$name/quillmoor
readme=$work/$name/README.txt

# 2. Only glibc's libraries, asked for by name.
needed=$(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
check "direct dependencies are glibc's only ($needed)" \
  '! echo "$needed" | tr " " "\n" | grep -v "^$" | grep -Evq "^(lib(c|m|dl|pthread|rt)\.so\.[0-9]+|ld-linux-x86-64\.so\.2)$"'
check "no interpreter but glibc's" \
  '[ "$(readelf -l "$bin" | sed -n "s/.*interpreter: \(.*\)]/\1/p")" = /lib64/ld-linux-x86-64.so.2 ]'
glibc=$(readelf --version-info -W "$bin" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -V | tail -n 1)
check "README states the minimum glibc read from the symbols ($glibc)" 'grep -q "glibc $glibc or newer" "$readme"'
check "README lists the libraries SDL opens at run time" \
  'grep -q "libX11.so.6" "$readme" && grep -q "libwayland-client.so.0" "$readme" && grep -q "libasound.so.2" "$readme" && grep -q "libpulse-simple.so.0" "$readme" &&
   grep -q "libpipewire-0.3.so.0" "$readme"'
check "README holds the executable's SHA-256" 'grep -qx "$(sha256sum "$bin" | cut -d " " -f 1)" "$readme"'
check "README names the version, the keys and the options" \
  'grep -q "Quillmoor $version" "$readme" && grep -q Escape "$readme" && grep -q -- "--window" "$readme"'
check "README has no unfilled field" '! grep -q "@[A-Z0-9_]*@" "$readme"'
check "the executable answers --version" '[[ "$(env -u DISPLAY "$bin" --version)" == "quillmoor $version (built "* ]]'

# 3. Reproducible: two build folders, one archive.
check "two builds give one archive ($(sha256sum "$work"/[ab]/*.tar.gz | cut -c 1-12 | tr '\n' ' '))" \
  'cmp -s "$archive" "$work/b/$name-linux-x86_64.tar.gz"'
check "no build path inside" '! grep -aq -e "$build" -e "$source" "$bin"'
exit $fail
