// The sound table and the 32-channel mixer. The audio thread only runs
// MixAudio; every change the show thread makes to a channel is made with the
// device's audio lock held, so a buffer never sees half a change.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/device/device.h"
#include "platform/sound/mixer.h"
#include "platform/sound/resample.h"

constexpr int ChannelCount = 32;
constexpr int MixChunk = 512; // sample frames mixed per pass over the channels
// The output's buffer, in frames. Measured with PulseAudio on a loaded
// machine: 512 frames (11.6 ms) underran whenever another process was busy,
// 2048 (46 ms) held through builds and stops; its latency is taken off the
// sound clock by the device.
constexpr int DeviceBufferFrames = 2048;
constexpr int SlotLimit = 0xffff;
constexpr uint32_t GenerationLimit = 0x7fff;

struct Sound
{
    std::vector<int16_t> Samples;                 // interleaved stereo at 44100 Hz
    std::shared_ptr<const ResampleSource> Source; // instead of Samples: converted while it plays
    int Volume = 100;                             // 0..100
    int Channel = -1;                             // channel it was last started on, or -1
    uint32_t Generation = 0;                      // bumped at release so old handles stop matching
    bool Live = false;
};

// A voice of the mixer. Samples points into the owning Sound, which is not
// freed or resized while a channel plays it (release halts first).
struct Channel
{
    const int16_t* Samples = nullptr;       // interleaved stereo
    const ResampleSource* Source = nullptr; // or this, converted a chunk at a time
    int64_t Frames = 0;                     // length in sample frames
    int64_t Position = 0;                   // next frame to mix; negative: silence first
    int32_t Factor = 128;                   // volume x 128 / 100
    SoundHandle Owner = 0;                  // the sound playing here, 0 when free
    bool Paused = false;
};

static std::vector<Sound> Sounds;                  // the table; index = slot
static std::vector<int32_t> FreeSlots;             // released slots ready for reuse
static Channel Channels[ChannelCount];             // shared with the audio thread
static int32_t MixBuffer[MixChunk * 2];            // wide sums before the one clamp
static int16_t StreamBuffer[MixChunk * 2];         // one chunk of a sound converted while it plays
static bool AudioOpen = false;                     // StartAudio succeeded and no StopAudio since
static bool MixedElsewhere = false;                // the output mixes on a thread of its own
static std::atomic<int64_t> MixedFrames { 0 };     // frames mixed since StartAudio

static Sound* FindSound(SoundHandle s)
{
    if (s <= 0)
        return nullptr;
    int32_t slot = (s & 0xffff) - 1;
    if (slot < 0 || slot >= int32_t(Sounds.size()))
        return nullptr;
    Sound& sound = Sounds[size_t(slot)];
    if (!sound.Live || sound.Generation != (uint32_t(s) >> 16))
        return nullptr;
    return &sound;
}

// The channel s plays (or is paused) on, or nullptr. Call with the lock held:
// the audio thread frees a channel when its sound runs out.
static Channel* PlayingChannel(SoundHandle s, const Sound& sound)
{
    if (sound.Channel < 0 || Channels[sound.Channel].Owner != s)
        return nullptr;
    return &Channels[sound.Channel];
}

static int32_t VolumeFactor(int volume) { return volume * 128 / 100; }

// A free slot of the table, made live at volume 100 and not on a channel.
static Sound* NewSound()
{
    int32_t slot;
    if (!FreeSlots.empty()) {
        slot = FreeSlots.back();
        FreeSlots.pop_back();
    } else {
        if (int32_t(Sounds.size()) >= SlotLimit)
            return nullptr;
        slot = int32_t(Sounds.size());
        Sounds.emplace_back();
    }
    Sound& sound = Sounds[size_t(slot)];
    sound.Volume = 100;
    sound.Channel = -1;
    sound.Live = true;
    return &sound;
}

static SoundHandle HandleOf(const Sound& sound)
{
    return SoundHandle((sound.Generation << 16) | uint32_t(&sound - Sounds.data() + 1));
}

SoundHandle AddSound(std::vector<int16_t>&& samples)
{
    Sound* sound = NewSound();
    if (!sound)
        return 0;
    sound->Samples = std::move(samples);
    return HandleOf(*sound);
}

SoundHandle AddStreamedSound(std::shared_ptr<const ResampleSource> source)
{
    // Where the output mixes on a thread of its own, the decoder's worker
    // starts at load: a system with no thread to give fails the load, which
    // start-up reports, rather than the show.
    if (AudioOpen && MixedElsewhere && !PrepareRange(*source, 0, true))
        return 0;
    Sound* sound = NewSound();
    if (!sound)
        return 0;
    sound->Source = std::move(source);
    return HandleOf(*sound);
}

static int64_t FramesOf(const Sound& sound)
{
    return sound.Source ? ResampledFrames(*sound.Source) : int64_t(sound.Samples.size() / 2);
}

void MixAudio(int16_t* out, int frames)
{
    MixedFrames.fetch_add(frames, std::memory_order_relaxed);
    // Quake's way: every channel adds into a wide buffer, and the sum is
    // clamped to 16 bits once, so loud overlaps saturate instead of wrapping.
    while (frames > 0) {
        int n = std::min(frames, MixChunk);
        std::fill(MixBuffer, MixBuffer + 2 * n, 0);
        for (Channel& ch : Channels) {
            if (ch.Owner == 0 || ch.Paused)
                continue;
            if (ch.Source)
                ch.Frames = ResampledFrames(*ch.Source); // a stream may turn out shorter than it claimed
            // A negative position is silence still to come before the sound starts.
            int64_t wait = std::clamp<int64_t>(-ch.Position, 0, n);
            ch.Position += wait;
            int64_t count = std::clamp<int64_t>(ch.Frames - ch.Position, 0, n - wait);
            const int16_t* src = StreamBuffer;
            if (ch.Source)
                ResampleRange(*ch.Source, ch.Position, count, StreamBuffer);
            else if (count > 0)
                src = ch.Samples + 2 * ch.Position;
            int32_t factor = ch.Factor;
            int32_t* sum = MixBuffer + 2 * wait;
            for (int64_t i = 0; i < 2 * count; ++i)
                sum[i] += src[i] * factor / 128;
            ch.Position += count;
            if (ch.Position >= ch.Frames)
                ch.Owner = 0; // played once to its end: the channel falls silent
        }
        for (int i = 0; i < 2 * n; ++i)
            out[i] = int16_t(std::clamp(MixBuffer[i], -32768, 32767));
        out += 2 * n;
        frames -= n;
    }
}

// Frames mixed but not yet heard: a position set now is heard this much later
// unless the mixer starts that much further on. Negative when the clock runs
// ahead of what was mixed (a device that reports the sound heard when the
// frame drawn now is shown): the sound then starts that much later. Read with
// the audio lock held, so no buffer is mixed in between.
static int64_t FramesOnTheirWay()
{
    double heard = DeviceAudioHeardMs();
    if (heard < 0)
        return 0;
    return MixedFrames.load() - int64_t(std::llround(heard * OutputRate / 1000.0));
}

// A streamed sound starts decoding where it will play, before the mixer asks.
static void Prepare(const Channel& ch)
{
    if (ch.Source && ch.Owner != 0)
        PrepareRange(*ch.Source, ch.Position, MixedElsewhere);
}

bool StartAudio()
{
    if (AudioOpen)
        return true;
    for (Channel& ch : Channels)
        ch = Channel {};
    MixedFrames = 0;
    AudioOpen = DeviceOpenAudio(OutputRate, DeviceBufferFrames, MixAudio);
    MixedElsewhere = AudioOpen && DeviceMixesOnItsOwnThread();
    return AudioOpen;
}

void StopAudio()
{
    if (AudioOpen)
        DeviceCloseAudio();
    AudioOpen = false;
    for (size_t slot = 0; slot < Sounds.size(); ++slot) {
        const Sound& sound = Sounds[slot];
        if (sound.Live)
            ReleaseSound(HandleOf(sound));
    }
}

int SoundsHeld()
{
    return int(std::count_if(Sounds.begin(), Sounds.end(), [](const Sound& s) { return s.Live; }));
}

// Frees the channel s plays on, if any; the caller holds the audio lock.
static void StopPlaying(SoundHandle s, Sound& sound)
{
    if (Channel* ch = PlayingChannel(s, sound))
        ch->Owner = 0;
}

void StartSound(SoundHandle s)
{
    Sound* sound = FindSound(s);
    if (!sound)
        return;
    DeviceLockAudio();
    StopPlaying(s, *sound);
    sound->Channel = -1;
    for (int i = 0; i < ChannelCount; ++i) {
        if (Channels[i].Owner != 0)
            continue;
        Channel& ch = Channels[i];
        ch.Samples = sound->Samples.data();
        ch.Source = sound->Source.get();
        ch.Frames = FramesOf(*sound);
        ch.Position = 0;
        ch.Factor = VolumeFactor(sound->Volume);
        ch.Paused = false;
        ch.Owner = ch.Frames > 0 ? s : 0;
        sound->Channel = i;
        Prepare(ch);
        break;
    }
    // All 32 busy: the sound does not play, as a mixer with no free voice does.
    DeviceUnlockAudio();
}

void HaltSound(SoundHandle s)
{
    Sound* sound = FindSound(s);
    if (!sound)
        return;
    DeviceLockAudio();
    StopPlaying(s, *sound);
    DeviceUnlockAudio();
}

void SetVolume(SoundHandle s, int volume)
{
    Sound* sound = FindSound(s);
    if (!sound)
        return;
    sound->Volume = std::clamp(volume, 0, 100);
    DeviceLockAudio();
    if (Channel* ch = PlayingChannel(s, *sound))
        ch->Factor = VolumeFactor(sound->Volume);
    DeviceUnlockAudio();
}

void SuspendSound(SoundHandle s)
{
    Sound* sound = FindSound(s);
    if (!sound)
        return;
    DeviceLockAudio();
    if (Channel* ch = PlayingChannel(s, *sound))
        ch->Paused = true;
    DeviceUnlockAudio();
}

// Moves a channel to `frame` as heard now (a paused one to `frame` itself);
// a position past the end finishes it.
static void MoveHeardTo(Channel& ch, int64_t frame)
{
    ch.Position = frame + (ch.Paused ? 0 : FramesOnTheirWay());
    if (ch.Source)
        ch.Frames = ResampledFrames(*ch.Source);
    if (ch.Position >= ch.Frames)
        ch.Owner = 0;
    Prepare(ch);
}

void ContinueSound(SoundHandle s)
{
    Sound* sound = FindSound(s);
    if (!sound)
        return;
    DeviceLockAudio();
    if (Channel* ch = PlayingChannel(s, *sound); ch && ch->Paused) {
        ch->Paused = false;
        MoveHeardTo(*ch, ch->Position);
    }
    DeviceUnlockAudio();
}

void SetSoundPosition(SoundHandle s, int64_t ms, int /*unit: 1, milliseconds, the only one*/)
{
    Sound* sound = FindSound(s);
    if (!sound)
        return;
    // Clamped first so the product cannot overflow; a year of sound is plenty.
    int64_t frame = std::clamp<int64_t>(ms, 0, int64_t(1) << 35) * OutputRate / 1000;
    DeviceLockAudio();
    if (Channel* ch = PlayingChannel(s, *sound))
        MoveHeardTo(*ch, frame);
    DeviceUnlockAudio();
}

void ReleaseSound(SoundHandle s)
{
    Sound* sound = FindSound(s);
    if (!sound)
        return;
    HaltSound(s);
    std::vector<int16_t>().swap(sound->Samples);
    sound->Source.reset();
    sound->Live = false;
    sound->Channel = -1;
    ++sound->Generation;
    if (sound->Generation <= GenerationLimit)
        FreeSlots.push_back(int32_t(sound - Sounds.data()));
}

int64_t SoundLengthFrames(SoundHandle s)
{
    const Sound* sound = FindSound(s);
    return sound ? FramesOf(*sound) : 0;
}
