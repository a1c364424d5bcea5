// Sample-rate conversion of decoded sounds to the output rate: the decoder
// converts whole sounds with it, and the mixer pulls streamed sounds through
// it while they play.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// Source rates the decoders accept (Hz). Telephone sound to studio masters covers every
// real file; beyond 192 kHz the filter alone takes a long while to build.
constexpr int64_t MinSourceRate = 8000;
constexpr int64_t MaxSourceRate = 192000;

// Converts one sound to interleaved stereo 16-bit at 44100 Hz. left and right
// hold the source channels as floats in -1..1 at `rate` Hz; an empty right
// means mono (copied to both sides). The result lasts as long as the source,
// rounded up to a whole output frame: no tail is lost. False (and out left
// empty) for a rate outside 1..MaxSourceRate. The channels are used up:
// padded in place and freed as soon as they are converted.
bool ConvertToOutput(std::vector<float>& left, std::vector<float>& right, int64_t rate, std::vector<int16_t>& out);

// A sound kept at its source rate and converted while it plays, so a long
// one (the music) costs no conversion at load. Only for whole-number
// up-sampling (22050 -> 44100); nullptr otherwise, and then ConvertToOutput
// serves.
struct ResampleSource;

// How a source is read. Fetch reads source frames first .. first + count - 1
// (first may be negative, the run may pass the end: zeros there) into left
// and, unless null, right; it is called on the mixing thread, one call at a
// time per source, and must neither allocate nor wait on the decoder when
// that thread is the output's own. Length, if given, tells the source frames
// known to exist now (a streamed sound learns its real end as it decodes).
// Prepare, if given, is called on the show's thread when reading will go on
// at `first` (a start or a skip), so decoding can start before the mixer
// asks; decodeAhead says the mixer runs on a thread of the output's. It
// answers false when the system gives no thread to decode on.
struct SourceCalls
{
    void (*Fetch)(void* context, int64_t first, int64_t count, float* left, float* right) = nullptr;
    int64_t (*Length)(void* context) = nullptr;
    bool (*Prepare)(void* context, int64_t first, bool decodeAhead) = nullptr;
};
std::shared_ptr<const ResampleSource> MakeStreamedSource(
    int64_t rate, int64_t sourceFrames, bool mono, SourceCalls calls, std::shared_ptr<void> context);
// A sound decoded whole: takes the channels when it succeeds.
std::shared_ptr<const ResampleSource> MakeResampleSource(
    std::vector<float>& left, std::vector<float>& right, int64_t rate);
// Output frames the source has as now known: at most what it claimed at
// creation, fewer once a streamed source meets its real end.
int64_t ResampledFrames(const ResampleSource& source);
// Output frames first .. first + count - 1, interleaved stereo, exactly the
// samples ConvertToOutput writes there. No allocation: the audio thread calls it.
void ResampleRange(const ResampleSource& source, int64_t first, int64_t count, int16_t* out);
// The show's thread says output frames from `first` on are wanted next;
// false when the source's decoder could not start.
bool PrepareRange(const ResampleSource& source, int64_t first, bool decodeAhead);
