#!/usr/bin/env bash
# The sound server dies a second into the show and a new one starts: the
# show's sound comes back on it by itself, in step with the picture
# (desktop_sync.sh restarted).
exec bash "$(dirname "$0")/desktop_sync.sh" "$1" restarted
