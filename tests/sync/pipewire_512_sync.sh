#!/usr/bin/env bash
# A whole show on a quiet machine, as desktop_sync.sh whole, on the pipewire-512
# stack (desktop_sync.sh names them).
exec bash "$(dirname "$0")/desktop_sync.sh" "$1" whole pipewire-512
