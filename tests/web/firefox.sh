#!/usr/bin/env bash
# Runs firefox_test.mjs on dist/web in Debian's Firefox ESR, with sound on a
# PulseAudio server of its own; screenshots go to BUILD/web-shots-firefox.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source=${QUILLMOOR_SOURCE:-$here/../..}
dist=$source/dist/web
for need in "$dist/quillmoor.wasm" "$here/node_modules/puppeteer-core" /usr/bin/firefox-esr /usr/bin/pulseaudio; do
  if [ ! -e "$need" ]; then
    echo "skipped: $need missing (make web and make test provide it)"
    exit 77
  fi
done
node "$here/firefox_test.mjs" "$dist" "$build/web-shots-firefox"
