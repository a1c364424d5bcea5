// quillmoor-capture: the whole program on the headless device, with its
// frames, sound, frame log and timings written out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CaptureOptions
{
    int Fps = 60;                       // virtual frames per second
    uint64_t Seed = 1;                  // the show's random seed
    std::vector<struct HeadlessKeyEvent> Keys; // scripted key events
    std::vector<int64_t> PngAt;         // show times
    std::vector<std::pair<int64_t, int64_t>> PngFrames; // inclusive index ranges
    std::string OutDir = ".";
    std::string FramesCsv, AudioFile, VideoFile, DumpDir;
    int VideoWidth = 640, VideoHeight = 480; // --video-size
    bool Stats = false;
};

// Parses argv; on a bad option prints the usage and returns false.
bool ParseCaptureOptions(int argc, char** argv, CaptureOptions& options);

bool WritePng(const std::string& path, const uint32_t* bottomUpPixels, int width, int height);
bool WriteWav(const std::string& path, const std::vector<int16_t>& stereo, int rate);

// Encoding through the system's ffmpeg, frame by frame; false with a message
// when ffmpeg cannot be started. Frames larger than 640 x 480 are scaled as
// the desktop does: nearest to the largest whole multiple that fits, one
// smooth step to the largest 4:3 area, black bars around it.
bool VideoOpen(const std::string& path, int fps, int width, int height);
void VideoFrame(const uint32_t* bottomUpPixels, int width, int height);
bool VideoClose(const std::vector<int16_t>& stereo);
