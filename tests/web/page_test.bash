# Sourced, not run: runs one of the page's node tests on dist/web in Debian's
# Chromium, or skips (status 77) when the web build, the npm driver or the
# browser is missing.
#
#   run_page_test BUILD SCRIPT SHOTS   node SCRIPT DIST BUILD/SHOTS
run_page_test() {
  local build here source dist need
  build=$(cd "$1" && pwd)
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  source=${QUILLMOOR_SOURCE:-$here/../..}
  dist=$source/dist/web
  for need in "$dist/quillmoor.wasm" "$here/node_modules/playwright-core" /usr/bin/chromium; do
    if [ ! -e "$need" ]; then
      echo "skipped: $need missing (make web and make test provide it)"
      exit 77
    fi
  done
  node "$here/$2" "$dist" "$build/$3"
}
