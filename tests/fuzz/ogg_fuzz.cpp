// Fuzz target: the Ogg Vorbis loader. libvorbisfile decodes the same bytes a
// second time as the reference: an accepted sound must last what that decode
// promises after conversion, and at 44100 Hz its mixed output must be those
// samples; a stream the reference reads within the limits must be accepted;
// a stream decoded while it plays must play the reference's samples and end
// where the stream really ends; released, nothing stays held.
#include <cstring>

#include "platform/sound/resample.h"
#include "tests/fuzz/fuzz_oracle.h"
#include "tests/vorbis_reference.h"

namespace {

using Reference = ReferenceVorbis;

// Past the limit nothing more needs reading: the loader refuses it anyway.
Reference DecodeReference(const uint8_t* data, size_t size) { return DecodeReferenceVorbis(data, size, true, 480); }

bool WithinLimits(const Reference& ref)
{
    int64_t most = int64_t(ref.Rate) * 480;
    return ref.Channels >= 1 && ref.Rate >= 8000 && ref.Rate <= 192000 && ref.Claimed <= most
        && int64_t(ref.Left.size()) <= most;
}

// What an accepted sound plays, whether decoded at load or while it plays:
// the frames the reference decodes (to the stream's claim at most: a stream
// decoded while it plays ends there) converted, then silence; and its length
// is then what it played.
void CheckPlayed(SoundHandle s, const Reference& ref)
{
    // At load the length is the whole decode's, or a streamed stream's claim.
    int64_t frames = int64_t(ref.Left.size());
    if (SoundLengthFrames(s) != PromisedFrames(frames, ref.Rate))
        frames = std::clamp<int64_t>(ref.Claimed, 0, frames);
    std::vector<float> left(ref.Left.begin(), ref.Left.begin() + frames);
    std::vector<float> right;
    if (ref.Channels >= 2)
        right.assign(ref.Right.begin(), ref.Right.begin() + frames);
    std::vector<int16_t> expected;
    Require(ConvertToOutput(left, right, ref.Rate, expected), "the reference converts");
    // Past the promised end a little, so the reader meets the stream's end.
    int64_t n = std::min<int64_t>(SoundLengthFrames(s), int64_t(expected.size() / 2) + 4096);
    Require(StartAudio(), "the headless audio device opens");
    std::vector<int16_t> out(size_t(2 * n));
    StartSound(s);
    MixAudio(out.data(), int(n));
    Require(std::equal(expected.begin(), expected.end(), out.begin()), "the output is the decoded stream, converted");
    Require(std::all_of(out.begin() + long(expected.size()), out.end(), [](int16_t v) { return v == 0; }),
        "the sound ends where its stream does");
    Require(SoundLengthFrames(s) == int64_t(expected.size() / 2), "the length is then the one played");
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
    Reference ref = DecodeReference(bytes.data(), bytes.size());
    bool expected = ref.Read && WithinLimits(ref);
    // Each input twice: as the show loads it (long streams decoded while they
    // play), and with every stream decoded while it plays, so the streamed
    // reader meets what inputs of a fuzzer's size can hold.
    for (int64_t threshold : { int64_t(1) << 20, int64_t(1) }) {
        SetStreamedFrames(threshold);
        SoundHandle s = SoundFromMemory(bytes.data(), bytes.size());
        if (s == 0) {
            Require(!expected, "a stream the reference reads within the limits is accepted");
            Require(SoundsHeld() == 0, "a refused sound holds nothing");
            continue;
        }
        // Only a stream decoded while it plays is accepted on its header's word.
        Require(
            expected || ref.Claimed >= threshold, "an accepted stream is one the reference reads within the limits");
        if (ref.Rate == 44100) {
            int64_t frames = int64_t(ref.Left.size());
            Require(SoundLengthFrames(s) == frames, "the promised length");
            std::vector<int16_t> out = MixWhole(s);
            for (int64_t i = 0; i < frames; i++)
                Require(out[size_t(2 * i)] == ReferenceSample(ref.Left[size_t(i)])
                        && out[size_t(2 * i + 1)] == ReferenceSample(ref.Right[size_t(i)]),
                    "at 44100 Hz the output is the decoded stream");
        } else {
            CheckPlayed(s, ref);
        }
        ReleaseSound(s);
        Require(SoundsHeld() == 0, "release leaves nothing held");
    }
    SetStreamedFrames(int64_t(1) << 20);
    return 0;
}
