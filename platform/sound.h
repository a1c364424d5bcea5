// The show's whole view of its sound platform: decoded sounds mixed into one
// 44100 Hz 16-bit stereo output. Called from the show's thread only; every
// change takes effect at the next mixed buffer.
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
// an Ogg Vorbis stream, decoded whole and converted now; the bytes are not
// kept. 0 when the bytes cannot be read.
void StartSound(SoundHandle s);
// Stops any playing of s, then plays it once from its beginning.
void HaltSound(SoundHandle s);
void SetVolume(SoundHandle s, int volume);
// 0..100 (clamped); samples scale by (v * 128 / 100) / 128.
void SuspendSound(SoundHandle s);
void ContinueSound(SoundHandle s);
void SetSoundPosition(SoundHandle s, int64_t ms, int unit);
// Jumps a playing (or paused) s to ms from its beginning; nothing otherwise.
void ReleaseSound(SoundHandle s);
// Stops and frees s; the handle is never handed out again.

int SoundsHeld(); // sounds loaded and not yet released; for tests and tools
int64_t SoundLengthFrames(SoundHandle s);
// Sample frames at 44100 Hz; 0 for null. For tests and tools.
