// The soundtrack: notes of a score played by the synthesizer's voices into a
// mix with echo and reverb, then high-passed and limited. The score is written
// against the show's cue times (ms of show time = ms from the music's start).
#pragma once
#include <cstdint>
#include <vector>

#include "tools/assetgen/assetgen.h"

constexpr int MusicRate = 22050;       // samples per second of Music.ogg
constexpr double MusicSeconds = 199.5; // length of the track

// Every instrument of the score. Each note names one; voices.cpp renders them.
enum class Voice : uint8_t
{
    Kick,
    Snare,
    Hat,
    OpenHat,
    Crash,
    Tom,
    Shaker,
    Clap,
    ChipLead,
    ChipArp,
    ChipBass,
    ChipKick,
    ChipSnare,
    ChipHat,
    SawBass,
    AcidBass,
    Sub,
    Pad,
    Strings,
    Drone,
    Whine,
    Bell,
    GlassLead,
    SawLead,
    Pluck,
    MusicBox,
    Choir,
    Heartbeat,
    Glitch,
    Impact,
    Riser,
    Swell,
    NoiseBed,
    Stab,
    Squeak,
    Blip,
    Thump,
    Count
};

struct Note
{
    double Time = 0;     // start, seconds from the music's start
    float Length = 0.1f; // seconds the gate is held
    Voice Instrument = Voice::Kick;
    float Pitch = 60;   // MIDI note number (fractions bend)
    float Velocity = 1; // linear amplitude, 0..1
    float Pan = 0;      // -1 left .. 1 right
    float Param = 0;    // first voice-specific setting (see the voice)
    float Mod = 0;      // second voice-specific setting
};

// Renders one note into left and right (frames long, already zeroed), from
// the note's start, at rate samples per second.
using VoiceRender = void (*)(const Note& n, float* left, float* right, int frames, float rate);

struct VoiceInfo
{
    Voice Id; // the row's own voice, checked against its index
    VoiceRender Render;
    float Tail; // seconds the voice sounds after its gate closes
    float Verb; // send to the reverb, 0..1
    float Echo; // send to the echo, 0..1
};
extern const VoiceInfo Voices[];

// ---- the score (score.cpp) ---------------------------------------------------------
std::vector<Note> ComposeScore();
float EchoSecondsAt(double t); // echo time of the section playing at t (a dotted eighth)
float MasterGainAt(double t);  // the mix's level automation (fade in, outro fade)
// Show times (seconds) that carry a hit: flashes, landings, stage changes.
extern const double MusicCues[];
extern const int MusicCueCount;

// ---- the mix (mixdown.cpp) ---------------------------------------------------------
// Renders [from, to) seconds of the finished track as 22050 Hz stereo: every
// note that sounds in the range, with a few seconds of run-up so echo and
// reverb tails arriving from before `from` are there. RenderMusic() is the
// whole track.
Pcm RenderMusicRange(double from, double to);

// ---- analysis (onsets.cpp) ------------------------------------------------------
// Onsets of a stereo PCM: starts of 10 ms windows whose energy (after a
// pre-emphasis that favours attacks over low tails) is at least four times
// (6 dB over) the mean of the 50 ms before, above a floor of -60 dB; one per
// 50 ms at most. Seconds, counted from the PCM's start.
std::vector<double> FindOnsets(const Pcm& pcm);
// The onset nearest to t, or a huge value if none.
double NearestOnsetDistance(const std::vector<double>& onsets, double t);

// ---- levels (levels.cpp) ------------------------------------------------------------
// How far the low end (mono sum under a 150 Hz fourth-order low-pass) rises at
// t seconds: energy of the 100 ms from t over that of the 250 ms before, in
// dB. A heavy hit moves it; a bright click alone does not. 0 if the PCM does
// not cover both stretches.
double LowBandRise(const Pcm& pcm, double t);
// Integrated loudness in LUFS (ITU-R BS.1770, K-weighted and gated); -70 for silence.
double IntegratedLoudness(const Pcm& pcm);
