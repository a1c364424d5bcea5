#!/usr/bin/env bash
# Writes the embedded catalogue as one C++ source for the WebAssembly build:
#
#   tools/web/embed_assets.sh NATIVE_BUILD OUT.cpp
#
# The desktop embeds its files with .incbin, which emscripten's assembler does
# not take; here each file becomes a string literal of hex escapes, which the
# compiler reads fast. The rows (names, order, BloodCellFrame7 sharing the
# bytes of BloodCellFrame3) are read from the native build's own table, so the
# two builds embed the same catalogue from the same generated files.
set -euo pipefail
native=$1
out=$2
table=$native/embedded_table.cpp
rows=$(sed -nE 's/^ *\{"([^"]+)", qm_asset_([0-9]+),.*/\1 \2/p' "$table")
[ -n "$rows" ] || { echo "embed_assets: no rows in $table" >&2; exit 1; }
tmp=$out.tmp
{
  echo "// Written by tools/web/embed_assets.sh: the embedded catalogue files."
  echo '#include "shell/assets.h"'
  declare -A seen=()
  while read -r name index; do
    [ -z "${seen[$index]:-}" ] || continue
    seen[$index]=1
    echo "alignas(16) static const uint8_t Asset$index[] ="
    od -An -v -tx1 -w32 "$native/assets/$name" | sed -E 's/ /\\x/g; s/^/    "/; s/$/"/'
    echo "    \"\";"
  done <<< "$rows"
  echo "extern const EmbeddedFile EmbeddedFiles[];"
  echo "extern const int EmbeddedFilesCount;"
  echo "const EmbeddedFile EmbeddedFiles[] = {"
  while read -r name index; do
    echo "    {\"$name\", Asset$index, sizeof Asset$index - 1},"
  done <<< "$rows"
  echo "};"
  echo "const int EmbeddedFilesCount = int(sizeof EmbeddedFiles / sizeof EmbeddedFiles[0]);"
} > "$tmp"
mv "$tmp" "$out"
