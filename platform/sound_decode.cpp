// SoundFromMemory: a strict RIFF WAVE reader and, for anything else, Ogg
// Vorbis through libvorbisfile reading from memory. Both produce float
// channels that the resampler turns into 44100 Hz stereo.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "platform/resample.h"
#include "platform/sound_store.h"

namespace {

// The decoded source: up to two channels of floats in -1..1.
struct Decoded
{
    std::vector<float> Left, Right; // Right empty for mono
    int64_t Rate = 0;
};

uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }
bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Longest sound accepted, in seconds: the show's music runs about three and a
// half minutes. Refusing longer sources before decoding them keeps a few
// hostile bytes from costing gigabytes.
constexpr int64_t MaxSourceSeconds = 480;
// A stream's claimed length reserves at most this many frames per byte of
// it; a lying claim then costs little, a real one still reserves enough.
constexpr int64_t MaxReserveFramesPerByte = 16;

// Whether a source of `frames` at `rate` Hz is one the show could use.
bool UsableSource(int64_t rate, int64_t frames)
{
    return rate >= MinSourceRate && rate <= MaxSourceRate && frames <= rate * MaxSourceSeconds;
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
    if (!UsableSource(rate, int64_t(frames)))
        return false;
    const uint8_t* sample = data + start;
    out.Rate = rate;
    out.Left.resize(frames);
    if (channels >= 2)
        out.Right.resize(frames);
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

bool DecodeVorbisFile(OggVorbis_File& file, size_t size, Decoded& out)
{
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1)
        return false;
    const int channels = info->channels;
    const long rate = info->rate;
    out.Rate = rate;
    // A stream that claims to be too long is refused before decoding; the
    // claim is only a hint for reserving, capped by the stream's size.
    ogg_int64_t total = ov_pcm_total(&file, -1);
    if (!UsableSource(rate, std::max<int64_t>(total, 0)))
        return false;
    int64_t most = rate * MaxSourceSeconds;
    size_t hint = total > 0 ? size_t(std::min<int64_t>(total, int64_t(size) * MaxReserveFramesPerByte)) : 0;
    // Slack for the resampler's padding, so it can pad without moving the channel.
    out.Left.reserve(hint + 8192);
    if (channels >= 2)
        out.Right.reserve(hint + 8192);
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
        if (int64_t(out.Left.size()) + n > most)
            return false; // longer than it claimed, and too long
        out.Left.insert(out.Left.end(), pcm[0], pcm[0] + n);
        if (channels >= 2)
            out.Right.insert(out.Right.end(), pcm[1], pcm[1] + n);
    }
}

bool ReadVorbis(const uint8_t* data, size_t size, Decoded& out)
{
    MemoryStream stream{data, size, 0};
    ov_callbacks callbacks{StreamRead, StreamSeek, nullptr, StreamTell};
    OggVorbis_File file;
    if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) != 0)
        return false;
    bool ok = DecodeVorbisFile(file, size, out);
    ov_clear(&file);
    return ok;
}

// ---- decoding while it plays ------------------------------------------------------
// The music is most of start-up: decoding all of it at load is the whole
// floor, and its samples fill tens of megabytes. A long stream that the mixer
// can convert while it plays is instead decoded while it plays, a packet
// ahead of the mixer. libvorbisfile seeks sample-exactly and primes the
// overlap from the packet before, so after a skip the samples are the very
// ones one pass from the start gives.

constexpr ogg_int64_t StreamFrames = ogg_int64_t(1) << 20; // shorter sounds decode at load
constexpr size_t KeptFrames = 32768; // decoded frames held: a window and a packet, with room

struct VorbisReader
{
    MemoryStream Stream;            // the embedded bytes; must not move while File is open
    OggVorbis_File File;
    int Channels = 0;
    ogg_int64_t Total = 0;          // frames the stream holds
    ogg_int64_t Held = 0;           // source frame of Left[0] and Right[0]
    std::vector<float> Left, Right; // decoded frames from Held on; capacity fixed at open
};

void CloseReader(VorbisReader* r)
{
    ov_clear(&r->File);
    delete r;
}

// Decodes on until frame `end` is held or the stream ends; false on an error.
bool DecodeUpTo(VorbisReader& r, ogg_int64_t end)
{
    while (r.Held + ogg_int64_t(r.Left.size()) < end) {
        float** pcm = nullptr;
        int link = 0;
        long want = long(std::min<size_t>(4096, KeptFrames - r.Left.size()));
        long n = ov_read_float(&r.File, &pcm, int(want), &link);
        if (n == OV_HOLE)
            continue;
        if (n <= 0)
            return false;
        r.Left.insert(r.Left.end(), pcm[0], pcm[0] + n);
        if (r.Channels >= 2)
            r.Right.insert(r.Right.end(), pcm[1], pcm[1] + n);
    }
    return true;
}

// Source frames first .. first + count - 1 into left (and right); zeros
// outside the stream. Runs on the audio thread: the buffers never grow.
void ReadFrames(void* context, int64_t first, int64_t count, float* left, float* right)
{
    auto& r = *static_cast<VorbisReader*>(context);
    std::fill(left, left + count, 0.0f);
    if (right)
        std::fill(right, right + count, 0.0f);
    ogg_int64_t from = std::max<ogg_int64_t>(first, 0), to = std::min<ogg_int64_t>(first + count, r.Total);
    if (to <= from)
        return;
    ogg_int64_t heldEnd = r.Held + ogg_int64_t(r.Left.size());
    if (from < r.Held || from > heldEnd + 4096 || to - from > ogg_int64_t(KeptFrames) / 2) {
        // A skip: start decoding again at the first frame wanted.
        if (ov_pcm_seek(&r.File, from) != 0)
            return;
        r.Held = from;
        r.Left.clear();
        r.Right.clear();
    } else if (from - r.Held > ogg_int64_t(KeptFrames) / 2) {
        // Let go of what is behind, so the next packet fits.
        size_t drop = size_t(from - r.Held);
        r.Left.erase(r.Left.begin(), r.Left.begin() + long(drop));
        if (r.Channels >= 2)
            r.Right.erase(r.Right.begin(), r.Right.begin() + long(drop));
        r.Held = from;
    }
    DecodeUpTo(r, to);
    ogg_int64_t end = std::min<ogg_int64_t>(to, r.Held + ogg_int64_t(r.Left.size()));
    for (ogg_int64_t k = from; k < end; ++k) {
        left[k - first] = r.Left[size_t(k - r.Held)];
        if (right)
            right[k - first] = r.Channels >= 2 ? r.Right[size_t(k - r.Held)] : r.Left[size_t(k - r.Held)];
    }
}

// A long, seekable, single-format stream the mixer converts while it plays,
// or null: then it is decoded whole at load as any other.
std::shared_ptr<const ResampleSource> OpenStreamed(const uint8_t* data, size_t size)
{
    auto* r = new VorbisReader{};
    r->Stream = {data, size, 0};
    ov_callbacks callbacks{StreamRead, StreamSeek, nullptr, StreamTell};
    if (ov_open_callbacks(&r->Stream, &r->File, nullptr, 0, callbacks) != 0) {
        delete r;
        return nullptr;
    }
    std::shared_ptr<VorbisReader> reader(r, CloseReader);
    const vorbis_info* info = ov_info(&r->File, -1);
    r->Total = ov_pcm_total(&r->File, -1);
    if (!info || info->channels < 1 || !ov_seekable(&r->File) || ov_streams(&r->File) != 1 ||
        r->Total < StreamFrames || !UsableSource(info->rate, r->Total))
        return nullptr;
    r->Channels = info->channels;
    r->Left.reserve(KeptFrames);
    if (r->Channels >= 2)
        r->Right.reserve(KeptFrames);
    return MakeStreamedSource(info->rate, r->Total, r->Channels < 2, ReadFrames, reader);
}

} // namespace

SoundHandle SoundFromMemory(const uint8_t* data, size_t size)
{
    if (!data || size == 0)
        return 0;
    Decoded decoded;
    bool wave = size >= 4 && std::memcmp(data, "RIFF", 4) == 0;
    if (!wave) {
        if (auto source = OpenStreamed(data, size))
            return AddStreamedSound(std::move(source));
    }
    // Bytes that begin as a RIFF file are judged as WAVE only.
    bool ok = wave ? ReadWave(data, size, decoded) : ReadVorbis(data, size, decoded);
    if (!ok)
        return 0;
    // Whole-number up-sampling is converted as it plays.
    if (auto source = MakeResampleSource(decoded.Left, decoded.Right, decoded.Rate))
        return AddStreamedSound(std::move(source));
    std::vector<int16_t> samples;
    if (!ConvertToOutput(decoded.Left, decoded.Right, decoded.Rate, samples))
        return 0;
    return AddSound(std::move(samples));
}
