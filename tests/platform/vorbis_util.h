// Counts an Ogg Vorbis file's sample frames with the reference decode, as
// the sound tests' reference for lengths after conversion.
#pragma once
#include "shell/assets.h"
#include "tests/vorbis_reference.h"

// Frames of f and its rate; -1 when libvorbisfile cannot open it.
inline int64_t VorbisFrames(const EmbeddedFile& f, long& rate)
{
    ReferenceVorbis ref = DecodeReferenceVorbis(f.Data, f.Size, false);
    if (!ref.Opened)
        return -1;
    rate = ref.Rate;
    return ref.Frames;
}
