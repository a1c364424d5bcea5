# Sourced by the desktop tests: the picture the software path's scaler makes
# at a given screen size, taken from the capture's video (its frames go
# through the same scaler), to compare screenshots with.
# usage: video_frame BUILD WORK WIDTHxHEIGHT   writes WORK/video-WIDTHxHEIGHT.png,
# the capture's first video frame (the disk intro) as ffmpeg would get it;
# a stand-in ffmpeg keeps what it is fed.
video_frame() {
  local build=$1 work=$2 size=$3 w=${3%x*} h=${3#*x}
  mkdir -p "$work/fake"
  printf '#!/bin/sh\ncase "$*" in *pipe:0*) exec cat > "%s" ;; esac\nexit 0\n' "$work/video.rgb" > "$work/fake/ffmpeg"
  chmod +x "$work/fake/ffmpeg"
  PATH="$work/fake:$PATH" "$build/quillmoor-capture" --keys escape@1000 --video-size "$size" --video "$work/video.mp4" \
    </dev/null >/dev/null 2>&1 || return 1
  head -c $(( w * h * 3 )) "$work/video.rgb" | convert -size "$size" -depth 8 rgb:- "$work/video-$size.png"
}
