#!/usr/bin/env bash
# Fetches and unpacks Debian source packages without touching the system's apt
# set-up: a private apt configuration and state folder, made from the package
# sources the machine already uses, with their deb-src twins added.
#
#   tools/apt_source.sh DEST PACKAGE[/SUITE]...
#
# Each package is unpacked once into DEST (apt-get source names the folder
# PACKAGE-VERSION); later calls find it there and fetch nothing. A /SUITE
# (say the release's codename) picks that suite's version: some archives
# serve binary updates without their sources. Prints the
# unpacked folder of each package, one per line, in the order asked.
set -euo pipefail
dest=$1
shift
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
root=$dest/.apt
mkdir -p "$root/etc/sources.list.d" "$root/etc/preferences.d" "$root/state/lists/partial" \
  "$root/cache/archives/partial"
: > "$root/state/status"

# deb822 files: each stanza again with Types: deb-src. One-line files: the
# deb lines again as deb-src. Disabled files (any other suffix) are skipped.
write_sources() {
  local out=$root/etc/sources.list.d
  rm -f "$out"/*
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$out/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f" > "$out/$(basename "$f")"
  done
}

apt_local() {
  apt-get -q \
    -o Dir::Etc::SourceList=/dev/null \
    -o Dir::Etc::SourceParts="$root/etc/sources.list.d" \
    -o Dir::Etc::Preferences="$root/etc/preferences" \
    -o Dir::Etc::PreferencesParts="$root/etc/preferences.d" \
    -o Dir::State="$root/state" \
    -o Dir::State::Status="$root/state/status" \
    -o Dir::Cache="$root/cache" \
    -o APT::Sandbox::User="$(id -un)" \
    "$@"
}

unpacked() { # newest folder of a package already in DEST
  find "$dest" -maxdepth 1 -type d -name "${1%%/*}-[0-9]*" | sort -V | tail -n 1
}

missing=()
for p in "$@"; do
  [ -n "$(unpacked "$p")" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  command -v dpkg-source > /dev/null || { echo "apt_source: dpkg-source missing (package dpkg-dev)" >&2; exit 1; }
  write_sources
  apt_local update > "$root/update.log" 2>&1 || { cat "$root/update.log" >&2; exit 1; }
  (cd "$dest" && apt_local source --only-source "${missing[@]}" > "$root/source.log" 2>&1) ||
    { cat "$root/source.log" >&2; exit 1; }
fi
for p in "$@"; do
  dir=$(unpacked "$p")
  [ -n "$dir" ] || { echo "apt_source: $p was not unpacked" >&2; exit 1; }
  echo "$dir"
done
