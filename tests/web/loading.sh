#!/usr/bin/env bash
# Runs loading_test.mjs on dist/web in Debian's Chromium as a phone;
# screenshots go to BUILD/web-shots-loading.
set -euo pipefail
. "$(dirname "$0")/page_test.bash"
run_page_test "$1" loading_test.mjs web-shots-loading
