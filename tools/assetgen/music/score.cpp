// The soundtrack's score. Every section starts on a cue of the show (ms of
// show time = ms from the music's start) and has the tempo that makes it span
// whole bars; hits land on the flashes, landings and stage changes.
#include <cmath>
#include <algorithm>
#include <cstring>

#include "tools/assetgen/music/music.h"
#include "tools/assetgen/music/synth.h"

namespace {

// A stretch of the score between two cues.
struct Section
{
    double Start;     // seconds
    double End;       // seconds
    int Bars;         // whole bars from Start to End
    int Beats;        // beats in a bar
    float FromDb = 0; // the section's level in the mix at its start, dB
    float ToDb = 0;   // ... and at its end (a ramp between)
};

double BeatSeconds(const Section& s) { return (s.End - s.Start) / (s.Bars * s.Beats); }
double BeatTime(const Section& s, double beat) { return s.Start + beat * BeatSeconds(s); }

// ---- the running order of the music -------------------------------------------------
const Section Jitter = { 0.0, 9.3, 4, 4, -4.5f, -3.0f };         // loading picture jitters: drone, heartbeat, glitches
const Section Pause = { 9.3, 10.6, 1, 4, -1.0f, -1.0f };         // flash, black pause: hit, silence, reverse swell
const Section Static = { 10.6, 23.7, 8, 4, -4.0f, 0.0f };        // television static and the strobe
const Section Logo = { 23.7, 27.6, 2, 4 };                       // the logo words land
const Section ChipA = { 27.6, 34.1, 4, 4 };                      // starfield scroller: arps, bass, noise drums
const Section ChipB = { 34.1, 40.7, 4, 4 };                      // ... the pulse lead joins at the first flash
const Section ChipC = { 40.7, 47.3, 4, 4 };                      // ... snare, sixteenths and a counter-line
const Section ChipD = { 47.3, 53.9, 4, 4 };                      // ... the lead doubled, busier bass
const Section Terrain = { 53.9, 66.29, 8, 4 };                   // flight over the terrain: driving bass and pads
const Section Hits = { 66.29, 67.4, 1, 4 };                      // three hits before the tunnel
const Section Tunnel = { 67.4, 80.6, 8, 4 };                     // flesh tunnel: organic groove, then dropping out
const Section Blobs = { 80.6, 97.5, 8, 4, -3.0f, -2.0f };        // magenta blobs: floating pads and bells
const Section ClimaxA = { 97.5, 104.1, 4, 4, 0.5f, 0.5f };       // fire stage: beat, bass, pads
const Section ClimaxB = { 104.1, 110.7, 4, 4, 0.5f, 0.5f };      // ... the lead theme
const Section ClimaxC = { 110.7, 117.3, 4, 4, 0.5f, 0.5f };      // ... variation, arpeggios
const Section ClimaxD = { 117.3, 124.0, 4, 4, 0.5f, 0.5f };      // ... everything, theme in harmony
const Section Slide = { 124.0, 127.3, 2, 4, 0.5f, 0.5f };        // the slide: riser and roll
const Section Greetings = { 127.3, 163.3, 16, 4, -2.0f, -1.0f }; // greetings: the eerie theme
const Section HeartA = { 163.3, 169.8, 4, 3, -1.0f, -1.0f };     // turning heart: music box and choir, a waltz
const Section HeartB = { 169.8, 183.0, 8, 3, -0.5f, -0.5f };     // ... the beat enters with the pulsing
const Section Outro = { 183.0, 196.0, 8, 4, -1.0f, -1.0f };      // credits and fade: the outro
const Section* const RunningOrder[] = { &Jitter, &Pause, &Static, &Logo, &ChipA, &ChipB, &ChipC, &ChipD, &Terrain,
    &Hits, &Tunnel, &Blobs, &ClimaxA, &ClimaxB, &ClimaxC, &ClimaxD, &Slide, &Greetings, &HeartA, &HeartB, &Outro };

using Notes = std::vector<Note>;

void Add(Notes& out, double time, double length, Voice v, float pitch, float vel, float pan = 0, float param = 0,
    float mod = 0)
{
    Note n;
    n.Time = time;
    n.Length = float(length);
    n.Instrument = v;
    n.Pitch = pitch;
    n.Velocity = vel;
    n.Pan = pan;
    n.Param = param;
    n.Mod = mod;
    out.push_back(n);
}

// Reads one token of a line: a note name ("c5", "f#3", "bb4") gives its MIDI
// number; "." a rest (-1); "-" a hold (-2); "|" is skipped. Returns false at the end.
bool NextToken(const char*& p, float& value)
{
    while (*p == ' ' || *p == '|')
        p++;
    if (!*p)
        return false;
    if (*p == '.' || *p == '-') {
        value = *p == '.' ? -1.0f : -2.0f;
        p++;
        return true;
    }
    static const int semis[7] = { 9, 11, 0, 2, 4, 5, 7 }; // a b c d e f g
    int semi = semis[*p - 'a'];
    p++;
    if (*p == '#') {
        semi++;
        p++;
    } else if (*p == 'b' && p[1] >= '0' && p[1] <= '9') {
        semi--;
        p++;
    }
    int octave = 0;
    while (*p >= '0' && *p <= '9')
        octave = octave * 10 + (*p++ - '0');
    value = float(12 * (octave + 1) + semi);
    return true;
}

// The notes of a chord written as names ("a3 c4 e4"); returns how many.
int ChordNotes(const char* text, float* out, int max)
{
    int count = 0;
    float v;
    while (count < max && NextToken(text, v))
        if (v >= 0)
            out[count++] = v;
    return count;
}

// Plays a line written one token per step from `beat` on: each note sounds
// for its steps (and holds) times `gate`.
void Line(Notes& out, const Section& s, double beat, double step, const char* text, Voice v, float vel, float pan = 0,
    float param = 0, float transpose = 0, float gate = 0.92f)
{
    const char* p = text;
    float tok;
    int index = 0;
    while (NextToken(p, tok)) {
        if (tok >= 0) {
            int steps = 1;
            const char* q = p;
            float next;
            while (NextToken(q, next) && next == -2.0f) {
                steps++;
                p = q;
            }
            double t0 = BeatTime(s, beat + index * step);
            double t1 = BeatTime(s, beat + (index + steps) * step);
            Add(out, t0, (t1 - t0) * gate, v, tok + transpose, vel, pan, param);
            index += steps;
        } else {
            index++;
        }
    }
}

// A drum part: one character per step, the pattern repeating every bar from
// bar `from` up to (not including) bar `to`. 'X' full velocity, 'x' softer,
// 'o' ghost, anything else silent.
void Drums(Notes& out, const Section& s, int from, int to, int stepsPerBar, const char* pattern, Voice v, float vel,
    float pitch = 31, float pan = 0, float param = 0)
{
    int len = int(std::strlen(pattern));
    double step = double(s.Beats) / stepsPerBar;
    for (int bar = from; bar < to; bar++)
        for (int k = 0; k < stepsPerBar; k++) {
            char c = pattern[k % len];
            float level = c == 'X' ? 1.0f : c == 'x' ? 0.65f : c == 'o' ? 0.35f : 0.0f;
            if (level > 0)
                Add(out, BeatTime(s, bar * s.Beats + k * step), step * BeatSeconds(s) * 0.9, v, pitch, vel * level, pan,
                    param);
        }
}

// Broken chords: `order` picks chord tones by index (a '+' after a digit
// lifts it an octave), one per step, repeating over the bar.
void Arp(Notes& out, const Section& s, int bar, const char* chord, int stepsPerBar, const char* order, Voice v,
    float vel, float pan = 0, float param = 0, float transpose = 0)
{
    float notes[8];
    int count = ChordNotes(chord, notes, 8);
    int picks[32], lifts[32], n = 0;
    for (const char* p = order; *p && n < 32; p++)
        if (*p >= '0' && *p <= '9') {
            picks[n] = *p - '0';
            lifts[n] = p[1] == '+' ? 12 : 0;
            n++;
        }
    double step = double(s.Beats) / stepsPerBar;
    for (int k = 0; k < stepsPerBar; k++) {
        int idx = picks[k % n] % count;
        float pitch = notes[idx] + float(lifts[k % n]) + transpose;
        Add(out, BeatTime(s, bar * s.Beats + k * step), step * BeatSeconds(s) * 0.8, v, pitch,
            vel * (k % 4 == 0 ? 1.0f : 0.8f), pan, param);
    }
}

// Each chord of `chords` (separated by '|') held for one bar, from bar `from`.
void Chords(Notes& out, const Section& s, int from, const char* chords, Voice v, float vel, float param = 0,
    float mod = 0, float gate = 1.0f, float transpose = 0)
{
    int bar = from;
    const char* p = chords;
    while (*p) {
        const char* end = std::strchr(p, '|');
        size_t len = end ? size_t(end - p) : std::strlen(p);
        char buf[64] = {};
        std::memcpy(buf, p, std::min(len, sizeof buf - 1));
        float notes[8];
        int count = ChordNotes(buf, notes, 8);
        double t0 = BeatTime(s, bar * s.Beats), t1 = BeatTime(s, (bar + 1) * s.Beats);
        for (int k = 0; k < count; k++)
            Add(out, t0, (t1 - t0) * gate, v, notes[k] + transpose, vel, 0.3f * float(k % 3 - 1), param, mod);
        bar++;
        p = end ? end + 1 : p + len;
    }
}

// A bass line over bar roots: `pattern` holds one offset in semitones per
// step ('.' rests), `roots` one note name per bar. Accents on the beats.
void Bass(Notes& out, const Section& s, int from, const char* roots, int stepsPerBar, const char* pattern, Voice v,
    float vel, float accent = 0.5f, float gate = 0.8f)
{
    int offsets[32];
    int n = 0;
    for (const char* p = pattern; *p && n < 32;) {
        while (*p == ' ')
            p++;
        if (!*p)
            break;
        if (*p == '.') {
            offsets[n++] = -100;
            p++;
            continue;
        }
        int sign = 1;
        if (*p == '-') {
            sign = -1;
            p++;
        }
        int value = 0;
        while (*p >= '0' && *p <= '9')
            value = value * 10 + (*p++ - '0');
        offsets[n++] = sign * value;
    }
    const char* r = roots;
    float root;
    int bar = from;
    double step = double(s.Beats) / stepsPerBar;
    while (NextToken(r, root)) {
        for (int k = 0; k < stepsPerBar; k++) {
            int off = offsets[k % n];
            if (off == -100)
                continue;
            bool onBeat = std::fmod(k * step, 1.0) < 1e-9;
            Add(out, BeatTime(s, bar * s.Beats + k * step), step * BeatSeconds(s) * gate, v, root + float(off),
                vel * (onBeat ? 1.0f : 0.8f), 0, onBeat ? accent : accent * 0.3f);
        }
        bar++;
    }
}

// Risers stop this long before the hit they lead to: the breath makes the hit land.
constexpr double RiserGap = 0.08;

// Removes the notes added since `mark` that start in [from, to): a break.
void Gap(Notes& out, size_t mark, double from, double to)
{
    size_t keep = mark;
    for (size_t i = mark; i < out.size(); i++)
        if (out[i].Time < from || out[i].Time >= to)
            out[keep++] = out[i];
    out.resize(keep);
}

// The big hit that marks a cue: boom, clang, crash and kick together.
void Hit(Notes& out, double t, float pitch, float size, float vel)
{
    Add(out, t, 0.1, Voice::Impact, pitch, vel, 0, size);
    Add(out, t, 0.1, Voice::Crash, 60, vel * 0.8f, 0, 1.0f + 2.0f * size); // a small hit rings shorter
    Add(out, t, 0.3, Voice::Kick, 31, vel, 0, 1.0f);
}

// The heaviest blows (the logo's landings, the terrain's start, the fire
// stage's flash) carry a low body under the hit: without it they are bright
// clicks, and a flash that whites out the screen wants the speaker to move.
void HeavyHit(Notes& out, double t, float pitch, float size, float vel)
{
    Hit(out, t, pitch, size, vel);
    Add(out, t, 0.1, Voice::Thump, 29, vel);
}

// ---- sections ---------------------------------------------------------------------------

// Under the jittering loading picture: a low drone, a distorted heartbeat,
// glitch ticks that thin out as the picture settles (4.0 to 7.6 s), a bell
// tolling each bar; a riser into the flash.
void ScoreJitter(Notes& out)
{
    const Section& s = Jitter;
    Add(out, 0.0, 9.2, Voice::Drone, 38, 0.9f, -0.1f, 320);
    Add(out, BeatTime(s, 4), 9.3 - BeatTime(s, 4), Voice::Drone, 45, 0.45f, 0.2f, 500);
    Add(out, 1.5, 7.8, Voice::Whine, 86, 0.5f, 0.4f);
    Add(out, 3.5, 5.8, Voice::Whine, 87, 0.35f, -0.4f);
    for (int beat = 0; beat < 16; beat += 2)
        Add(out, BeatTime(s, beat), 0.3, Voice::Heartbeat, 33, 0.65f + 0.025f * float(beat));
    for (int bar = 0; bar < 4; bar++)
        Add(out, BeatTime(s, bar * 4), 2.0, Voice::Bell, bar == 3 ? 63 : 62, 0.4f, 0.3f, 4.0f);
    Chords(out, s, 2, "d3 f3 a3 | d3 g3 bb3", Voice::Pad, 0.6f, 700);
    Noise dice = SeededNoise(101);
    for (double t = 0.05; t < 9.0;) {
        // Dense while the rows tear (to 4 s), fewer and fewer until 7.6 s.
        double density = t < 4.0 ? 12.0 : t < 7.6 ? 12.0 * (7.6 - t) / 3.6 + 0.4 : 0.4;
        t += (0.3 + 1.4 * NoiseRoll(dice)) / density;
        if (t >= 9.0)
            break;
        float len = 0.006f + 0.04f * NoiseRoll(dice) * NoiseRoll(dice);
        Add(out, t, len, Voice::Glitch, 60.0f + 36.0f * NoiseRoll(dice), 0.5f + 0.5f * NoiseRoll(dice),
            NoiseRoll(dice) * 1.6f - 0.8f, float(NoiseBits(dice) % 3));
    }
    Add(out, 7.3, 9.3 - RiserGap - 7.3, Voice::Riser, 50, 0.6f, 0, 19);
    Hit(out, 9.3, 38, 0.8f, 1.0f);
}

// The black pause: the flash's hit rings out, then a reversed swell sucks
// the air in towards the static.
void ScorePause(Notes& out)
{
    Add(out, 9.75, 0.85, Voice::Swell, 50, 0.9f);
    Add(out, 10.6, 0.2, Voice::Tom, 38, 0.8f);
}

// The strobe of the static scene, replayed at 60 frames a second: a flash
// when more than the interval has passed since the last one; the interval
// shrinks 800, 400, 200, 50 ms with the count.
int StrobeTimes(double* times, int max)
{
    const double frame = 1.0 / 60.0;
    int k = 0;
    while (k * frame <= Static.Start)
        k++;
    double start = k * frame, last = start, interval = 4.9;
    int count = 0, n = 0;
    for (; k * frame <= Static.End && n < max; k++) {
        double t = k * frame;
        if (t - last > interval + 1e-9) {
            times[n++] = t;
            last = t;
            interval = count < 4 ? 0.8 : count < 8 ? 0.4 : count < 20 ? 0.2 : 0.05;
            if (count < 24)
                count++;
        }
    }
    return n;
}

// Television static: a hiss whose band climbs, strings sliding up an
// octave, a pulsing bass, and drums struck with every flash as the strobe speeds up.
void ScoreStatic(Notes& out)
{
    const Section& s = Static;
    double len = s.End - s.Start;
    Add(out, s.Start, len, Voice::NoiseBed, 60, 0.55f, 0, 600, 5000);
    Add(out, s.Start, len, Voice::Strings, 50, 0.5f, -0.5f, 12);
    Add(out, s.Start, len, Voice::Strings, 51, 0.4f, 0.5f, 12);
    Add(out, s.Start + 3.0, len - 3.0, Voice::Strings, 57, 0.4f, 0.0f, 9);
    for (int beat = 0; beat < 12; beat += 2)
        Add(out, BeatTime(s, beat), 0.3, Voice::Heartbeat, 33, 0.7f);
    for (int k = 16; k < 64; k++) {
        float rise = float(k - 16) / 48.0f;
        Add(out, BeatTime(s, k * 0.5), BeatSeconds(s) * 0.4, Voice::SawBass, 38, 0.35f + 0.45f * rise, 0,
            0.2f + 0.6f * rise);
    }
    double flashes[64];
    int n = StrobeTimes(flashes, 64);
    for (int i = 0; i < n; i++) {
        double t = flashes[i];
        if (t >= s.End - 0.1) // a breath before the hit that ends the static
            break;
        if (i < 4) {
            Add(out, t, 0.3, Voice::Kick, 31, 0.9f, 0, 1.0f);
            Add(out, t, 0.3, Voice::Tom, 41.0f + 2.0f * float(i), 0.9f);
            Add(out, t, 0.1, Voice::Impact, 50.0f + float(i), 0.45f, 0, 0.1f);
        } else if (i < 8) {
            Add(out, t, 0.3, Voice::Kick, 31, 0.8f);
            Add(out, t, 0.2, Voice::Tom, 45.0f + float(i), 0.8f, (i % 2) ? 0.4f : -0.4f);
            Add(out, t, 0.2, Voice::Snare, 60, 0.6f);
        } else if (i < 20) {
            Add(out, t, 0.2, Voice::Snare, 60, 0.45f + 0.03f * float(i - 8));
            Add(out, t, 0.2, Voice::Tom, 48.0f + float(i - 8) * 0.7f, 0.6f, (i % 2) ? 0.5f : -0.5f);
            if (i % 2 == 0)
                Add(out, t, 0.3, Voice::Kick, 31, 0.7f);
        } else {
            Add(out, t, 0.05, Voice::Snare, 60, 0.35f + 0.3f * float(t - flashes[20]) / float(s.End - flashes[20]));
        }
    }
    // A small boom: the first word lands 0.9 s later and its blow must rise from a clear low end.
    Hit(out, s.End, 38, 0.4f, 1.0f);
    Add(out, s.End, 0.2, Voice::Snare, 60, 1.0f, 0, 1.0f);
}

// The logo: a low rumble between three blows, two of them the words landing
// (show times 24.6 and 26.3 s), and a riser into the flash before the scroller.
void ScoreLogo(Notes& out)
{
    Add(out, 23.75, 3.7, Voice::Drone, 38, 0.6f, 0, 250);
    Add(out, 23.9, 3.5, Voice::Whine, 81, 0.4f);
    HeavyHit(out, 24.6, 33, 1.0f, 1.0f);
    float dm[3] = { 50, 53, 57 }, bb[3] = { 46, 50, 53 };
    for (float p : dm)
        Add(out, 24.6, 0.4, Voice::Stab, p, 0.55f);
    HeavyHit(out, 26.3, 31, 1.0f, 1.0f);
    for (float p : bb)
        Add(out, 26.3, 0.4, Voice::Stab, p, 0.55f);
    Add(out, 26.5, 27.6 - RiserGap - 26.5, Voice::Riser, 57, 0.7f, 0, 12);
    Hit(out, 27.6, 45, 0.3f, 0.85f);
}

// The scroller's chiptune in A minor, four passes of four bars; each pass
// (from each flash) adds a layer.
const char* const ChipChordsA = "a3 c4 e4 | f3 a3 c4 | g3 b3 d4 | e3 g#3 b3";
const char* const ChipChordsB = "a3 c4 e4 | f3 a3 c4 | d3 f3 a3 | e3 g#3 d4";
const char* const ChipRootsA = "a2 f2 g2 e2";
const char* const ChipRootsB = "a2 f2 d2 e2";
const char* const ChipLeadA
    = "e5 . a5 . c6 b5 a5 e5 | f5 . a5 . c6 a5 f5 c5 | d5 . g5 . b5 a5 g5 d5 | e5 g#5 b5 e6 - d6 b5 g#5";
const char* const ChipLeadB
    = "a5 - - g5 a5 c6 b5 a5 | a5 - f5 - c5 - f5 a5 | d6 - - c6 a5 - f5 a5 | g#5 - e5 - b4 - d5 g#5";
const char* const ChipCounter = "c5 - - - - - - - | c5 - - - a4 - - - | a4 - - - f4 - - - | g#4 - - - - - - -";

void ChipPass(Notes& out, const Section& s, bool second, int layer)
{
    size_t mark = out.size();
    const char* chords = second ? ChipChordsB : ChipChordsA;
    const char* p = chords;
    for (int bar = 0; bar < 4; bar++) {
        char buf[32] = {};
        const char* end = std::strchr(p, '|');
        size_t len = end ? size_t(end - p) : std::strlen(p);
        std::memcpy(buf, p, std::min(len, sizeof buf - 1));
        Arp(out, s, bar, buf, 16, "0120+1+2+1+0+", Voice::ChipArp, 0.6f, 0.25f, 0, 12);
        if (layer >= 3)
            Arp(out, s, bar, buf, 32, "0+1+2+", Voice::ChipArp, 0.25f, -0.5f, 0.08f, 12);
        p = end ? end + 1 : p + len;
    }
    const char* roots = second ? ChipRootsB : ChipRootsA;
    if (layer >= 3)
        Bass(out, s, 0, roots, 16, "0 0 12 0 0 12 0 12 0 0 12 0 7 12 0 12", Voice::ChipBass, 0.9f, 0, 0.7f);
    else
        Bass(out, s, 0, roots, 8, "0 12 0 12 0 12 0 12", Voice::ChipBass, 0.9f, 0, 0.8f);
    Drums(out, s, 0, 4, 16, "X.....x.X.......", Voice::ChipKick, 1.0f);
    if (layer >= 3)
        Drums(out, s, 0, 4, 16, "X.......X.......", Voice::Kick, 0.5f, 33);
    Drums(out, s, 0, 4, 8, layer >= 2 ? "xXxXxXxX" : "x.x.x.x.", Voice::ChipHat, layer >= 2 ? 0.8f : 0.9f);
    if (layer >= 2)
        Drums(out, s, 0, 4, 16, ".x.o.x.o.x.o.x.o", Voice::ChipHat, 0.6f, 31, 0.3f);
    if (layer >= 1)
        Drums(out, s, 0, 4, 4, ".X.X", Voice::ChipSnare, 0.9f);
    if (layer >= 2) // a snare fill into the next pass
        Drums(out, s, 3, 4, 16, "............XxXX", Voice::ChipSnare, 0.7f);
    if (layer == 1)
        Line(out, s, 0, 0.5, ChipLeadA, Voice::ChipLead, 0.9f, 0.1f, 0.25f);
    if (layer == 2) {
        Line(out, s, 0, 0.5, ChipLeadB, Voice::ChipLead, 0.9f, 0.1f, 0.25f);
        Line(out, s, 0, 0.5, ChipCounter, Voice::ChipLead, 0.6f, -0.4f, 0.5f);
    }
    if (layer == 3) {
        Line(out, s, 0, 0.5, ChipLeadA, Voice::ChipLead, 0.85f, 0.25f, 0.25f);
        Line(out, s, 0, 0.5, ChipLeadA, Voice::ChipLead, 0.6f, -0.25f, 0.5f, -12);
    }
    // Everyone stops for the last eighth: the next flash hits into the gap.
    Gap(out, mark, BeatTime(s, 15.5), s.End);
    if (layer > 0)
        Hit(out, s.Start, 45, 0.15f, 0.8f);
}

void ScoreChip(Notes& out)
{
    ChipPass(out, ChipA, false, 0);
    ChipPass(out, ChipB, false, 1);
    ChipPass(out, ChipC, true, 2);
    ChipPass(out, ChipD, false, 3);
    HeavyHit(out, ChipD.End, 38, 0.5f, 1.0f);
}

// Terrain flight in D minor: eighth-note bass driving, pads, four on the
// floor; a bat squeaks from 58 s; a dark lead in the second half; three hits.
void ScoreTerrain(Notes& out)
{
    const Section& s = Terrain;
    const char* roots = "d2 d2 bb1 c2 d2 d2 g1 a1";
    Bass(out, s, 0, roots, 8, "0 0 12 0 0 0 12 0", Voice::SawBass, 0.9f, 0.6f, 0.7f);
    Chords(out, s, 0, "d4 f4 a4 | d4 f4 a4 | bb3 d4 f4 | c4 e4 g4 | d4 f4 a4 | d4 f4 a4 | g3 bb3 d4 | a3 c#4 e4",
        Voice::Pad, 0.75f, 1100);
    Drums(out, s, 0, 8, 4, "XXXX", Voice::Kick, 0.9f);
    Drums(out, s, 0, 8, 8, ".x.x.x.x", Voice::Hat, 0.7f);
    Drums(out, s, 2, 8, 4, ".X.X", Voice::Snare, 0.75f);
    Drums(out, s, 4, 8, 4, ".X.X", Voice::Clap, 0.5f);
    Drums(out, s, 4, 8, 16, "oxoxoxoxoxoxoxox", Voice::Shaker, 0.5f);
    Drums(out, s, 7, 8, 16, "........X.XxXXXX", Voice::Snare, 0.6f);
    Line(out, s, 16, 1, "d5 - f5 - | e5 - c5 - | d5 - bb4 - | c#5 - e5 -", Voice::SawLead, 0.75f, 0.15f, 0.2f);
    static const double squeaks[] = { 58.0, 58.85, 60.3, 61.15, 62.75, 64.1, 64.9, 65.6 };
    int k = 0;
    for (double t : squeaks) {
        Add(out, t, 0.2, Voice::Squeak, 98.0f + float(k % 3) * 2.0f, 0.7f, (k % 2) ? 0.6f : -0.6f);
        k++;
    }
    // The three hits, each with a brass stab of the cadence D minor, B flat, A.
    static const double times[3] = { 66.29, 66.73, 67.2 };
    static const float stabs[3][3] = { { 50, 53, 57 }, { 46, 50, 53 }, { 45, 49, 52 } };
    static const float booms[3] = { 38, 34, 33 };
    for (int h = 0; h < 3; h++) {
        Hit(out, times[h], booms[h], h == 2 ? 0.5f : 0.1f, 1.0f);
        for (float p : stabs[h])
            Add(out, times[h], 0.35, Voice::Stab, p, 0.6f);
    }
}

// The flesh tunnel in E phrygian: a heartbeat kick, a squelching bass,
// shaker and claps; wet blips join with the blood cells (72.15 s); from 77 s,
// as the squares go black, the instruments leave one by one.
void ScoreTunnel(Notes& out)
{
    const Section& s = Tunnel;
    double dropAt = (77.0 - s.Start) / BeatSeconds(s); // beat where blackout begins
    int drop = int(std::ceil(dropAt));
    auto before = [&](double beat, int leaveBeat) { return beat < leaveBeat; };
    // Acid line: one bar of sixteenths, accents and slides, over E, E, F, E, E, E, G, F.
    static const int offs[16] = { 0, -100, 0, 12, -100, 0, 1, -100, 0, -100, 12, 0, -100, 3, 1, -100 };
    static const float accents[16] = { 1, 0, 0.3f, 0.8f, 0, 0.2f, 0.6f, 0, 0.9f, 0, 0.7f, 0.2f, 0, 0.6f, 0.4f, 0 };
    static const float slides[16] = { 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0 };
    const char* roots = "e2 e2 f2 e2 e2 e2 g2 f2";
    const char* r = roots;
    float root;
    for (int bar = 0; NextToken(r, root); bar++)
        for (int k = 0; k < 16; k++) {
            double beat = bar * 4 + k * 0.25;
            if (offs[k] == -100 || !before(beat, drop + 4))
                continue;
            Add(out, BeatTime(s, beat), BeatSeconds(s) * 0.2, Voice::AcidBass, root + float(offs[k]), 0.8f, 0,
                accents[k], slides[k]);
        }
    for (int bar = 0; bar < 8; bar++)
        for (int k = 0; k < 16; k++) {
            double beat = bar * 4 + k * 0.25;
            static const char kick[] = "X..x....X..x....";
            if (kick[k] != '.') {
                float fade = beat < drop ? 1.0f : 1.0f - 0.6f * float(beat - drop) / float(32 - drop);
                Add(out, BeatTime(s, beat), 0.3, Voice::Kick, 33, (kick[k] == 'X' ? 1.0f : 0.6f) * fade);
            }
            if (before(beat, drop))
                Add(out, BeatTime(s, beat), 0.05, Voice::Shaker, 60, (k % 2 ? 0.4f : 0.7f), 0.3f);
            if (k % 8 == 4 && bar >= 2 && before(beat, drop + 2))
                Add(out, BeatTime(s, beat), 0.1, Voice::Clap, 60, 0.6f, -0.1f);
        }
    Add(out, s.Start, (s.End - s.Start) - 1.0, Voice::Drone, 40, 0.5f, 0, 600);
    Chords(out, s, 0, "e4 g4 b4 | f4 a4 c5 | e4 g4 b4 | d4 f4 a4 | e4 g4 b4 | f4 a4 c5", Voice::Pad, 0.55f, 900);
    Noise dice = SeededNoise(202);
    static const float blips[6] = { 76, 79, 81, 83, 86, 88 };
    double cells = (72.15 - s.Start) / BeatSeconds(s);
    Add(out, 72.15, 0.2, Voice::Blip, 79, 0.9f);
    for (double beat = std::ceil(cells * 4) / 4; beat < drop + 1; beat += 0.25)
        if (NoiseRoll(dice) < 0.4f)
            Add(out, BeatTime(s, beat), 0.1, Voice::Blip, blips[NoiseBits(dice) % 6], 0.5f + 0.4f * NoiseRoll(dice),
                NoiseRoll(dice) * 1.4f - 0.7f);
}

// Magenta blobs: slow pads, a sine bass, a bell melody with echoes, a soft
// plucked arpeggio, and a choir's hum in the second half; swells into the climax.
void ScoreBlobs(Notes& out)
{
    const Section& s = Blobs;
    const char* chords = "f3 a3 c4 e4 | e3 g3 b3 d4 | d3 f3 a3 c4 e4 | a3 b3 c4 e4 | f3 a3 c4 e4 | g3 b3 d4 e4 | e3 g3 "
                         "b3 d4 | e3 g#3 b3 d4";
    Chords(out, s, 0, chords, Voice::Pad, 0.85f, 950);
    Line(out, s, 0, 4, "f2 e2 d2 a2 f2 g2 e2 e2", Voice::Sub, 0.55f);
    Line(out, s, 0, 1,
        "a5 - e5 - | g5 - d5 - | f5 e5 d5 c5 | e5 - - - | a5 c6 b5 a5 | g5 - d5 - | e5 f5 g5 b5 | g#5 - - -",
        Voice::Bell, 0.55f, 0.2f, 3.0f);
    static const char* const arps[8] = { "f3 a3 c4 e4", "e3 g3 b3 d4", "d3 f3 a3 c4", "a3 b3 c4 e4", "f3 a3 c4 e4",
        "g3 b3 d4 e4", "e3 g3 b3 d4", "e3 g#3 b3 d4" };
    for (int bar = 0; bar < 8; bar++)
        Arp(out, s, bar, arps[bar], 8, "01231+20+", Voice::Pluck, 0.35f, -0.3f, 0.9f, 12);
    Chords(out, s, 4, "c5 e5 | b4 d5 | b4 d5 | b4 d5", Voice::Choir, 0.45f, 0.1f);
    Add(out, 95.0, s.End - RiserGap - 95.0, Voice::Riser, 52, 0.6f, 0, 14);
    Add(out, 96.4, s.End - RiserGap - 96.4, Voice::Swell, 50, 0.7f);
}

// The climax in D minor, four passes over the fire stage's changes, a fill
// before each, and the slide's riser.
const char* const ThemeLead
    = "d5 - f5 a5 - g5 f5 e5 | f5 - d5 - bb4 - d5 f5 | g5 - e5 c5 - e5 g5 c6 | a5 - c#6 - e6 - c#6 a5";
const char* const ThemeVary
    = "g5 - bb5 d6 - c6 bb5 a5 | a5 - f5 - d5 - f5 a5 | bb5 - a5 g5 - f5 g5 a5 | e5 f5 g5 a5 c#6 - e6 -";
const char* const ThemeHigh
    = "d5 - f5 a5 - g5 f5 e5 | f5 - d5 - bb4 - d5 f5 | g5 - bb5 d6 - c6 bb5 a5 | a5 - c#6 - e6 - c#6 a5";
const char* const ThemeHarm
    = "a4 - d5 f5 - e5 d5 c#5 | d5 - bb4 - f4 - bb4 d5 | d5 - g5 bb5 - a5 g5 f5 | e5 - a5 - c#6 - a5 e5";

void ClimaxPass(Notes& out, const Section& s, const char* chords, const char* roots, int layer)
{
    if (layer == 0) // the fire stage's flash
        HeavyHit(out, s.Start, 38, 0.4f, 1.0f);
    else
        Hit(out, s.Start, 38, 0.4f, 1.0f);
    Add(out, s.Start, 0.2, Voice::Snare, 60, 0.9f, 0, 0.6f);
    Chords(out, s, 0, chords, Voice::Pad, 0.8f, 2200, float(BeatSeconds(s)));
    Bass(out, s, 0, roots, 16, "0 0 12 0 0 0 12 0 0 0 12 0 0 12 0 12", Voice::SawBass, 0.85f, 0.7f, 0.7f);
    Drums(out, s, 0, 4, 4, "XXXX", Voice::Kick, 1.0f, 31, 0, 0.5f);
    Drums(out, s, 0, 4, 4, ".X.X", Voice::Snare, 0.85f);
    Drums(out, s, 0, 4, layer >= 1 ? 16 : 8, layer >= 1 ? "xoXoxoXo" : "xX", Voice::Hat, 0.6f, 31, 0.2f);
    if (layer >= 2)
        Drums(out, s, 0, 4, 8, ".X", Voice::OpenHat, 0.45f, 31, -0.2f);
    if (layer >= 3)
        Drums(out, s, 0, 4, 4, ".X.X", Voice::Clap, 0.6f);
    // The fill: the last two beats of the pass, snare and falling toms.
    double fill = s.Beats * s.Bars - 2;
    static const float toms[8] = { 55, 55, 52, 52, 48, 48, 45, 43 };
    for (int k = 0; k < 8; k++) {
        double t = BeatTime(s, fill + k * 0.25);
        Add(out, t, 0.1, Voice::Snare, 60, 0.5f + 0.06f * float(k));
        if (layer >= 1)
            Add(out, t, 0.2, Voice::Tom, toms[k], 0.7f, 0.5f - 0.14f * float(k));
    }
    if (layer == 1)
        Line(out, s, 0, 0.5, ThemeLead, Voice::SawLead, 0.8f, 0.1f, 0.3f);
    if (layer == 2) {
        Line(out, s, 0, 0.5, ThemeVary, Voice::SawLead, 0.8f, 0.1f, 0.5f);
        static const char* const arps[4] = { "g3 bb3 d4", "d4 f4 a4", "bb3 d4 f4", "a3 c#4 e4" };
        for (int bar = 0; bar < 4; bar++)
            Arp(out, s, bar, arps[bar], 16, "0120+1+2+1+0+", Voice::Pluck, 0.35f, -0.35f, 0.25f, 12);
    }
    if (layer == 3) {
        Line(out, s, 0, 0.5, ThemeHigh, Voice::SawLead, 0.8f, 0.2f, 0.6f);
        Line(out, s, 0, 0.5, ThemeHarm, Voice::SawLead, 0.55f, -0.3f, 0.4f);
        static const char* const arps[4] = { "d4 f4 a4", "bb3 d4 f4", "g3 bb3 d4", "a3 c#4 e4" };
        for (int bar = 0; bar < 4; bar++)
            Arp(out, s, bar, arps[bar], 16, "0120+1+2+1+0+", Voice::Pluck, 0.3f, -0.35f, 0.25f, 12);
    }
}

void ScoreClimax(Notes& out)
{
    ClimaxPass(out, ClimaxA, "d4 f4 a4 | bb3 d4 f4 | c4 e4 g4 | a3 c#4 e4", "d2 bb1 c2 a1", 0);
    ClimaxPass(out, ClimaxB, "d4 f4 a4 | bb3 d4 f4 | c4 e4 g4 | a3 c#4 e4", "d2 bb1 c2 a1", 1);
    ClimaxPass(out, ClimaxC, "g3 bb3 d4 | d4 f4 a4 | bb3 d4 f4 | a3 c#4 e4", "g1 d2 bb1 a1", 2);
    ClimaxPass(out, ClimaxD, "d4 f4 a4 | bb3 d4 f4 | g3 bb3 d4 | a3 c#4 e4", "d2 bb1 g1 a1", 3);
    // The slide: pedal bass, a roll that doubles its speed, a riser; a hit
    // where the greetings begin.
    const Section& s = Slide;
    Hit(out, s.Start, 38, 0.4f, 0.9f);
    Chords(out, s, 0, "bb3 d4 f4 | a3 c#4 e4", Voice::Pad, 0.8f, 2600);
    Bass(out, s, 0, "bb1 a1", 8, "0 0 0 0 0 0 0 0", Voice::SawBass, 0.8f, 0.8f, 0.6f);
    Drums(out, s, 0, 1, 8, "XxXxXxXx", Voice::Snare, 0.6f);
    Drums(out, s, 1, 2, 16, "xxxxxxxxXXXXXXXX", Voice::Snare, 0.8f);
    Drums(out, s, 0, 2, 4, "XXXX", Voice::Kick, 0.9f);
    Line(out, s, 0, 4, "d6 c#6", Voice::SawLead, 0.6f, 0.0f, 0.8f);
    Add(out, s.Start, s.End - s.Start - RiserGap, Voice::Riser, 45, 0.9f, 0, 24);
}

// The greetings: an eerie theme in A harmonic minor on a glassy lead, four
// phrases of four bars; pads and bass throughout, plucked arpeggios and a
// half-time beat from the second phrase, a riser and roll into the flash.
void ScoreGreetings(Notes& out)
{
    const Section& s = Greetings;
    Hit(out, s.Start, 45, 0.5f, 0.8f);
    const char* chords = "a3 c4 e4 | f3 a3 c4 | d3 f3 a3 | e3 g#3 b3 | a3 c4 e4 | f3 a3 c4 | d3 f3 a3 | e3 g#3 b3 | "
                         "f3 a3 c4 | g3 b3 d4 | e3 g3 b3 | a3 c4 e4 | d3 f3 a3 | e3 g#3 b3 | f3 a3 c4 | e3 g#3 b3";
    Chords(out, s, 0, chords, Voice::Pad, 0.7f, 900);
    Line(out, s, 0, 4, "a2 f2 d2 e2 a2 f2 d2 e2 f2 g2 e2 a2 d2 e2 f2 e2", Voice::Sub, 0.6f);
    Line(out, s, 0, 0.5,
        "e5 - - - a5 - b5 c6 | b5 - a5 - f5 - - - | d5 - f5 a5 g#5 - f5 e5 | e5 - - - - - - - | "
        "e5 - - - a5 - b5 c6 | e6 - - d6 c6 - b5 - | a5 - f5 - d5 - f5 a5 | g#5 - - - b5 - - - | "
        "c6 - - a5 f5 - a5 c6 | d6 - - b5 g5 - b5 d6 | e6 - d6 - b5 - g5 - | a5 - - - e5 - c5 - | "
        "d5 - f5 a5 d6 - c6 a5 | g#5 - b5 - e6 - d6 - | c6 - a5 - f5 - a5 c6 | b5 - - - - - - -",
        Voice::GlassLead, 0.85f, 0.1f);
    Line(out, s, 32, 0.5, "c6 - - a5 f5 - a5 c6 | d6 - - b5 g5 - b5 d6 | e6 - d6 - b5 - g5 - | a5 - - - e5 - c5 -",
        Voice::Bell, 0.3f, 0.35f, 2.0f, 12);
    static const char* const arps[16]
        = { "a3 c4 e4", "f3 a3 c4", "d3 f3 a3", "e3 g#3 b3", "a3 c4 e4", "f3 a3 c4", "d3 f3 a3", "e3 g#3 b3",
              "f3 a3 c4", "g3 b3 d4", "e3 g3 b3", "a3 c4 e4", "d3 f3 a3", "e3 g#3 b3", "f3 a3 c4", "e3 g#3 b3" };
    for (int bar = 4; bar < 16; bar++)
        Arp(out, s, bar, arps[bar], 8, "0120+2102", Voice::Pluck, 0.4f, -0.4f, 0.6f);
    Add(out, s.Start, 18.0, Voice::Whine, 88, 0.25f, 0.5f);
    Drums(out, s, 4, 15, 8, "X....X..", Voice::Kick, 0.85f);
    Drums(out, s, 4, 15, 4, "..X.", Voice::Snare, 0.7f, 31, 0, 0.6f);
    Drums(out, s, 4, 15, 8, "xoxoxoxo", Voice::Shaker, 0.6f);
    Drums(out, s, 8, 15, 16, "..x...x...x...xx", Voice::Hat, 0.4f, 31, 0.3f);
    Drums(out, s, 15, 16, 16, "xxxxxxxxXXXXXXXX", Voice::Snare, 0.7f);
    Drums(out, s, 14, 16, 4, "XXXX", Voice::Kick, 0.8f);
    Add(out, BeatTime(s, 56), s.End - BeatTime(s, 56) - RiserGap, Voice::Riser, 45, 0.9f, 0, 24);
    Hit(out, s.End, 45, 0.6f, 1.0f);
}

// The turning heart: a music-box waltz with a choir; the beat and bass enter
// with the wallpaper's pulse (169.8 s).
void WaltzPart(Notes& out, const Section& s, const char* melody, const char* roots, const char* chords, float vowel)
{
    Line(out, s, 0, 0.5, melody, Voice::MusicBox, 0.8f, 0.15f);
    // The box's own left hand: the root on one, the chord on two and three.
    const char* r = roots;
    float root;
    for (int bar = 0; NextToken(r, root); bar++) {
        Add(out, BeatTime(s, bar * 3), 0.4, Voice::MusicBox, root + 12, 0.55f, -0.2f);
        for (int beat = 1; beat < 3; beat++) {
            Add(out, BeatTime(s, bar * 3 + beat), 0.3, Voice::MusicBox, root + 19, 0.35f, -0.3f);
            Add(out, BeatTime(s, bar * 3 + beat), 0.3, Voice::MusicBox, root + 24, 0.3f, -0.3f);
        }
    }
    Chords(out, s, 0, chords, Voice::Choir, 0.55f, vowel);
}

void ScoreHeart(Notes& out)
{
    WaltzPart(out, HeartA, "a5 - c6 - e6 d6 | c6 - a5 - f5 - | d6 - f6 - e6 d6 | b5 - g#5 - e5 -", "a3 f3 d3 e3",
        "a3 c4 e4 | a3 c4 f4 | a3 d4 f4 | g#3 b3 e4", 0.15f);
    const Section& s = HeartB;
    WaltzPart(out, s,
        "a5 - c6 - e6 d6 | c6 - a5 - f5 a5 | d6 - f6 - a6 f6 | e6 - - - g#5 - | "
        "f6 - e6 - c6 - | d6 - c6 - a5 - | b5 - g#5 - e5 g#5 | a5 - c#6 - e6 -",
        "a3 f3 d3 e3 f3 d3 e3 a3",
        "a3 c4 e4 | a3 c4 f4 | a3 d4 f4 | g#3 b3 e4 | a3 c4 f4 | a3 d4 f4 | g#3 b3 e4 | a3 c#4 e4", 0.85f);
    Add(out, s.Start, 0.1, Voice::Crash, 60, 0.7f, 0, 2.5f);
    Drums(out, s, 0, 8, 3, "X..", Voice::Kick, 1.0f);
    Drums(out, s, 0, 8, 6, "....x.", Voice::Kick, 0.5f);
    Drums(out, s, 0, 8, 3, "..X", Voice::Snare, 0.75f, 31, 0, 0.5f);
    Drums(out, s, 0, 8, 6, "xoxoxo", Voice::Hat, 0.5f, 31, 0.25f);
    Drums(out, s, 7, 8, 12, "......xxXXXX", Voice::Snare, 0.6f);
    Line(out, s, 0, 3, "a2 f2 d2 e2 f2 d2 e2 a2", Voice::SawBass, 0.7f, 0, 0.1f, 0, 0.95f);
    Hit(out, s.End, 38, 0.6f, 1.0f);
}

// The outro in D minor: the climax theme slowed down on bells over pads,
// a half-time beat for four bars, then pads, choir and bells alone as the
// picture fades; a last chord rings into the tail.
void ScoreOutro(Notes& out)
{
    const Section& s = Outro;
    Chords(out, s, 0, "d4 f4 a4 | bb3 d4 f4 | f3 a3 c4 | a3 c#4 e4 | d4 f4 a4 | g3 bb3 d4 | a3 c#4 e4", Voice::Pad,
        0.8f, 1300);
    Add(out, BeatTime(s, 28), 196.0 - BeatTime(s, 28) + 1.5, Voice::Pad, 50, 0.8f, -0.3f, 1000);
    Add(out, BeatTime(s, 28), 196.0 - BeatTime(s, 28) + 1.5, Voice::Pad, 53, 0.8f, 0.0f, 1000);
    Add(out, BeatTime(s, 28), 196.0 - BeatTime(s, 28) + 1.5, Voice::Pad, 57, 0.8f, 0.3f, 1000);
    Line(out, s, 0, 4, "d2 bb1 f2 a1 d2 g1 a1 d2", Voice::Sub, 0.6f);
    Line(out, s, 0, 1,
        "d5 - f5 a5 | bb5 - a5 f5 | f5 - c5 - | e5 - - - | d5 - f5 a5 | bb5 - a5 g5 | e5 - c#5 e5 | d5 - - -",
        Voice::Bell, 0.6f, 0.2f, 4.0f);
    Chords(out, s, 4, "a4 d5 | bb4 d5 | a4 c#5 | a4 d5", Voice::Choir, 0.5f, 0.5f);
    Drums(out, s, 0, 4, 8, "X...X..x", Voice::Kick, 0.8f);
    Drums(out, s, 0, 4, 4, "..X.", Voice::Snare, 0.6f, 31, 0, 0.7f);
    Drums(out, s, 0, 4, 8, "xoxoxoxo", Voice::Hat, 0.45f, 31, 0.2f);
    Add(out, BeatTime(s, 30), 4.0, Voice::Drone, 38, 0.5f, 0, 300);
    Add(out, 196.0, 0.1, Voice::Bell, 62, 0.4f, 0, 4.0f);
}

} // namespace

const double MusicCues[] = { 9.3, 23.7, 24.6, 26.3, 27.6, 34.1, 40.7, 47.3, 53.9, 66.29, 66.73, 67.2, 97.5, 104.1,
    110.7, 117.3, 163.3, 183.0 };
const int MusicCueCount = int(sizeof MusicCues / sizeof MusicCues[0]);

std::vector<Note> ComposeScore()
{
    Notes out;
    out.reserve(8000);
    ScoreJitter(out);
    ScorePause(out);
    ScoreStatic(out);
    ScoreLogo(out);
    ScoreChip(out);
    ScoreTerrain(out);
    ScoreTunnel(out);
    ScoreBlobs(out);
    ScoreClimax(out);
    ScoreGreetings(out);
    ScoreHeart(out);
    ScoreOutro(out);
    return out;
}

float EchoSecondsAt(double t)
{
    const Section* at = RunningOrder[0];
    for (const Section* s : RunningOrder)
        if (t >= s->Start)
            at = s;
    return float(BeatSeconds(*at) * 0.75);
}

float MasterGainAt(double t)
{
    const Section* at = RunningOrder[0];
    for (const Section* s : RunningOrder)
        if (t >= s->Start)
            at = s;
    // Each section's level, ramping across it; the steps between sections
    // fall on cues, under a hit or in a hush.
    double u = std::min(std::max((t - at->Start) / (at->End - at->Start), 0.0), 1.0);
    double db = at->FromDb + (at->ToDb - at->FromDb) * u;
    // The picture fades from 189.6 s to 196 s; the music sinks with it
    // (by 18 dB), and the tail keeps sinking.
    if (t > 189.6)
        db += t < 196.0 ? -18.0 * (t - 189.6) / 6.4 : -18.0 - 4.0 * (t - 196.0);
    double fadeIn = std::min(t / 0.02, 1.0);
    return float(fadeIn * std::pow(10.0, db / 20.0));
}
