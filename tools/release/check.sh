#!/usr/bin/env bash
# Plays the release archive where no build tools exist: a minimal Debian
# root with glibc and the X11 client libraries only (no sound library, no
# -dev package, no compiler), on an Xvfb display of this machine whose
# socket is bound into the root, with SDL's disk audio driver.
#
#   tools/release/check.sh CACHE DIST      (as root: debootstrap, chroot, mount)
#
# The root is made once in CACHE/root and reused while the list of packages
# is the same.
set -u
cache=$1
dist=$2
here=$(cd "$(dirname "$0")" && pwd)
version=$(head -n 1 "$here/../../VERSION")
archive=$dist/quillmoor-$version-linux-x86_64.tar.gz
# The desktop the archive promises to run on, minus everything optional.
X11_LIBS="libx11-6 libxext6 libxcursor1 libxi6 libxfixes3 libxrandr2 libxss1 libxkbcommon0"
check_name="release check"
. "$here/../../tests/desktop/helpers.bash" # note, check, wait_gone, start_x_server, find_window
die() { echo "release check: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, chroot and mount)"
[ -f "$archive" ] || die "$archive is missing: run make release"
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
root=$cache/root

# The suite this machine runs, and the first mirror its apt sources name for
# it (none found: debootstrap's own default).
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v s="$suite" '
  /^Types:/ { deb = / deb( |$)/ } /^URIs:/ { uri = $2 }
  /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == s && deb) { print uri; exit } }
  /^$/ { deb = 0; uri = "" }')
[ -n "$mirror" ] || mirror=$(awk -v s="$suite" '$1 == "deb" && $3 == s { print $2; exit }' \
  /etc/apt/sources.list 2>/dev/null)
stamp="$suite $X11_LIBS"
if [ "$(cat "$cache/stamp" 2>/dev/null)" != "$stamp" ]; then
  note "making a minimal $suite root (a few minutes, once)"
  rm -rf "$root" "$cache/stamp"
  # shellcheck disable=SC2086
  debootstrap --variant=minbase --include="$(echo $X11_LIBS | tr ' ' ,)" "$suite" "$root.new" $mirror \
    > "$cache/debootstrap.log" 2>&1 || { tail -n 20 "$cache/debootstrap.log" >&2; die "debootstrap failed"; }
  mv "$root.new" "$root"
  echo "$stamp" > "$cache/stamp"
fi
rm -rf "$root/opt/quillmoor-"*
tar -xzf "$archive" -C "$root/opt"
bin=/opt/quillmoor-$version/quillmoor

# Runs a command in the root, in a private mount namespace so nothing stays
# mounted, with a clean environment but for the display and disk audio.
inroot() {
  unshare --mount --fork --kill-child sh -c '
    root=$1; shift
    mount --rbind /dev "$root/dev" && mount -t proc proc "$root/proc" &&
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" &&
    exec chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root DISPLAY="$DISPLAY" \
      SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/sound.raw "$@"' sh "$root" "$@"
}

# 1. The root is bare, and the executable finds all it needs there.
check "no compiler in the root" '[ ! -e "$root/usr/bin/cc" ] && [ ! -e "$root/usr/bin/gcc" ]'
check "no sound library in the root" '! ls "$root"/usr/lib/x86_64-linux-gnu/ | grep -Eq "^lib(asound|pulse|pipewire)"'
mkdir -p "$root/tmp/.X11-unix"
ldd_out=$(inroot ldd "$bin" 2>&1)
check "ldd resolves every library: $(echo "$ldd_out" | awk '{print $1}' | tr '\n' ' ')" \
  '! echo "$ldd_out" | grep -q "not found" && echo "$ldd_out" | grep -q libc.so.6'
version_line=$(inroot "$bin" --version)
check "--version answers ($version_line)" '[[ "$version_line" == "quillmoor $version (built "* ]]'

# 2. The show on this machine's X server, full screen and in a window.
start_x_server 1600x1200
work=$(mktemp -d)
trap 'stop_x_server; rm -rf "$work"' EXIT
for mode in full "window 2"; do
  rm -f "$root/tmp/sound.raw"
  # shellcheck disable=SC2046
  inroot "$bin" $([ "$mode" = full ] || echo --window 2) 2> "$work/err.txt" &
  pid=$!
  win=$(find_window)
  check "$mode: the window appears" '[ -n "$win" ]'
  # SDL may make its window again when it finds no OpenGL: keep the one that stays.
  sleep 2
  win=$(find_window)
  geometry=$(xdotool getwindowgeometry "$win" 2> /dev/null | awk '/Geometry/{print $2}')
  want=$([ "$mode" = full ] && echo 1600x1200 || echo 1280x960)
  check "$mode: the window is $want ($geometry)" '[ "$geometry" = "$want" ]'
  import -window root "$work/shot.png"
  [ -n "${QUILLMOOR_SHOT_DIR:-}" ] && cp "$work/shot.png" "$QUILLMOOR_SHOT_DIR/release-${mode// /}.png"
  mean=$(convert "$work/shot.png" -colorspace gray -format '%[fx:mean]' info:)
  check "$mode: the screen is not black (mean $mean)" 'awk "BEGIN{exit !($mean > 0.02)}"'
  xdotool key --window "$win" space
  sleep 0.3
  check "$mode: still playing after Space" 'kill -0 $pid 2> /dev/null'
  xdotool key --window "$win" Escape
  if wait_gone $pid 5; then
    wait $pid
    status=$?
  else
    kill $pid
    wait $pid
    status="still running"
  fi
  check "$mode: Escape exits 0 (got $status)" '[ $status -eq 0 ]'
  check "$mode: sound went to the disk driver" '[ -s "$root/tmp/sound.raw" ]'
  [ -s "$work/err.txt" ] && sed 's/^/  stderr: /' "$work/err.txt"
done
[ $fail -eq 0 ] && note "the archive plays in a bare $suite root"
exit $fail
