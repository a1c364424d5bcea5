#!/usr/bin/env bash
# Runs loading_test.mjs on dist/web in Debian's Chromium as a phone;
# screenshots go to BUILD/web-shots-loading.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source=${QUILLMOOR_SOURCE:-$here/../..}
dist=$source/dist/web
for need in "$dist/quillmoor.wasm" "$here/node_modules/playwright-core" /usr/bin/chromium; do
  if [ ! -e "$need" ]; then
    echo "skipped: $need missing (make web and make test provide it)"
    exit 77
  fi
done
node "$here/loading_test.mjs" "$dist" "$build/web-shots-loading"
