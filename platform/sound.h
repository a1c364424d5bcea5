// The show's whole view of its sound platform: sounds mixed into one 44100 Hz
// 16-bit stereo output. Called from the show's thread only; every change
// takes effect at the next mixed buffer.
#pragma once
#include <cstddef>
#include <cstdint>

using SoundHandle = int32_t; // 0 is the null handle

bool StartAudio();
// Opens the output; false if it cannot.
void StopAudio();
// Closes the output and frees every sound still held.

SoundHandle SoundFromMemory(const uint8_t* data, size_t size);
// A strict RIFF WAVE (PCM 8/16 bit, "fmt " directly before "data") or else
// an Ogg Vorbis stream. 0 when the bytes cannot be read. Most sounds are
// decoded whole now and the bytes are not kept. A long Vorbis stream (see
// SetStreamedFrames) is decoded while it plays instead, ahead of the mixer:
// its bytes must then stay valid and unchanged until the sound is released.
// Such a sound lasts what its stream claims until decoding meets the
// stream's real end; if that comes earlier, the sound ends there, and
// SoundLengthFrames gives the real length from then on.
void StartSound(SoundHandle s);
// Stops any playing of s, then plays it once from its beginning.
void HaltSound(SoundHandle s);
void SetVolume(SoundHandle s, int volume);
// 0..100 (clamped); samples scale by (v * 128 / 100) / 128.
void SuspendSound(SoundHandle s);
void ContinueSound(SoundHandle s);
// Resumes s where it was paused, as heard: the part still on its way to the
// listener when the call is made is passed over, so s is heard from there
// at the moment of the call.
void SetSoundPosition(SoundHandle s, int64_t ms, int unit);
// Jumps a playing (or paused) s so that the listener hears ms from its
// beginning at the moment of the call; nothing otherwise.
void ReleaseSound(SoundHandle s);
// Stops and frees s; the handle is never handed out again.

int SoundsHeld(); // sounds loaded and not yet released; for tests and tools
int64_t SoundLengthFrames(SoundHandle s);
// Sample frames at 44100 Hz; 0 for null. For tests and tools.
void SetStreamedFrames(int64_t frames);
// Vorbis streams claiming at least this many source frames are decoded while
// they play; default 2^20 (about 48 s at 22050 Hz). For tests and fuzzing.

// ---- the clock the picture follows ---------------------------------------------

void SyncClockToSound();
// From now on Millis() follows the sound the listener has heard (the output's
// consumed frames less its latency) instead of the monotonic clock. It never
// jumps at the change, never steps back, and stands still while the output
// stalls. Without an open output it keeps the monotonic clock.

struct SoundClockFigures
{
    double LargestGapMs = 0; // largest distance seen between picture and sound clock
    int64_t Realigned = 0;   // times the picture clock was set to the sound clock
    int64_t Stalls = 0;      // times the sound stood still while the picture ran on
    int64_t Underruns = 0;   // times the output ran out of sound (the device's count)
    int64_t OutputLosses = 0;  // times the output went away
    int64_t OutputReopens = 0; // times it was opened again after that
    const char* Output = "none"; // the output in use
    int64_t DelayReports = 0;    // clock reads that had the output's own delay; 0: it reports none
    double DelayFirstMs = 0, DelayLeastMs = 0, DelayMostMs = 0; // what the output said of its delay
};
SoundClockFigures SoundClockReport();
