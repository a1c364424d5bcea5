#!/usr/bin/env bash
# Writes the embedded catalogue as one C++ source for the WebAssembly build:
#
#   tools/web/embed_assets.sh ASSET_DIR OUT.cpp ROW...
#
# The rows are the catalogue of cmake/core.cmake in its order: FILE, or
# NAME=FILE for a name that shares another file's bytes. The desktop embeds
# its files with .incbin, which emscripten's assembler does not take; here
# each file becomes a string literal of hex escapes, which the compiler reads
# fast.
set -euo pipefail
assets=$1
out=$2
shift 2
[ $# -gt 0 ] || { echo "embed_assets: no rows" >&2; exit 1; }
symbol() { local s=${1//[^A-Za-z0-9]/_}; echo "Asset_$s"; }
tmp=$out.tmp
{
  echo "// Written by tools/web/embed_assets.sh: the embedded catalogue files."
  echo '#include "shell/assets.h"'
  for row in "$@"; do
    [ "$row" = "${row#*=}" ] || continue
    echo "alignas(16) static const uint8_t $(symbol "$row")[] ="
    od -An -v -tx1 -w32 "$assets/$row" | sed -E 's/ /\\x/g; s/^/    "/; s/$/"/'
    echo "    \"\";"
  done
  echo "extern const EmbeddedFile EmbeddedFiles[];"
  echo "extern const int EmbeddedFilesCount;"
  echo "const EmbeddedFile EmbeddedFiles[] = {"
  for row in "$@"; do
    name=${row%%=*} file=${row#*=}
    echo "    {\"$name\", $(symbol "$file"), sizeof $(symbol "$file") - 1},"
  done
  echo "};"
  echo "const int EmbeddedFilesCount = int(sizeof EmbeddedFiles / sizeof EmbeddedFiles[0]);"
} > "$tmp"
mv "$tmp" "$out"
