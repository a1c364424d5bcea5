// A long Vorbis stream decoded while it plays. The decoder fills a fixed ring
// of source frames ahead of where the mixer reads; the mixer only copies out
// of it. Where the output mixes on a thread of its own (the desktop), a
// worker thread decodes, seeks included, and the mixer's thread never waits:
// what is not decoded yet plays as silence. Where the mixer runs on the
// show's own thread (the capture, the browser), that thread decodes what it
// is about to read before reading it, so the output depends on nothing but
// the show. libvorbisfile seeks sample-exactly and primes the overlap from
// the packet before, so after a skip the samples are the very ones one pass
// from the start gives.
#include "platform/sound/vorbis_stream.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/os.h"
#include "platform/sound/vorbis_memory.h"

namespace {

constexpr int64_t RingFrames = 65536; // decoded source frames held: 3 s at 22050 Hz
constexpr int64_t KeptBehind = 1024;  // frames kept behind the reading point: a row of taps, with room
constexpr int DecodeStep = 4096;      // frames decoded per step at most
constexpr int WorkerStack = 1 << 20;  // libvorbis keeps its per-block scratch on the stack: a few tens of KB

struct VorbisReader
{
    MemoryStream Stream; // the caller's bytes; must not move while File is open
    OggVorbis_File File;
    int Channels = 0;
    std::atomic<int64_t> End { 0 }; // frames the sound has: the claim, until decoding finds the real end
    std::thread::id Owner;          // the show's thread, which opened it

    std::mutex Lock;                // guards what follows; never held while decoding
    std::vector<float> Left, Right; // the ring: frame f at f % RingFrames
    int64_t Held = 0, HeldEnd = 0;  // frames Held .. HeldEnd - 1 are in the ring
    int64_t Want = 0;               // the first frame the mixer reads next
    bool SeekFailed = false;        // the decoder could not reach Want: silence until Want jumps

    // The decoder's own: touched by one thread at a time (the worker, or the
    // show's thread when no worker runs).
    int64_t DecodeAt = 0; // the frame ov_read_float gives next

    OsThread* Worker = nullptr; // the decoding thread, once started; the owner's alone
    std::condition_variable Wake;
    std::atomic<bool> Stop { false };
};

// A read at `want` that the ring's frames cannot continue into: a skip.
bool IsJump(const VorbisReader& r, int64_t want) { return want < r.Held || want > r.HeldEnd + DecodeStep; }

// Another step can be decoded after heldEnd: the stream goes on, no seek
// failed, and the ring has room for a step beyond what reading at `want`
// still needs.
bool CanDecodeOn(int64_t want, int64_t heldEnd, bool seekFailed, int64_t end)
{
    return !seekFailed && heldEnd < end && heldEnd - (want - KeptBehind) <= RingFrames - DecodeStep;
}

// With r.Lock held: DecodeOneStep has something to do (a seek, or a step to
// decode). The worker sleeps until it has, and whoever moves the reading
// point wakes it when it has.
bool Pending(const VorbisReader& r)
{
    return IsJump(r, r.Want) || CanDecodeOn(r.Want, r.HeldEnd, r.SeekFailed, r.End.load());
}

// One step of the decoder: seeks when the mixer jumped, else decodes up to
// DecodeStep frames on from the ring's end while there is room. False when
// there was nothing to do (far enough ahead, at the end, or a failed seek).
bool DecodeOneStep(VorbisReader& r)
{
    int64_t want, heldEnd;
    bool jump, failed;
    {
        std::lock_guard<std::mutex> hold(r.Lock);
        want = r.Want;
        heldEnd = r.HeldEnd;
        jump = IsJump(r, want);
        failed = r.SeekFailed;
    }
    int64_t end = r.End.load();
    if (jump) {
        bool ok = want < end && ov_pcm_seek(&r.File, want) == 0;
        std::lock_guard<std::mutex> hold(r.Lock);
        r.Held = r.HeldEnd = r.DecodeAt = want;
        r.SeekFailed = !ok && want < end;
        return ok;
    }
    if (!CanDecodeOn(want, heldEnd, failed, end))
        return false;
    float** pcm = nullptr;
    int link = 0;
    long n = ov_read_float(&r.File, &pcm, DecodeStep, &link);
    if (n == OV_HOLE)
        return true; // a gap in the data; decoding goes on after it
    if (n <= 0) {
        // The stream ends (or breaks) here, before what it claimed: so does the sound.
        r.End = r.DecodeAt;
        return false;
    }
    n = long(std::min<int64_t>(n, end - r.DecodeAt));
    {
        // Frames that the new ones overwrite leave the ring first.
        std::lock_guard<std::mutex> hold(r.Lock);
        if (IsJump(r, r.Want))
            return true; // the mixer moved on meanwhile: these frames are not wanted
        r.Held = std::max(r.Held, r.DecodeAt + n - RingFrames);
    }
    for (long i = 0; i < n; ++i) {
        size_t slot = size_t((r.DecodeAt + i) % RingFrames);
        r.Left[slot] = pcm[0][i];
        if (r.Channels >= 2)
            r.Right[slot] = pcm[1][i];
    }
    r.DecodeAt += n;
    std::lock_guard<std::mutex> hold(r.Lock);
    r.HeldEnd = r.DecodeAt;
    return true;
}

void DecodeAhead(void* reader)
{
    auto* r = static_cast<VorbisReader*>(reader);
    while (!r->Stop) {
        if (DecodeOneStep(*r))
            continue;
        std::unique_lock<std::mutex> hold(r->Lock);
        r->Wake.wait(hold, [r] { return r->Stop || Pending(*r); });
    }
}

// Source frames first .. first + count - 1 into left (and right); zeros
// outside the stream and where decoding has not arrived.
void ReadFrames(void* context, int64_t first, int64_t count, float* left, float* right)
{
    auto& r = *static_cast<VorbisReader*>(context);
    std::fill(left, left + count, 0.0f);
    if (right)
        std::fill(right, right + count, 0.0f);
    int64_t from = std::max<int64_t>(first, 0), to = std::min<int64_t>(first + count, r.End.load());
    if (to <= from)
        return;
    // The owner's thread checks first: the worker handle is the owner's alone.
    if (std::this_thread::get_id() == r.Owner && !r.Worker) {
        {
            std::lock_guard<std::mutex> hold(r.Lock);
            r.Want = from;
        }
        while ((from < r.Held || r.HeldEnd < std::min<int64_t>(to, r.End.load())) && DecodeOneStep(r)) { }
    }
    bool wake;
    {
        std::lock_guard<std::mutex> hold(r.Lock);
        r.Want = from;
        to = std::min(to, r.HeldEnd);
        for (int64_t k = std::max(from, r.Held); k < to; ++k) {
            size_t slot = size_t(k % RingFrames);
            left[k - first] = r.Left[slot];
            if (right)
                right[k - first] = r.Channels >= 2 ? r.Right[slot] : r.Left[slot];
        }
        wake = Pending(r);
    }
    if (wake) // never waits: at worst a system call to wake the worker
        r.Wake.notify_one();
}

int64_t KnownFrames(void* context) { return static_cast<VorbisReader*>(context)->End.load(); }

// The show's thread: reading goes on at `first`. With an output of its own
// thread, the worker starts here (once) and is told at once; false when the
// system gives no thread for it.
bool PrepareFrames(void* context, int64_t first, bool decodeAhead)
{
    auto& r = *static_cast<VorbisReader*>(context);
    {
        std::lock_guard<std::mutex> hold(r.Lock);
        r.Want = first;
    }
    if (decodeAhead && !r.Worker && !(r.Worker = OsStartThread(DecodeAhead, &r, WorkerStack)))
        return false;
    r.Wake.notify_one();
    return true;
}

void CloseReader(VorbisReader* r)
{
    if (r->Worker) {
        {
            std::lock_guard<std::mutex> hold(r->Lock); // so the worker cannot miss it between test and wait
            r->Stop = true;
        }
        r->Wake.notify_one();
        OsJoinThread(r->Worker);
    }
    ov_clear(&r->File);
    delete r;
}

} // namespace

std::shared_ptr<const ResampleSource> OpenStreamedVorbis(const uint8_t* data, size_t size, int64_t minFrames)
{
    auto* r = new VorbisReader {};
    r->Stream = { data, size, 0 };
    if (!OpenMemoryVorbis(r->Stream, r->File)) {
        delete r;
        return nullptr;
    }
    std::shared_ptr<VorbisReader> reader(r, CloseReader);
    const vorbis_info* info = ov_info(&r->File, -1);
    int64_t claimed = ov_pcm_total(&r->File, -1);
    if (!info || info->channels < 1 || !ov_seekable(&r->File) || ov_streams(&r->File) != 1 || claimed < minFrames
        || claimed < 1 || !UsableSource(info->rate, claimed))
        return nullptr;
    r->Channels = info->channels;
    r->End = claimed;
    r->Owner = std::this_thread::get_id();
    r->Left.assign(size_t(RingFrames), 0.0f);
    if (r->Channels >= 2)
        r->Right.assign(size_t(RingFrames), 0.0f);
    SourceCalls calls;
    calls.Fetch = ReadFrames;
    calls.Length = KnownFrames;
    calls.Prepare = PrepareFrames;
    return MakeStreamedSource(info->rate, claimed, r->Channels < 2, calls, reader);
}
