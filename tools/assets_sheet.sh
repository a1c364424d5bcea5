#!/bin/bash
# Puts every generated picture on one labelled contact sheet and draws a
# spectrogram of every sound, so the assets can be looked at and listened to
# with the eyes before a run.   usage: assets_sheet.sh BUILD OUTDIR
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD OUTDIR" >&2
    exit 2
fi
build=$1
out=$2
assets=$build/assets
if [ ! -d "$assets" ]; then
    echo "$0: no $assets (build the assets target first)" >&2
    exit 1
fi
for tool in montage convert sox; do
    command -v $tool >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Name, file and the factor the show scales it by; the full-screen and the
# large sheets are shown 1:1 so the sheet stays a sensible size.
pictures="
LoadingPicture LoadingPicture 1
SlabsPicture SlabsPicture 1
LogoWordA LogoWordA 2
LogoWordB LogoWordB 2
ChromeFontSheet ChromeFontSheet 1
FleshTexture FleshTexture 1
NoiseTexture NoiseTexture 1
CloudsPicture CloudsPicture 1
SkullPicture SkullPicture skull
BatSprite1 BatSprite1 2
BatSprite2 BatSprite2 2
BatSprite3 BatSprite3 2
BatSprite4 BatSprite4 2
BatSprite5 BatSprite5 2
GhoulPortrait GhoulPortrait 1
NeonFontSheet NeonFontSheet 1
BloodDrop BloodDrop 2
BloodPuddle BloodPuddle 2
PuddleSplash PuddleSplash 2
SplashFrame1 SplashFrame1 2
SplashFrame2 SplashFrame2 2
SplashFrame3 SplashFrame3 2
SplashFrame4 SplashFrame4 2
FloppyPicture FloppyPicture 1
FacesWallpaper FacesWallpaper 1
HeartStrip HeartStrip 1
CreditCodeLabel CreditCodeLabel 4
CreditCodeName CreditCodeName 4
CreditGraphicsLabel CreditGraphicsLabel 3
CreditGraphicsName CreditGraphicsName 2
CreditMusicLabel CreditMusicLabel 4
CreditMusicName CreditMusicName 3
BloodyHand BloodyHand 2
BiohazardPicture BiohazardPicture 1
BloodCellsPicture BloodCellsPicture 1
BloodCellFrame0 BloodCellFrame0 2
BloodCellFrame1 BloodCellFrame1 2
BloodCellFrame2 BloodCellFrame2 2
BloodCellFrame3 BloodCellFrame3 2
BloodCellFrame4 BloodCellFrame4 2
BloodCellFrame5 BloodCellFrame5 2
BloodCellFrame6 BloodCellFrame6 2
BloodCellFrame7 BloodCellFrame3 2
"

tiles=()
missing=0
while read -r name file factor; do
    [ -n "$name" ] || continue
    src=$assets/$file.png
    if [ ! -f "$src" ]; then
        echo "$0: missing $src" >&2
        missing=1
        continue
    fi
    scaled=$work/$name.png
    # -scale replicates pixels (no smoothing), as the show draws them.
    case $factor in
    skull) convert "$src" -alpha off -scale 64x64! "$scaled" ;;
    *) convert "$src" -alpha off -scale "$((factor * 100))%" "$scaled" ;;
    esac
    size=$(identify -format '%wx%h' "$src")
    # Narrow pictures get a wider tile so their label is not cut.
    if [ "$(identify -format '%w' "$scaled")" -lt 150 ]; then
        convert "$scaled" -background '#202020' -gravity center -extent "150x$(identify -format '%h' "$scaled")" "$scaled"
    fi
    # One labelled tile per picture; montage of a single image keeps its size.
    montage -background '#202020' -fill '#e0e0e0' -pointsize 11 -label "$name $size" "$scaled" \
        -geometry +6+6 "$work/tile-$name.png"
    tiles+=("$work/tile-$name.png")
done <<<"$pictures"

# Rows of six tiles, top-aligned, stacked left-aligned.
rows=()
for ((i = 0; i < ${#tiles[@]}; i += 6)); do
    convert -background '#202020' -gravity north "${tiles[@]:i:6}" +append "$work/row-$i.png"
    rows+=("$work/row-$i.png")
done
convert -background '#202020' -gravity west "${rows[@]}" -append +repage -depth 8 "$out/pictures.png"
echo "$out/pictures.png"

# Spectrograms. sox reads .ogg only when built with Vorbis; otherwise the
# sound is decoded with ffmpeg first.
for sound in "$assets"/*.wav "$assets"/*.ogg; do
    [ -f "$sound" ] || continue
    base=$(basename "$sound")
    png=$out/${base%.*}.spectrogram.png
    if ! sox "$sound" -n spectrogram -t "$base" -o "$png" 2>/dev/null; then
        command -v ffmpeg >/dev/null || { echo "$0: cannot read $base" >&2; missing=1; continue; }
        ffmpeg -loglevel error -y -i "$sound" "$work/decoded.wav"
        sox "$work/decoded.wav" -n spectrogram -t "$base" -o "$png"
    fi
    echo "$png"
done
exit $missing
