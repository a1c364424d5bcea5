// Fuzz target: the Ogg Vorbis loader. libvorbisfile decodes the same bytes a
// second time as the reference: an accepted sound must last what that decode
// promises after conversion, and at 44100 Hz its mixed output must be those
// samples; a stream the reference reads within the limits must be accepted;
// released, nothing stays held.
#include <vorbis/vorbisfile.h>

#include <cstring>

#include "tests/fuzz/fuzz_oracle.h"

namespace {

struct Reader
{
    const uint8_t* Data;
    size_t Size, At;
};

size_t ReadBytes(void* p, size_t size, size_t n, void* source)
{
    auto* r = static_cast<Reader*>(source);
    size_t items = size ? std::min(n, (r->Size - r->At) / size) : 0;
    std::memcpy(p, r->Data + r->At, items * size);
    r->At += items * size;
    return items;
}

int SeekBytes(void* source, ogg_int64_t offset, int whence)
{
    auto* r = static_cast<Reader*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(r->At) : ogg_int64_t(r->Size);
    if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) || base + offset < 0
        || base + offset > ogg_int64_t(r->Size))
        return -1;
    r->At = size_t(base + offset);
    return 0;
}

long TellBytes(void* source) { return long(static_cast<Reader*>(source)->At); }

// The whole stream as libvorbisfile gives it: holes skipped, any other error
// or a change of format between links fails it.
struct Reference
{
    bool Read = false;
    long Rate = 0;
    int Channels = 0;
    int64_t Claimed = 0; // ov_pcm_total
    std::vector<float> Left, Right;
};

Reference DecodeReference(const uint8_t* data, size_t size)
{
    Reference ref;
    Reader reader { data, size, 0 };
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, { ReadBytes, SeekBytes, nullptr, TellBytes }) != 0)
        return ref;
    const vorbis_info* info = ov_info(&file, -1);
    ref.Rate = info ? info->rate : 0;
    ref.Channels = info ? info->channels : 0;
    ref.Claimed = ov_pcm_total(&file, -1);
    // Past the limit nothing more needs reading: the loader refuses it anyway.
    const int64_t enough = int64_t(ref.Rate) * 480 + 1;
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
        ref.Left.insert(ref.Left.end(), pcm[0], pcm[0] + n);
        ref.Right.insert(ref.Right.end(), pcm[ref.Channels >= 2 ? 1 : 0], pcm[ref.Channels >= 2 ? 1 : 0] + n);
        if (int64_t(ref.Left.size()) >= enough) {
            ref.Read = true;
            break;
        }
    }
    ov_clear(&file);
    return ref;
}

bool WithinLimits(const Reference& ref)
{
    int64_t most = int64_t(ref.Rate) * 480;
    return ref.Channels >= 1 && ref.Rate >= 8000 && ref.Rate <= 192000 && ref.Claimed <= most
        && int64_t(ref.Left.size()) <= most;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bytes that begin as RIFF go to the WAVE reader, which has its own target.
    if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0)
        return 0;
    if (size == 0) {
        Require(SoundFromMemory(data, 0) == 0, "no bytes, no sound");
        return 0;
    }
    std::vector<uint8_t> bytes(data, data + size); // exactly size bytes, so an over-read shows
    SoundHandle s = SoundFromMemory(bytes.data(), bytes.size());
    Reference ref = DecodeReference(bytes.data(), bytes.size());
    bool expected = ref.Read && WithinLimits(ref);
    Require((s != 0) == expected,
        s ? "an accepted stream is one the reference reads within the limits"
          : "a stream the reference reads within the limits is accepted");
    if (s == 0) {
        Require(SoundsHeld() == 0, "a refused sound holds nothing");
        return 0;
    }
    int64_t frames = int64_t(ref.Left.size());
    Require(SoundLengthFrames(s) == PromisedFrames(frames, ref.Rate), "the promised length");
    if (ref.Rate == 44100) {
        std::vector<int16_t> out = MixWhole(s);
        for (int64_t i = 0; i < frames; i++)
            Require(out[size_t(2 * i)] == ReferenceSample(ref.Left[size_t(i)])
                    && out[size_t(2 * i + 1)] == ReferenceSample(ref.Right[size_t(i)]),
                "at 44100 Hz the output is the decoded stream");
    }
    ReleaseSound(s);
    Require(SoundsHeld() == 0, "release leaves nothing held");
    return 0;
}
