#!/usr/bin/env bash
# The Windows build, checked under wine in Xvfb: builds the release zip
# twice in two folders (the libraries come from the build tree's cache),
# checks its contents and what the executables import; the capture writes
# the same PNG frames, frame log, WAV and video input as the Linux capture;
# the show plays full screen and in a window, answers Space, Escape, Alt+F4
# and bad options, and shows the Error box without sound.
# QUILLMOOR_SHOTS=DIR keeps the screenshots.
set -u
build=$(cd "${1:?build dir}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
for tool in x86_64-w64-mingw32-g++-posix /usr/lib/wine/wine64 Xvfb openbox xdotool convert pulseaudio parecord sox; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing (make windows-check installs it)"; exit 77; }
done
fail=0
note() { echo "windows: $*"; }
check() { if eval "$2"; then note "ok: $1"; else note "FAILED: $1"; fail=1; fi; }
# Waits up to $2 seconds for process $1 to end.
wait_gone() { local i; for i in $(seq $(( $2 * 20 ))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.05; done; return 1; }
. "$root/tests/desktop/x_server.bash" # start_x_server, find_window, find_error_box
. "$here/wine.bash"
. "$root/tests/sync/pulse_server.bash" # start_pulse_server, pulse_monitor
work=$(mktemp -d)
trap 'stop_wine; stop_pulse_server; stop_x_server; rm -rf "$work"' EXIT

version=$(head -n 1 "$root/VERSION")
name=quillmoor-$version
for copy in a b; do
  folder=$build/windows
  [ $copy = b ] && folder=$build/windows-again
  JOBS=${JOBS:-2} bash "$root/tools/windows/package.sh" "$build" "$work/$copy" "$folder" >"$work/$copy.log" 2>&1 ||
    { tail -n 30 "$work/$copy.log"; note "FAILED: build $copy"; exit 1; }
done
exe=$build/windows/quillmoor.exe
capture=$build/windows/quillmoor-capture.exe
zip=$work/a/$name-windows-x86_64.zip

# 1. The archive: names, entries, the text files, one hash for both builds.
check "dist holds the zip and its checksum ($(ls "$work/a" | tr '\n' ' '))" \
  '[ "$(ls "$work/a" | tr "\n" " ")" = "$name-windows-x86_64.zip $name-windows-x86_64.zip.sha256 " ]'
check "the checksum file matches" '(cd "$work/a" && sha256sum --quiet -c "$name-windows-x86_64.zip.sha256")'
entries=$(unzip -Z1 "$zip" | tr '\n' ' ')
check "entries: $entries" '[ "$entries" = "$name/ $name/FILE_ID.DIZ $name/README.txt $name/quillmoor.exe " ]'
check "two builds in two folders give one zip ($(sha256sum "$work"/[ab]/*.zip | cut -c 1-12 | tr '\n' ' '))" \
  'cmp -s "$zip" "$work/b/$name-windows-x86_64.zip"'
commit_time=$(TZ=UTC date -d "@$(git -C "$root" log -1 --format=%ct 2>/dev/null || stat -c %Y "$root/VERSION")" '+%Y-%m-%d %H:%M')
check "every entry is dated by the commit ($commit_time)" \
  '[ "$(TZ=UTC unzip -l "$zip" | awk -v n="$name/" "index(\$4, n) == 1 {print \$2, \$3}" | sort -u)" = "$commit_time" ]'
unzip -q "$zip" -d "$work/unzipped"
readme=$work/unzipped/$name/README.txt
diz=$work/unzipped/$name/FILE_ID.DIZ
check "the zipped quillmoor.exe is the one built" 'cmp -s "$work/unzipped/$name/quillmoor.exe" "$exe"'
check "README holds the executable's SHA-256" 'grep -q "^$(sha256sum "$exe" | cut -d " " -f 1)" "$readme"'
check "README names the version, the options, the keys and the minimum Windows" \
  'grep -q "Quillmoor $version" "$readme" && grep -q -- "--window" "$readme" && grep -q -- "--stats" "$readme" &&
   grep -q Escape "$readme" && grep -q "Windows 7 or newer, 64-bit" "$readme"'
check "README has no unfilled field" '! grep -q "@[A-Z0-9_]*@" "$readme"'
check "the text files have Windows line ends" \
  '[ "$(grep -c $'"'"'\r$'"'"' "$readme")" -eq "$(wc -l < "$readme")" ] && [ "$(grep -c $'"'"'\r$'"'"' "$diz")" -eq "$(wc -l < "$diz")" ]'
wide=$(tr -d '\r' < "$diz" | awk '{ if (length($0) > w) w = length($0) } END { print w }')
check "FILE_ID.DIZ is at most 40 columns ($wide) and names the version" \
  '[ "$wide" -le 40 ] && grep -q "Quillmoor $version" "$diz"'
check "no build path inside the executables" '! grep -aq -e "$build" -e "$root" "$exe" "$capture"'

# 2. What the executables are and what they need from Windows.
all_allowed() { local dll; for dll in $1; do [[ "$allowed" == *" $dll "* ]] || return 1; done; }
allowed=" ADVAPI32.dll GDI32.dll IMM32.dll KERNEL32.dll msvcrt.dll ole32.dll OLEAUT32.dll SETUPAPI.dll SHELL32.dll USER32.dll VERSION.dll WINMM.dll "
for f in "$exe" "$capture"; do
  x86_64-w64-mingw32-objdump -p "$f" >"$work/pe.txt"
  imports=$(awk '/DLL Name:/{print $3}' "$work/pe.txt" | tr '\n' ' ')
  check "$(basename "$f") is 64-bit and imports only DLLs that ship with Windows ($imports)" \
    'grep -q "^Magic.*PE32+" "$work/pe.txt" && all_allowed "$imports"'
done
check "quillmoor.exe is a GUI program" 'x86_64-w64-mingw32-objdump -p "$exe" | grep -q "^Subsystem.*Windows GUI"'
check "quillmoor-capture.exe is a console program" \
  'x86_64-w64-mingw32-objdump -p "$capture" | grep -q "^Subsystem.*Windows CUI"'

start_x_server 1920x1080
start_pulse_server || note "FAILED: no PulseAudio daemon"
start_wine "$build/windows/wineprefix"

# 3. The capture under wine against the Linux capture: the whole show with a
# Space skip in the static, every 30th frame, the frame log and the sound.
# Frames the run never reaches are an error: the skip leaves 12291.
args=(--seed 7 --keys space@25000 --png-frames "$(seq -s, 0 30 12270)")
"$build/quillmoor-capture" "${args[@]}" --out "$work/linux" --frames-csv "$work/linux.csv" --audio "$work/linux.wav"
run_wine "$capture" "${args[@]}" --out "$(windows_path "$work/windows")" \
  --frames-csv "$(windows_path "$work/windows.csv")" --audio "$(windows_path "$work/windows.wav")"
status=$?
check "the capture under wine exits 0 (got $status)" '[ $status -eq 0 ]'
frames=$(ls "$work/linux" | wc -l)
check "the Linux capture wrote the whole show ($frames PNGs, $(wc -l < "$work/linux.csv") log lines)" \
  '[ "$frames" -gt 400 ] && tail -n 1 "$work/linux.csv" | grep -q ",show,[0-9]*,22$"'
differ=0
for f in "$work"/linux/*.png; do cmp -s "$f" "$work/windows/$(basename "$f")" || differ=$((differ + 1)); done
check "the $frames PNG frames are byte-identical ($differ differ)" \
  '[ $differ -eq 0 ] && [ "$(ls "$work/windows" | wc -l)" -eq "$frames" ]'
check "the frame log is byte-identical" 'cmp "$work/linux.csv" "$work/windows.csv"'
check "the WAV is byte-identical ($(stat -c %s "$work/linux.wav") bytes)" 'cmp "$work/linux.wav" "$work/windows.wav"'

# --video through a stand-in ffmpeg (built for each system, found on PATH)
# that sums up what it was fed, into a file named with a space; the first
# seconds only (Escape), as the raw frames cross wine's pipe slowly. The
# frame log and the WAV are open meanwhile and renamed at the end: the
# child must not hold them.
mkdir -p "$work/bin" "$work/winbin"
cc -O2 -o "$work/bin/ffmpeg" "$here/fake_ffmpeg.c" &&
  x86_64-w64-mingw32-gcc-posix -O2 -static -o "$work/winbin/ffmpeg.exe" "$here/fake_ffmpeg.c" ||
  { note "FAILED: building the stand-in ffmpeg"; exit 1; }
args=(--seed 7 --keys escape@4000)
PATH="$work/bin:$PATH" "$build/quillmoor-capture" "${args[@]}" --frames-csv "$work/short.csv" \
  --audio "$work/short.wav" --video "$work/linux video.mp4"
WINEPATH="$(windows_path "$work/winbin")" run_wine "$capture" "${args[@]}" \
  --frames-csv "$(windows_path "$work/short-windows.csv")" --audio "$(windows_path "$work/short-windows.wav")" \
  --video "$(windows_path "$work/windows video.mp4")"
status=$?
fed=$(( ($(wc -l < "$work/short.csv") - 1) * 640 * 480 * 3 ))
check "--video under wine exits 0 (got $status) having fed ffmpeg every frame, the same bytes as on Linux" \
  '[ $status -eq 0 ] && grep -q "^frames: $fed bytes" "$work/linux video.mp4" &&
   cmp -s "$work/linux video.mp4" "$work/windows video.mp4"'
check "with --video the frame log and the WAV are whole too, and no part file is left" \
  'cmp -s "$work/short.csv" "$work/short-windows.csv" && cmp -s "$work/short.wav" "$work/short-windows.wav" &&
   ! ls "$work" | grep -q partial'

# 4. Options: answered on the console, nothing opened.
run_wine "$exe" --version >"$work/out.txt" 2>"$work/err.txt"
status=$?
check "--version answers \"$(head -n 1 "$work/out.txt")\" with status 0" \
  '[ $status -eq 0 ] && grep -q "^quillmoor $version (built " "$work/out.txt"'
run_wine "$exe" --help >"$work/out.txt" 2>&1
check "--help prints the usage" 'grep -q "^usage: quillmoor" "$work/out.txt"'
run_wine "$exe" --bogus >"$work/out.txt" 2>"$work/err.txt"
status=$?
check "--bogus exits 2 (got $status) naming the option" \
  '[ $status -eq 2 ] && grep -q "unknown option: --bogus" "$work/err.txt"'

# 5. Full screen with SDL's default Windows sound driver, which wine plays
# into a PulseAudio daemon of this test's own: the 4:3 picture centred with
# black bars, the static's sound, a released Space skips the static to the
# next part, Escape ends with status 0.
run_wine "$exe" --stats >"$work/stats.txt" 2>/dev/null &
pid=$!
win=$(find_window 30)
check "a full-screen window titled Quillmoor appears" '[ -n "$win" ]'
geometry=$(xdotool getwindowgeometry "$win" 2>/dev/null | awk '/Geometry/{print $2}')
check "the window covers the screen ($geometry)" '[ "$geometry" = "1920x1080" ]'
# The static (grey noise over the whole picture) comes at show time 10.6 s.
static=""
for _ in $(seq 60); do
  import -window root "$work/full.png" 2>/dev/null
  saturation=$(convert "$work/full.png" -colorspace HSL -channel G -separate -format '%[fx:mean]' info: 2>/dev/null)
  spread=$(convert "$work/full.png" -colorspace gray -format '%[fx:standard_deviation]' info: 2>/dev/null)
  if awk "BEGIN{exit !(${saturation:-1} < 0.02 && ${spread:-0} > 0.2)}"; then static=yes; break; fi
  sleep 0.5
done
check "the static shows" '[ -n "$static" ]'
[ -n "${QUILLMOOR_SHOTS:-}" ] && mkdir -p "$QUILLMOOR_SHOTS" && cp "$work/full.png" "$QUILLMOOR_SHOTS/full-screen.png"
shown=$(convert "$work/full.png" -trim -format '%wx%h%X%Y' info:)
check "the picture is 4:3, 1440x1080 between black bars ($shown)" '[ "$shown" = "1440x1080+240+0" ]'
timeout 3 parecord --device="$pulse_monitor" --raw --format=s16le --rate=44100 --channels=2 "$work/heard.raw"
rms=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/heard.raw" -n stat 2>&1 | awk '/RMS +amplitude/{print $3}')
check "the static is heard through the default driver (RMS $rms)" 'awk "BEGIN{exit !(${rms:-0} > 0.001)}"'
xdotool key space
sleep 2
check "still running after Space" 'kill -0 $pid 2>/dev/null'
xdotool key Escape
wait_gone $pid 10
wait $pid
status=$?
check "Escape exits with status 0 (got $status)" '[ $status -eq 0 ]'
# Without the skip the logo (slot 5) comes at 23.8 s; the run ended near 13 s.
check "the released Space skipped to the logo" 'grep -q "^slot=5 scene=LogoFlyInScene" "$work/stats.txt"'
note "$(grep -E '^(renderer|cpu_percent|slot=3 )' "$work/stats.txt" | tr '\n' ' ')"

# 6. --window 2: an ordinary 1280 x 960 window with the picture in it.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=NUL run_wine "$exe" --window 2 2>/dev/null &
pid=$!
win=$(find_window 30)
geometry=$(xdotool getwindowgeometry "$win" 2>/dev/null | awk '/Geometry/{print $2}')
check "--window 2 opens a 1280x960 window ($geometry)" '[ "$geometry" = "1280x960" ]'
sleep 3
import -window "$win" "$work/window.png" 2>/dev/null
[ -n "${QUILLMOOR_SHOTS:-}" ] && cp "$work/window.png" "$QUILLMOOR_SHOTS/window-2.png"
mean=$(convert "$work/window.png" -colorspace gray -format '%[fx:mean]' info: 2>/dev/null)
check "the window shows the picture (mean $mean)" 'awk "BEGIN{exit !(${mean:-0} > 0.02)}"'
xdotool key --window "$win" alt+F4
wait_gone $pid 10
wait $pid
status=$?
check "Alt+F4 closes the window with status 0 (got $status)" '[ $status -eq 0 ]'

# 7. No sound device at all (wine's audio drivers off) with SDL's default
# driver: the Error box, and status 1 once OK dismisses it.
WINEDLLOVERRIDES="mscoree,mshtml=;winepulse.drv,winealsa.drv,wineoss.drv=" run_wine "$exe" 2>"$work/err.txt" &
pid=$!
box=$(find_error_box 30)
check "without sound an Error box is shown" '[ -n "$box" ]'
# Real key presses to the box once it has settled and is focused: wine may
# replace its X window right after mapping it, so it is looked up afresh.
for _ in 1 2 3; do
  [ -n "$box" ] || break
  sleep 1
  box=$(find_error_box 5)
  xdotool windowactivate "$box" 2>/dev/null
  xdotool key Return
  wait_gone $pid 5 && break
done
kill $pid 2>/dev/null
wait $pid
status=$?
check "dismissing it exits 1 (got $status)" '[ $status -eq 1 ]'
check "the message says Can't sound initialize" 'grep -q "Can.t sound initialize" "$work/err.txt"'

exit $fail
