// The reference Vorbis decode for the tests, the fuzz target and the
// benchmarks: one pass of libvorbisfile over bytes in memory, as the
// library gives it (holes skipped; any other error, or a change of format
// between links, ends it). What the loader's sounds are checked against.
#pragma once
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

struct ReferenceVorbis
{
    bool Opened = false; // libvorbisfile took the stream
    bool Read = false;   // decoded to its end (or to `most` frames) without an error
    long Rate = 0;
    int Channels = 0;
    int64_t Claimed = 0;            // ov_pcm_total: the length the stream claims
    int64_t Frames = 0;             // frames decoded
    std::vector<float> Left, Right; // when kept; Right repeats Left for mono
};

// Decodes data; keeps the samples unless keep is false. With mostSeconds
// set, stops once the stream is longer than that (Read is then true: a
// loader refuses it whatever follows).
inline ReferenceVorbis DecodeReferenceVorbis(
    const uint8_t* data, size_t size, bool keep = true, int64_t mostSeconds = -1)
{
    struct Reader
    {
        const uint8_t* Data;
        size_t Size, At;
    } reader { data, size, 0 };
    ov_callbacks callbacks { [](void* p, size_t item, size_t n, void* source) -> size_t {
                                auto* r = static_cast<Reader*>(source);
                                size_t items = item ? std::min(n, (r->Size - r->At) / item) : 0;
                                std::memcpy(p, r->Data + r->At, items * item);
                                r->At += items * item;
                                return items;
                            },
        [](void* source, ogg_int64_t offset, int whence) -> int {
            auto* r = static_cast<Reader*>(source);
            ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(r->At) : ogg_int64_t(r->Size);
            if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) || base + offset < 0
                || base + offset > ogg_int64_t(r->Size))
                return -1;
            r->At = size_t(base + offset);
            return 0;
        },
        nullptr, [](void* source) -> long { return long(static_cast<Reader*>(source)->At); } };
    ReferenceVorbis ref;
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return ref;
    ref.Opened = true;
    const vorbis_info* info = ov_info(&file, -1);
    ref.Rate = info ? info->rate : 0;
    ref.Channels = info ? info->channels : 0;
    ref.Claimed = ov_pcm_total(&file, -1);
    const int64_t most = mostSeconds < 0 ? INT64_MAX : int64_t(ref.Rate) * mostSeconds + 1;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        long n = ov_read_float(&file, &pcm, 4096, &link);
        if (n == OV_HOLE)
            continue;
        if (n <= 0) {
            ref.Read = n == 0;
            break;
        }
        const vorbis_info* now = ov_info(&file, link);
        if (!now || now->rate != ref.Rate || now->channels != ref.Channels)
            break;
        ref.Frames += n;
        if (keep) {
            ref.Left.insert(ref.Left.end(), pcm[0], pcm[0] + n);
            const float* right = pcm[ref.Channels >= 2 ? 1 : 0];
            ref.Right.insert(ref.Right.end(), right, right + n);
        }
        if (ref.Frames >= most) {
            ref.Read = true;
            break;
        }
    }
    ov_clear(&file);
    return ref;
}
