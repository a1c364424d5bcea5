// The synthesizer's blocks (envelope timing, filter stability), every voice
// of the score, the five effects as files, and the soundtrack: its format,
// its level, and a transient on the show's cues.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/assetgen/assetgen.h"
#include "tools/assetgen/music/music.h"
#include "tools/assetgen/music/synth.h"

namespace {

// Steps an envelope n times with the gate given, returning the last level.
float StepEnv(Adsr& e, bool gate, int n)
{
    float v = e.Level;
    for (int i = 0; i < n; i++)
        v = AdsrStep(e, gate);
    return v;
}

int PeakSample(const Pcm& p)
{
    int peak = 0;
    for (int16_t s : p.Samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

// Decodes an Ogg Vorbis file completely; false if it cannot be read.
bool DecodeOggFile(const std::string& path, Pcm& out)
{
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0)
        return false;
    vorbis_info* info = ov_info(&vf, -1);
    out.Rate = int(info->rate);
    out.Channels = info->channels;
    out.Samples.clear();
    char buf[8192];
    int section = 0;
    for (;;) {
        long got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
        if (got <= 0)
            break;
        size_t at = out.Samples.size();
        out.Samples.resize(at + size_t(got) / 2);
        std::memcpy(&out.Samples[at], buf, size_t(got) / 2 * 2);
    }
    ov_clear(&vf);
    return true;
}

// The share of cues with an onset within 30 ms; `offset` is the PCM's start in show seconds.
double CueHitRate(const Pcm& p, double offset, const double* cues, int count)
{
    std::vector<double> onsets = FindOnsets(p);
    for (double& o : onsets)
        o += offset;
    int hits = 0;
    for (int i = 0; i < count; i++)
        if (NearestOnsetDistance(onsets, cues[i]) <= 0.030)
            hits++;
    return double(hits) / count;
}

// `seconds` of silent stereo at `rate`.
Pcm Silence(int rate, double seconds)
{
    Pcm p;
    p.Rate = rate;
    p.Channels = 2;
    p.Samples.assign(size_t(seconds * rate) * 2, 0);
    return p;
}

// Adds a sine of `hz`, amplitude `from` until `at` seconds and `to` after,
// to both channels or (channels 1) the left only.
void AddSine(Pcm& p, double hz, double at, double from, double to, int channels)
{
    for (size_t f = 0; f < p.Samples.size() / 2; f++) {
        double t = double(f) / p.Rate;
        auto v = int16_t(std::lrint((t < at ? from : to) * std::sin(2 * M_PI * hz * t) * 32767.0));
        p.Samples[f * 2] = int16_t(p.Samples[f * 2] + v);
        if (channels == 2)
            p.Samples[f * 2 + 1] = int16_t(p.Samples[f * 2 + 1] + v);
    }
}

// The heavy hits of the score: the logo's two landings, the terrain's start, the fire stage's flash.
const double HeavyCues[] = { 24.6, 26.3, 53.9, 97.5 };

} // namespace

// ---- blocks ---------------------------------------------------------------------------

TEST(Synth, EnvelopeReachesItsLevelsOnTime)
{
    // At 1000 steps a second the times are step counts.
    Adsr e;
    e.Rate = 1000;
    e.Attack = 0.010f;
    e.Decay = 0.050f;
    e.Sustain = 0.5f;
    e.Release = 0.100f;
    EXPECT_NEAR(StepEnv(e, true, 5), 0.5f, 1e-5f); // halfway up the linear attack
    EXPECT_NEAR(StepEnv(e, true, 5), 1.0f, 1e-5f); // full after 10 ms
    EXPECT_EQ(e.Stage, EnvStage::Decay);
    // 99% of the way from 1 to 0.5 after 50 ms of decay.
    EXPECT_NEAR(StepEnv(e, true, 50), 0.505f, 1e-3f);
    EXPECT_NEAR(StepEnv(e, true, 500), 0.5f, 1e-4f); // and holding there
    EXPECT_EQ(e.Stage, EnvStage::Sustain);
    // Release: 1% of the level at release after 100 ms, then silence.
    EXPECT_NEAR(StepEnv(e, false, 100), 0.005f, 1e-4f);
    EXPECT_EQ(StepEnv(e, false, 1000), 0.0f);
    EXPECT_EQ(e.Stage, EnvStage::Off);
    // A new gate restarts the attack from where the level is.
    EXPECT_NEAR(StepEnv(e, true, 1), 0.1f, 1e-5f);
}

TEST(Synth, EnvelopeReleasedDuringAttackFallsFromThere)
{
    Adsr e;
    e.Rate = 1000;
    e.Attack = 0.1f;
    e.Release = 0.02f;
    StepEnv(e, true, 40);
    EXPECT_NEAR(e.Level, 0.4f, 1e-5f);
    EXPECT_NEAR(StepEnv(e, false, 20), 0.004f, 1e-4f);
}

TEST(Synth, FilterStaysBoundedAtHighResonance)
{
    struct Case
    {
        FilterMode mode;
        float resonance;
    };
    const Case cases[] = { { FilterMode::Low, 0.98f }, { FilterMode::Band, 0.98f }, { FilterMode::High, 0.98f },
        { FilterMode::Low, 1.0f }, { FilterMode::Low, 5.0f }, { FilterMode::Notch, 0.99f } };
    for (const Case& c : cases) {
        Filter f;
        f.Mode = c.mode;
        f.Rate = 22050;
        Osc saw;
        saw.Rate = 22050;
        Noise n;
        float peak = 0;
        bool finite = true;
        // Ten seconds of a loud saw plus noise, the cutoff swept up and down
        // from 10 Hz to past Nyquist.
        for (int i = 0; i < 220500; i++) {
            float sweep = 0.5f + 0.5f * std::sin(float(i) * 0.0003f);
            float cutoff = 10.0f * std::pow(1400.0f, sweep);
            float in = SawStep(saw, 110.0f) * 0.7f + NoiseStep(n) * 0.3f;
            float out = FilterStep(f, in, cutoff, c.resonance);
            finite = finite && std::isfinite(out);
            peak = std::max(peak, std::fabs(out));
        }
        EXPECT_TRUE(finite) << int(c.mode) << " " << c.resonance;
        EXPECT_LT(peak, 60.0f) << int(c.mode) << " " << c.resonance; // Q is at most 25
    }
}

TEST(Synth, ResonanceRingsAtTheCutoff)
{
    // A sine at the cutoff comes out of the low-pass about Q times louder
    // at high resonance, and not amplified without it.
    for (float res : { 0.0f, 0.96f }) {
        Filter f;
        f.Mode = FilterMode::Low;
        f.Rate = 22050;
        Osc o;
        o.Rate = 22050;
        float peak = 0;
        for (int i = 0; i < 22050; i++) {
            float out = FilterStep(f, SineStep(o, 1000.0f), 1000.0f, res);
            if (i > 11025)
                peak = std::max(peak, std::fabs(out));
        }
        if (res == 0.0f)
            EXPECT_LT(peak, 0.6f);
        else
            EXPECT_NEAR(peak, 1.0f / (2.0f - 2.0f * res), 1.5f); // Q = 1/k = 12.5
    }
}

TEST(Synth, BandLimitedSawHasNoStepAtTheWrap)
{
    // Without the polyBLEP correction the saw jumps by 2 in one sample; with
    // it the jump is spread over the samples around the wrap.
    Osc o;
    o.Rate = 22050;
    float prev = SawStep(o, 2000.0f), biggest = 0;
    for (int i = 0; i < 2000; i++) {
        float v = SawStep(o, 2000.0f);
        biggest = std::max(biggest, std::fabs(v - prev));
        prev = v;
    }
    EXPECT_LT(biggest, 1.5f);
}

TEST(Synth, EveryVoiceSoundsFiniteAndBounded)
{
    for (int i = 0; i < int(Voice::Count); i++) {
        const VoiceInfo& v = Voices[i];
        EXPECT_EQ(int(v.Id), i) << "row " << i << " is another voice";
        Note n;
        n.Time = 12.345;
        n.Length = 0.8f;
        n.Instrument = v.Id;
        n.Pitch = 57;
        n.Velocity = 1;
        n.Param = 0; // each voice's own defaults
        n.Mod = 0;
        int frames = int((n.Length + v.Tail) * MusicRate) + 1;
        std::vector<float> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
        v.Render(n, l.data(), r.data(), frames, float(MusicRate));
        double energy = 0;
        float peak = 0;
        bool finite = true;
        for (int k = 0; k < frames; k++) {
            finite = finite && std::isfinite(l[k]) && std::isfinite(r[k]);
            peak = std::max({ peak, std::fabs(l[k]), std::fabs(r[k]) });
            energy += double(l[k]) * l[k] + double(r[k]) * r[k];
        }
        EXPECT_TRUE(finite) << "voice " << i;
        EXPECT_LT(peak, 1.5f) << "voice " << i;
        EXPECT_GT(energy, 1e-3) << "voice " << i << " is silent";
    }
}

// ---- level measures -----------------------------------------------------------------

TEST(Levels, LowBandRiseHearsOnlyTheLowEnd)
{
    // Under a steady 60 Hz hum, a second tone enters at 1 s: a low one
    // lifts the band as much as it adds, a bright one ten times the hum's
    // level leaves it where it was.
    struct Case
    {
        double hz, level, rise;
    };
    const Case cases[] = { { 60, 0.0, 0.0 }, { 42, 0.15, 10.0 }, { 80, 0.15, 10.0 }, { 120, 0.15, 9.3 },
        { 1000, 0.5, 0.0 }, { 3000, 0.5, 0.0 } };
    for (const Case& c : cases) {
        Pcm p = Silence(22050, 2.0);
        AddSine(p, 60, 1.0, 0.05, 0.05, 2);
        AddSine(p, c.hz, 1.0, 0.0, c.level, 2);
        EXPECT_NEAR(LowBandRise(p, 1.0), c.rise, 0.6) << c.hz << " Hz at " << c.level;
    }
}

TEST(Levels, IntegratedLoudnessFollowsTheStandard)
{
    // A 997 Hz sine at -20 dBFS in both channels reads -20 LUFS (the K-weighting
    // is +0.69 dB there and the standard's offset -0.691); in one channel 3 dB
    // less; silence after it is gated away, only the blocks across the end
    // pull it down; a 40 Hz hum weighs 6 dB less. ffmpeg's ebur128 reads
    // these same figures from the same sounds.
    struct Case
    {
        double hz, amplitude, until;
        int channels;
        double lufs;
    };
    const Case cases[] = { { 997, 0.1, 9.0, 2, -20.0 }, { 997, 0.1, 9.0, 1, -23.0 }, { 997, 0.1, 2.0, 2, -20.3 },
        { 997, 0.5, 9.0, 2, -6.0 }, { 40, 0.1, 9.0, 2, -26.2 } };
    for (const Case& c : cases) {
        Pcm p = Silence(22050, c.until < 9.0 ? 10.0 : 3.0);
        AddSine(p, c.hz, c.until, c.amplitude, 0.0, c.channels);
        EXPECT_NEAR(IntegratedLoudness(p), c.lufs, 0.15) << c.hz << " Hz " << c.amplitude << " to " << c.until;
    }
    EXPECT_EQ(IntegratedLoudness(Silence(22050, 2.0)), -70.0);
}

// ---- the soundtrack ----------------------------------------------------------------

TEST(Music, ExcerptIsCleanAndRepeatable)
{
    Pcm a = RenderMusicRange(96.0, 99.0); // the swell into the climax and its first bars
    Pcm b = RenderMusicRange(96.0, 99.0);
    ASSERT_EQ(a.Rate, MusicRate);
    ASSERT_EQ(a.Channels, 2);
    ASSERT_EQ(a.Samples.size(), size_t(3 * MusicRate * 2));
    EXPECT_EQ(a.Samples, b.Samples);
    // The limiter's ceiling (-3.6 dBFS) holds: nothing clipped, nothing
    // clamped (a NaN would come out clamped).
    EXPECT_LE(PeakSample(a), 21700);
    EXPECT_GT(PeakSample(a), 8000);
}

TEST(Music, HitsLandOnTheLogoCues)
{
    // The flash at 23.7 s, the two words landing, the flash before the scroller.
    Pcm p = RenderMusicRange(23.0, 28.0);
    const double cues[] = { 23.7, 24.6, 26.3, 27.6 };
    EXPECT_EQ(CueHitRate(p, 23.0, cues, 4), 1.0);
    // And not just anywhere: a quiet stretch has no onset.
    std::vector<double> onsets = FindOnsets(p);
    for (double& o : onsets)
        o += 23.0;
    EXPECT_GT(NearestOnsetDistance(onsets, 25.5), 0.1);
}

TEST(Music, HeavyHitsMoveTheLowEnd)
{
    // Below 150 Hz each heavy hit's first 100 ms is at least 6 dB over the
    // quarter second before it: a body under the click, and nothing ringing
    // into it from the hit before.
    for (double cue : HeavyCues) {
        Pcm p = RenderMusicRange(cue - 1.0, cue + 0.5);
        EXPECT_GE(LowBandRise(p, 1.0), 6.0) << "cue " << cue;
    }
}

TEST(Music, HitsLandOnTheFireStageChanges)
{
    Pcm p = RenderMusicRange(103.0, 118.0);
    const double cues[] = { 104.1, 110.7, 117.3 };
    EXPECT_EQ(CueHitRate(p, 103.0, cues, 3), 1.0);
}

TEST(Music, EncodedTrackHasItsFormatLevelAndHits)
{
    const char* build = std::getenv("QUILLMOOR_BUILD");
    Pcm p;
    if (!build || !DecodeOggFile(std::string(build) + "/assets/Music.ogg", p)) {
        // Run outside the build tree: check the render itself.
        p = RenderMusic();
    }
    EXPECT_EQ(p.Rate, 22050);
    ASSERT_EQ(p.Channels, 2);
    double seconds = double(p.Samples.size() / 2) / p.Rate;
    EXPECT_NEAR(seconds, 199.5, 0.05);
    EXPECT_LE(PeakSample(p), 29204); // -1 dBFS
    EXPECT_GE(CueHitRate(p, 0.0, MusicCues, MusicCueCount), 0.9);
    double lufs = IntegratedLoudness(p);
    EXPECT_GE(lufs, -16.0);
    EXPECT_LE(lufs, -12.0);
    for (double cue : HeavyCues)
        EXPECT_GE(LowBandRise(p, cue), 6.0) << "cue " << cue;
}

// ---- effects ------------------------------------------------------------------------

TEST(Effects, CatalogueHasTheFiveSoundsAtTheirLengths)
{
    struct Want
    {
        const char* name;
        bool ogg;
        double seconds;
    };
    const Want wants[] = { { "InsertDisk.wav", false, 0.76 }, { "ClavierEntry.wav", false, 1.67 },
        { "LoadDisk.wav", false, 24.0 }, { "TurnOffTV.ogg", true, 2.0 }, { "Horror.ogg", true, 4.5 } };
    ASSERT_EQ(EffectCatalogueCount, 5);
    for (const Want& w : wants) {
        const SoundEntry* e = nullptr;
        for (int i = 0; i < EffectCatalogueCount; i++)
            if (std::strcmp(EffectCatalogue[i].Name, w.name) == 0)
                e = &EffectCatalogue[i];
        ASSERT_NE(e, nullptr) << w.name;
        EXPECT_EQ(e->Ogg, w.ogg) << w.name;
        Pcm p = e->Make();
        EXPECT_EQ(p.Rate, 44100) << w.name;
        EXPECT_EQ(p.Channels, 2) << w.name;
        EXPECT_EQ(p.Samples.size(), size_t(std::lrint(w.seconds * 44100)) * 2) << w.name;
        int peak = PeakSample(p);
        EXPECT_LE(peak, 29204) << w.name; // -1 dBFS
        EXPECT_GT(peak, 16000) << w.name; // not a whisper
        if (!w.ogg) {
            std::vector<uint8_t> b = EncodeWav(p);
            ASSERT_GE(b.size(), size_t(46));
            EXPECT_EQ(std::memcmp(&b[12], "fmt \x12\0\0\0", 8), 0) << w.name;
            EXPECT_EQ(std::memcmp(&b[38], "data", 4), 0) << w.name;
        }
    }
}

TEST(Effects, LoadingSoundPausesAndResumes)
{
    // The drive reads, steps and stops to think: somewhere in the middle
    // there are quiet stretches (motor only) and loud ones (reading).
    Pcm p = EffectCatalogue[0].Make();
    ASSERT_EQ(std::string(EffectCatalogue[0].Name), "LoadDisk.wav");
    int quiet = 0, loud = 0;
    size_t window = 4410; // 100 ms
    for (size_t w = 20; w < 220; w++) {
        double e = 0;
        for (size_t i = w * window; i < (w + 1) * window; i++)
            e += double(p.Samples[i * 2]) * p.Samples[i * 2];
        double rms = std::sqrt(e / window);
        quiet += rms < 700;
        loud += rms > 1000;
    }
    EXPECT_GT(quiet, 10);
    EXPECT_GT(loud, 50);
}
