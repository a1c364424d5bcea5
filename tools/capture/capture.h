// quillmoor-capture: the whole program on the headless device, with its
// frames, sound, frame log and timings written out.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct CaptureOptions
{
    int Fps = 60;                                       // virtual frames per second
    uint64_t Seed = 1;                                  // the show's random seed
    std::vector<struct HeadlessKeyEvent> Keys;          // scripted key events
    std::vector<int64_t> PngAt;                         // show times
    std::vector<std::pair<int64_t, int64_t>> PngFrames; // inclusive index ranges
    std::string OutDir = ".";
    std::string FramesCsv, AudioFile, VideoFile, DumpDir;
    int VideoWidth = 640, VideoHeight = 480; // --video-size
    bool Stats = false;
};

// Parses argv; on a bad option prints the usage and returns false.
bool ParseCaptureOptions(int argc, char** argv, CaptureOptions& options);
// False, having named both options, when two outputs are one file: the same
// file where it exists, otherwise the same name in the same real folder.
bool OutputsApart(const CaptureOptions& options);

// Every output is written under a temporary name beside its final one
// (NAME.partial-PID.EXT) and renamed only once complete, so a cut file never
// carries the name of a whole one. Failures are reported on standard error
// with the file's name and the system's reason.
struct OutputFile
{
    std::string Path;     // the name asked for
    std::string Partial;  // the name it has while being written
    FILE* File = nullptr; // open while being written
};

// DIR/STEM.EXT becomes DIR/STEM.partial-PID plus tail, or plus .EXT when tail is empty.
std::string PartialName(const std::string& path, const std::string& tail);
// Part files are noted while they exist (OpenOutput and FinishOutput do it
// for theirs), so RemoveLiveParts can take them away in an end at once. It
// allocates nothing and may run on any thread.
void NotePart(const std::string& name);
void ForgetPart(const std::string& name);
void RemoveLiveParts();
bool OpenOutput(OutputFile& out, const std::string& path);
// Flushes, closes and renames; on any failure reports it and removes the partial file.
bool FinishOutput(OutputFile& out);
// Reports the failure of a write to it (errno), closes and removes it.
void AbandonOutput(OutputFile& out);
void ReportCannotWrite(const std::string& path, int error);
// Flushes standard output; false, having said why on standard error, when
// what went there was lost.
bool StandardOutputWritten();

bool WritePng(const std::string& path, const uint32_t* bottomUpPixels, int width, int height);
bool WriteWav(OutputFile& out, const std::vector<int16_t>& stereo, int rate);
bool WriteWav(const std::string& path, const std::vector<int16_t>& stereo, int rate);

// Encoding through the system's ffmpeg, frame by frame. Frames are scaled
// here exactly as the desktop scales them (the sharp scaler, the largest 4:3
// area, black bars), so ffmpeg only encodes. VideoOpen reports and returns
// false when the file cannot be made or ffmpeg cannot be started; a failure
// of ffmpeg later is reported with its own last line of error output when
// it happens, and VideoClose then returns false.
bool VideoOpen(const std::string& path, int fps, int width, int height);
void VideoFrame(const uint32_t* bottomUpPixels, int width, int height);
bool VideoClose(const std::vector<int16_t>& stereo);
