// SoundFromMemory: a strict RIFF WAVE reader and, for anything else, Ogg
// Vorbis through libvorbisfile reading from memory. Both produce float
// channels that the resampler turns into 44100 Hz stereo.
#include <sys/mman.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/resample.h"
#include "platform/sound_store.h"

namespace {

// The decoded source: up to two channels of floats in -1..1.
struct Decoded
{
    std::vector<float> Left, Right; // Right empty for mono
    std::vector<float> LeftTail, RightTail; // the rest, when decoded in two halves
    int64_t Rate = 0;
};

uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }
bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// A long sound's channel fills tens of megabytes at start-up; in 4 KB pages
// every one is a fault, which cost as much as the decoding itself. Asking for
// 2 MB pages where the kernel offers them (transparent huge pages on madvise)
// makes them a few dozen. Only advice: nothing changes if it is refused.
void PreferLargePages(std::vector<float>& channel)
{
    constexpr uintptr_t Large = uintptr_t(2) << 20;
    auto begin = reinterpret_cast<uintptr_t>(channel.data());
    uintptr_t end = begin + channel.capacity() * sizeof(float);
    uintptr_t first = (begin + Large - 1) & ~(Large - 1), last = end & ~(Large - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Every offset is checked against the RIFF chunk's end, and that against the
// buffer, before any byte behind it is read. Sizes are held in 64 bits so no
// sum can wrap.
bool ReadWave(const uint8_t* data, size_t size, Decoded& out)
{
    if (size < 12 || !Tag(data, "RIFF") || !Tag(data + 8, "WAVE"))
        return false;
    uint64_t riffEnd = 8 + uint64_t(Le32(data + 4));
    if (riffEnd > size || riffEnd < 12 + 8)
        return false;
    const uint8_t* fmt = data + 12;
    uint64_t fmtSize = Le32(fmt + 4);
    if (!Tag(fmt, "fmt ") || fmtSize < 16 || 20 + fmtSize > riffEnd)
        return false;
    uint32_t format = Le16(fmt + 8), channels = Le16(fmt + 10), rate = Le32(fmt + 12);
    uint32_t byteRate = Le32(fmt + 16), blockAlign = Le16(fmt + 20), bits = Le16(fmt + 22);
    if (format != 1 || channels == 0 || rate == 0 || (bits != 8 && bits != 16))
        return false;
    if (blockAlign != channels * bits / 8 || uint64_t(byteRate) != uint64_t(rate) * blockAlign)
        return false;
    // "data" must come next, after the pad byte of an odd-sized chunk.
    uint64_t next = 20 + fmtSize + (fmtSize & 1);
    if (next + 8 > riffEnd || !Tag(data + next, "data"))
        return false;
    uint64_t dataSize = Le32(data + next + 4), start = next + 8;
    if (start + dataSize > riffEnd || dataSize % blockAlign != 0)
        return false;
    size_t frames = size_t(dataSize / blockAlign);
    const uint8_t* sample = data + start;
    out.Rate = rate;
    out.Left.reserve(frames);
    PreferLargePages(out.Left);
    out.Left.resize(frames);
    if (channels >= 2) {
        out.Right.reserve(frames);
        PreferLargePages(out.Right);
        out.Right.resize(frames);
    }
    // Only the first two channels are kept.
    for (size_t i = 0; i < frames; ++i, sample += blockAlign) {
        for (uint32_t c = 0; c < std::min(channels, 2u); ++c) {
            float v = bits == 8 ? float(int(sample[c]) - 128) / 128.0f
                                : float(int16_t(Le16(sample + 2 * c))) / 32768.0f;
            (c == 0 ? out.Left : out.Right)[i] = v;
        }
    }
    return true;
}

// libvorbisfile reads through these; the stream never goes past Size.
struct MemoryStream
{
    const uint8_t* Data;
    size_t Size;
    size_t Position;
};

size_t StreamRead(void* ptr, size_t size, size_t count, void* source)
{
    auto* s = static_cast<MemoryStream*>(source);
    if (size == 0)
        return 0;
    size_t items = std::min(count, (s->Size - s->Position) / size);
    std::memcpy(ptr, s->Data + s->Position, items * size);
    s->Position += items * size;
    return items;
}

int StreamSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* s = static_cast<MemoryStream*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(s->Position) : ogg_int64_t(s->Size);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return -1;
    ogg_int64_t target = base + offset;
    if (target < 0 || target > ogg_int64_t(s->Size))
        return -1;
    s->Position = size_t(target);
    return 0;
}

long StreamTell(void* source) { return long(static_cast<MemoryStream*>(source)->Position); }

bool DecodeVorbisFile(OggVorbis_File& file, Decoded& out)
{
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->rate < 1)
        return false;
    const int channels = info->channels;
    const long rate = info->rate;
    out.Rate = rate;
    // The length the stream claims is only a hint: a lying one is capped.
    ogg_int64_t total = ov_pcm_total(&file, -1);
    size_t hint = total > 0 ? size_t(std::min<ogg_int64_t>(total, ogg_int64_t(1) << 24)) : 0;
    // Slack for the resampler's padding, so it can pad without moving the channel.
    out.Left.reserve(hint + 8192);
    if (channels >= 2)
        out.Right.reserve(hint + 8192);
    PreferLargePages(out.Left);
    PreferLargePages(out.Right);
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        long n = ov_read_float(&file, &pcm, 4096, &link);
        if (n == 0)
            return true;
        if (n == OV_HOLE)
            continue; // a gap in the data; decoding goes on after it
        if (n < 0)
            return false;
        const vorbis_info* now = ov_info(&file, link);
        if (!now || now->channels != channels || now->rate != rate)
            return false; // chained streams that change format are not supported
        out.Left.insert(out.Left.end(), pcm[0], pcm[0] + n);
        if (channels >= 2)
            out.Right.insert(out.Right.end(), pcm[1], pcm[1] + n);
    }
}

// ---- long streams in two halves ---------------------------------------------------
// The music is most of start-up, and decoding it is the floor. Its second half
// decodes on a second thread from a seek: libvorbisfile seeks sample-exactly
// and primes the overlap from the packet before, so the halves join into the
// very samples one pass gives. Each half stays in storage of its own, first
// touched by the thread that fills it, so neither thread waits on the other's
// page faults and nothing is zeroed or copied twice.

constexpr ogg_int64_t SplitFrames = ogg_int64_t(1) << 20; // shorter streams decode in one pass

enum class Run { Ended, Full, Failed };

// Appends to left (and right) until the stream ends or left holds `limit`
// frames; Full when it stopped at the limit with more to come.
Run DecodeInto(OggVorbis_File& file, int channels, long rate, std::vector<float>& left, std::vector<float>& right,
               ogg_int64_t limit)
{
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        long want = long(std::min<ogg_int64_t>(4096, limit - ogg_int64_t(left.size())));
        long n = ov_read_float(&file, &pcm, want > 0 ? int(want) : 1, &link);
        if (n == 0)
            return Run::Ended;
        if (want <= 0)
            return n > 0 ? Run::Full : Run::Failed;
        if (n == OV_HOLE)
            continue;
        if (n < 0)
            return Run::Failed;
        const vorbis_info* now = ov_info(&file, link);
        if (!now || now->channels != channels || now->rate != rate)
            return Run::Failed;
        left.insert(left.end(), pcm[0], pcm[0] + n);
        if (channels >= 2)
            right.insert(right.end(), pcm[1], pcm[1] + n);
    }
}

// Room for `frames` in each channel, in large pages, untouched as yet.
void Reserve(Decoded& d, int channels, ogg_int64_t frames)
{
    d.Left.reserve(size_t(frames));
    PreferLargePages(d.Left);
    if (channels >= 2) {
        d.Right.reserve(size_t(frames));
        PreferLargePages(d.Right);
    }
}

// The second half: its own file over the same bytes, seeked to its start.
Run DecodeSecondHalf(const uint8_t* data, size_t size, int channels, long rate, ogg_int64_t from,
                     ogg_int64_t frames, Decoded& tail)
{
    MemoryStream stream{data, size, 0};
    ov_callbacks callbacks{StreamRead, StreamSeek, nullptr, StreamTell};
    OggVorbis_File file;
    if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) != 0)
        return Run::Failed;
    Run result = Run::Failed;
    if (ov_pcm_seek(&file, from) == 0) {
        Reserve(tail, channels, frames);
        // One frame over, so a stream longer than it says shows as Full.
        result = DecodeInto(file, channels, rate, tail.Left, tail.Right, frames + 1);
    }
    ov_clear(&file);
    return result;
}

// False with `fallBack` set when the halves cannot be trusted to join (a
// stream whose length lies, a failed seek): then one pass decides.
bool DecodeInHalves(const uint8_t* data, size_t size, OggVorbis_File& file, Decoded& out, bool& fallBack)
{
    const vorbis_info* info = ov_info(&file, -1);
    ogg_int64_t total = ov_pcm_total(&file, -1);
    fallBack = true;
    if (!info || info->channels < 1 || info->rate < 1 || !ov_seekable(&file) || total < SplitFrames ||
        total > (ogg_int64_t(1) << 24))
        return false;
    const int channels = info->channels;
    const long rate = info->rate;
    const ogg_int64_t half = total / 2;
    out.Rate = rate;
    Decoded tail;
    Run second = Run::Failed;
    std::thread beside([&] { second = DecodeSecondHalf(data, size, channels, rate, half, total - half, tail); });
    Reserve(out, channels, half);
    Run first = DecodeInto(file, channels, rate, out.Left, out.Right, half);
    beside.join();
    if (first == Run::Failed) {
        fallBack = false;
        return false;
    }
    if (first != Run::Full || second != Run::Ended)
        return false;
    out.LeftTail = std::move(tail.Left);
    out.RightTail = std::move(tail.Right);
    fallBack = false;
    return true;
}

bool ReadVorbis(const uint8_t* data, size_t size, Decoded& out)
{
    MemoryStream stream{data, size, 0};
    ov_callbacks callbacks{StreamRead, StreamSeek, nullptr, StreamTell};
    OggVorbis_File file;
    if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) != 0)
        return false;
    bool fallBack = false;
    bool ok = DecodeInHalves(data, size, file, out, fallBack);
    if (fallBack && ov_raw_seek(&file, 0) == 0) {
        out = Decoded{};
        ok = DecodeVorbisFile(file, out);
    }
    ov_clear(&file);
    return ok;
}

// One channel each for the conversion at load, should the halves' stream
// need it.
void JoinHalves(Decoded& d)
{
    d.Left.insert(d.Left.end(), d.LeftTail.begin(), d.LeftTail.end());
    d.Right.insert(d.Right.end(), d.RightTail.begin(), d.RightTail.end());
    std::vector<float>().swap(d.LeftTail);
    std::vector<float>().swap(d.RightTail);
}

} // namespace

SoundHandle SoundFromMemory(const uint8_t* data, size_t size)
{
    if (!data || size == 0)
        return 0;
    Decoded decoded;
    // Bytes that begin as a RIFF file are judged as WAVE only.
    bool ok = (size >= 4 && std::memcmp(data, "RIFF", 4) == 0) ? ReadWave(data, size, decoded)
                                                                : ReadVorbis(data, size, decoded);
    if (!ok)
        return 0;
    // Whole-number up-sampling (the music) is converted as it plays.
    if (auto source =
            MakeResampleSource(decoded.Left, decoded.Right, decoded.Rate, &decoded.LeftTail, &decoded.RightTail))
        return AddStreamedSound(std::move(source));
    JoinHalves(decoded);
    std::vector<int16_t> samples;
    if (!ConvertToOutput(decoded.Left, decoded.Right, decoded.Rate, samples))
        return 0;
    return AddSound(std::move(samples));
}
