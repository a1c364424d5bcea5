#!/usr/bin/env bash
# Runs touch_test.mjs on dist/web in Debian's Chromium as a phone;
# screenshots go to BUILD/web-shots-touch.
set -euo pipefail
. "$(dirname "$0")/page_test.bash"
run_page_test "$1" touch_test.mjs web-shots-touch
