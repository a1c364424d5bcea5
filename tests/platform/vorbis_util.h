// Counts an Ogg Vorbis file's sample frames straight through libvorbisfile,
// as the sound tests' reference for lengths after conversion.
#pragma once
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "shell/assets.h"

// Frames of f and its rate; -1 when libvorbisfile cannot open it.
inline int64_t VorbisFrames(const EmbeddedFile& f, long& rate)
{
    struct Reader
    {
        const EmbeddedFile* File;
        size_t At;
    } reader { &f, 0 };
    ov_callbacks callbacks { [](void* p, size_t size, size_t n, void* src) -> size_t {
                                auto* r = static_cast<Reader*>(src);
                                size_t items = std::min(n, (r->File->Size - r->At) / size);
                                std::memcpy(p, r->File->Data + r->At, items * size);
                                r->At += items * size;
                                return items;
                            },
        nullptr, nullptr, nullptr };
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0)
        return -1;
    rate = ov_info(&vf, -1)->rate;
    int64_t frames = 0;
    float** pcm;
    int link;
    long n;
    while ((n = ov_read_float(&vf, &pcm, 4096, &link)) != 0)
        frames += n > 0 ? n : 0;
    ov_clear(&vf);
    return frames;
}
