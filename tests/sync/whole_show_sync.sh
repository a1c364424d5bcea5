#!/usr/bin/env bash
# A whole show on a quiet machine (the sync tests run alone): every flash
# within 30 ms of its hit, and the sound never runs dry (desktop_sync.sh
# whole).
exec bash "$(dirname "$0")/desktop_sync.sh" "$1" whole
