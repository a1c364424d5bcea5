#!/usr/bin/env bash
# Runs browser_test.mjs on dist/web in Debian's Chromium; screenshots go to
# BUILD/web-shots for a person to look at.
set -euo pipefail
. "$(dirname "$0")/page_test.bash"
run_page_test "$1" browser_test.mjs web-shots
