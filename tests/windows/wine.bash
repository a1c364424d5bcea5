# Sourced by the Windows check: wine64 with a prefix of its own in the build
# tree, made once and kept; its wineserver is ended when the script ends.
# usage: start_wine PREFIX; then run_wine PROGRAM.exe ARGS...
wine_bin=/usr/lib/wine/wine64
wine_server=/usr/lib/wine/wineserver

start_wine() {
  export WINEPREFIX=$1 WINEDEBUG=-all
  # No .NET or Gecko installer prompts while the prefix is made.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$wine_bin" wineboot -i >"$WINEPREFIX.boot.log" 2>&1
    "$wine_server" -w
  fi
}

stop_wine() { [ -n "${WINEPREFIX:-}" ] && "$wine_server" -k 2>/dev/null; true; }

run_wine() { "$wine_bin" "$@"; }

# A Unix path as the Windows programs see it (wine maps / to drive Z:).
windows_path() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }
