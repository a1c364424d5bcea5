#!/usr/bin/env bash
# A whole show on a quiet machine, as desktop_sync.sh whole, on the
# pipewire-native stack: PipeWire with no pulse server the show can reach, so
# it plays through its own PipeWire stream (desktop_sync.sh names the stacks).
exec bash "$(dirname "$0")/desktop_sync.sh" "$1" whole pipewire-native
