// A long Vorbis stream decoded while it plays (vorbis_stream.cpp); used by
// the sound decoder only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

struct ResampleSource;

// The stream as a source the mixer converts while it plays, or null when it
// is not one: shorter than minFrames source frames, unseekable, chained, or
// outside the usable rates and lengths. data must outlive the source.
std::shared_ptr<const ResampleSource> OpenStreamedVorbis(const uint8_t* data, size_t size, int64_t minFrames);
