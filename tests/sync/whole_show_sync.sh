#!/usr/bin/env bash
# A whole show on a quiet machine (the sync tests run alone): every flash
# within 30 ms of its hit (desktop_sync.sh whole), and how often the sound
# ran dry by the sound server's count and the show's.
exec bash "$(dirname "$0")/desktop_sync.sh" "$1" whole
