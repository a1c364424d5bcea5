// Between the sound decoders: libvorbisfile reading from memory, and the
// limits every decoded sound is held to.
#pragma once
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/sound/resample.h"

// Longest sound accepted, in seconds: the show's music runs about three and a
// half minutes. Refusing longer sources before decoding them keeps a few
// hostile bytes from costing gigabytes.
constexpr int64_t MaxSourceSeconds = 480;

// Whether a source of `frames` at `rate` Hz is one the show could use.
inline bool UsableSource(int64_t rate, int64_t frames)
{
    return rate >= MinSourceRate && rate <= MaxSourceRate && frames <= rate * MaxSourceSeconds;
}

// libvorbisfile reads through these; the stream never goes past Size.
struct MemoryStream
{
    const uint8_t* Data;
    size_t Size;
    size_t Position;
};

inline size_t MemoryRead(void* ptr, size_t size, size_t count, void* source)
{
    auto* s = static_cast<MemoryStream*>(source);
    if (size == 0)
        return 0;
    size_t items = std::min(count, (s->Size - s->Position) / size);
    std::memcpy(ptr, s->Data + s->Position, items * size);
    s->Position += items * size;
    return items;
}

inline int MemorySeek(void* source, ogg_int64_t offset, int whence)
{
    auto* s = static_cast<MemoryStream*>(source);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return -1;
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(s->Position) : ogg_int64_t(s->Size);
    ogg_int64_t target = base + offset;
    if (target < 0 || target > ogg_int64_t(s->Size))
        return -1;
    s->Position = size_t(target);
    return 0;
}

inline long MemoryTell(void* source) { return long(static_cast<MemoryStream*>(source)->Position); }

// Opens file on stream (which must not move while the file is open).
inline bool OpenMemoryVorbis(MemoryStream& stream, OggVorbis_File& file)
{
    ov_callbacks callbacks { MemoryRead, MemorySeek, nullptr, MemoryTell };
    return ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) == 0;
}
