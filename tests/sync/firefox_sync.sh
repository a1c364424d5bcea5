#!/usr/bin/env bash
# The browser build in Firefox ESR keeps picture and sound together through a stop
# and two busy loops, measured from the screen and the sink as the desktop
# show is (tests/web/sync_browser.bash). Skipped (77) without dist/web.
exec bash "$(dirname "$0")/../web/sync_browser.bash" "$1" firefox
