#!/usr/bin/env bash
# The Windows release: dist/quillmoor-VERSION-windows-x86_64.zip holding
# quillmoor-VERSION/ with quillmoor.exe, README.txt and FILE_ID.DIZ, the same
# bytes whenever the same commit is built.
#
#   tools/windows/package.sh NATIVE_BUILD DIST [WINDOWS_BUILD]
#
# NATIVE_BUILD is a configured native build (its assets are embedded, its
# quillmoor prints the usage); the library cache lives under it and so does
# the Windows build unless WINDOWS_BUILD names another folder
# (tools/windows/build.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
native=$(cd "$1" && pwd)
dist=$2
out=${3:-$native/windows}
version=$(head -n 1 "$root/VERSION")
name=quillmoor-$version

# Every date inside comes from the commit, so two builds of it agree.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || stat -c %Y "$root/VERSION")
export SOURCE_DATE_EPOCH
cmake --build "$native" --target assets quillmoor -j "${JOBS:-$(nproc)}" > /dev/null
bash "$here/build.sh" "$native" "$out"
exe=$out/quillmoor.exe

# Only DLLs that ship with Windows may be imported.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/{print $3}' | sort -f | tr '\n' ' ')
for dll in $dlls; do
  case ${dll^^} in
    ADVAPI32.DLL | GDI32.DLL | IMM32.DLL | KERNEL32.DLL | MSVCRT.DLL | OLE32.DLL | OLEAUT32.DLL | SETUPAPI.DLL | \
      SHELL32.DLL | USER32.DLL | VERSION.DLL | WINMM.DLL) ;;
    *) echo "windows: quillmoor.exe imports $dll, which is not part of Windows" >&2; exit 1 ;;
  esac
done

stage=$out/stage
rm -rf "$stage"
mkdir -p "$stage/$name"
cp "$exe" "$stage/$name/quillmoor.exe"
sha=$(sha256sum "$exe" | cut -d ' ' -f 1)
usage=$("$native/quillmoor" --help | sed 's/^usage: quillmoor /usage: quillmoor.exe /')
# Text files with Windows line ends, so every editor shows their lines.
dll_lines=$(echo $dlls | fold -s -w 66 | sed 's/ *$//; s/^/    /')
awk -v version="$version" -v sha="$sha" -v usage="$usage" -v dlls="$dll_lines" '
  { gsub(/@VERSION@/, version); gsub(/@SHA256@/, sha) }
  /^@USAGE@$/ { print usage; next }
  /^@DLLS@$/ { print dlls; next }
  { print }' "$here/README.txt.in" | sed 's/$/\r/' > "$stage/$name/README.txt"
sed "s/@VERSION@/$version/" "$here/FILE_ID.DIZ.in" > "$stage/FILE_ID.DIZ"
wide=$(awk '{ if (length($0) > w) w = length($0) } END { print w + 0 }' "$stage/FILE_ID.DIZ")
[ "$wide" -le 40 ] || { echo "windows: FILE_ID.DIZ is $wide columns wide, 40 at most" >&2; exit 1; }
sed 's/$/\r/' "$stage/FILE_ID.DIZ" > "$stage/$name/FILE_ID.DIZ"
rm "$stage/FILE_ID.DIZ"
if grep -q '@[A-Z0-9_]*@' "$stage/$name/README.txt"; then
  echo "windows: README.txt has an unfilled field" >&2
  exit 1
fi

# Reproducible: the commit's time on every entry (zip stores local time, so
# in UTC), fixed modes, no extra fields (owners, Unix times), sorted names.
chmod 755 "$stage/$name"
chmod 644 "$stage/$name"/*
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
mkdir -p "$dist"
archive=$(cd "$dist" && pwd)/$name-windows-x86_64.zip
rm -f "$archive"
(cd "$stage" && { echo "$name/"; find "$name" -type f | LC_ALL=C sort; } |
  TZ=UTC zip -X -9 -q -@ "$archive")
(cd "$dist" && sha256sum "$(basename "$archive")" > "$(basename "$archive").sha256")
echo "windows: $archive ($(stat -c %s "$archive") bytes; quillmoor.exe $(stat -c %s "$exe") bytes)"
