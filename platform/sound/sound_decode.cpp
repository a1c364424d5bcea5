// SoundFromMemory: a strict RIFF WAVE reader and, for anything else, Ogg
// Vorbis through libvorbisfile reading from memory. Both produce float
// channels that the resampler turns into 44100 Hz stereo; a long Vorbis
// stream is decoded while it plays instead (vorbis_stream.cpp).
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "platform/sound/resample.h"
#include "platform/sound/mixer.h"
#include "platform/sound/vorbis_memory.h"
#include "platform/sound/vorbis_stream.h"

// Vorbis streams claiming at least this many source frames are decoded while
// they play: the music is most of start-up, and its samples would fill tens
// of megabytes.
static int64_t StreamedMinFrames = int64_t(1) << 20;

void SetStreamedFrames(int64_t frames) { StreamedMinFrames = std::max<int64_t>(frames, 1); }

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

// A stream's claimed length reserves at most this many frames per byte of
// it; a lying claim then costs little, a real one still reserves enough.
constexpr int64_t MaxReserveFramesPerByte = 16;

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
            float v
                = bits == 8 ? float(int(sample[c]) - 128) / 128.0f : float(int16_t(Le16(sample + 2 * c))) / 32768.0f;
            (c == 0 ? out.Left : out.Right)[i] = v;
        }
    }
    return true;
}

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
    MemoryStream stream { data, size, 0 };
    OggVorbis_File file;
    if (!OpenMemoryVorbis(stream, file))
        return false;
    bool ok = DecodeVorbisFile(file, size, out);
    ov_clear(&file);
    return ok;
}

} // namespace

SoundHandle SoundFromMemory(const uint8_t* data, size_t size)
{
    if (!data || size == 0)
        return 0;
    Decoded decoded;
    bool wave = size >= 4 && std::memcmp(data, "RIFF", 4) == 0;
    if (!wave) {
        if (auto source = OpenStreamedVorbis(data, size, StreamedMinFrames))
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
