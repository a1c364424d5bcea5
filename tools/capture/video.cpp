// --video: the frames scaled here by the desktop's own sharp scaler, then
// encoded by the system's ffmpeg with the sound added at the end. ffmpeg
// writes beside the final file under temporary names; file names reach it
// as file: URLs, so a name starting with '-' is never taken for an option.
#include <cerrno>

#include "tools/capture/child/child.h"
#include "platform/device/sharp_scale.h"
#include "tools/capture/capture.h"

static std::string VideoPath;          // the file asked for
static std::string PicturePart;        // the encoded picture alone, before the sound is added
static std::string SoundPart;          // the sound, for the last step
static OutputFile Whole;               // the finished video under its temporary name
static int VideoW = 640, VideoH = 480; // --video-size
static ChildProcess Encoder;           // ffmpeg, reading frames
static bool VideoBroken = false;       // ffmpeg failed; reported, nothing more is sent
static SharpScalePlan Plan;            // the frame to the shown area
static ShownRect Area;                 // where the frame goes in the video's picture
static std::vector<uint32_t> Picture;  // one video frame, top row first; the bars stay black
static std::vector<uint8_t> Rgb;       // the same as ffmpeg reads it

static void RemoveParts()
{
    for (const std::string* part : { &PicturePart, &SoundPart, &Whole.Partial }) {
        std::remove(part->c_str());
        ForgetPart(*part);
    }
}

static void ReportFfmpeg(const std::string& why)
{
    std::fprintf(stderr, "quillmoor-capture: ffmpeg could not make %s: %s\n", VideoPath.c_str(), why.c_str());
}

bool VideoOpen(const std::string& path, int fps, int width, int height)
{
    VideoPath = path;
    VideoW = width;
    VideoH = height;
    PicturePart = PartialName(path, "-picture.mkv");
    SoundPart = PartialName(path, "-sound.wav");
    // Made now, so a folder that cannot hold the video is known before the run.
    if (!OpenOutput(Whole, path))
        return false;
    NotePart(PicturePart);
    NotePart(SoundPart);
    std::fclose(Whole.File);
    Whole.File = nullptr;
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::vector<std::string> args = { "ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
        size, "-r", std::to_string(fps), "-i", "pipe:0" };
    if (width == 640 && height == 480)
        args.insert(args.end(), { "-pix_fmt", "yuv420p" });
    else // HD sizes take the HD colour matrix
        args.insert(args.end(),
            { "-vf", "scale=out_color_matrix=bt709:out_range=tv:flags=accurate_rnd+full_chroma_int,format=yuv420p",
                "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709" });
    // CRF 16 tuned for grain keeps the static and the starfield crisp: plain
    // CRF 16 smears 1080p static to about 33 dB, this keeps it near 40.
    args.insert(args.end(),
        { "-c:v", "libx264", "-preset", "veryfast", "-tune", "grain", "-crf", "16", "-profile:v", "high",
            "file:" + PicturePart });
    if (!StartChild(args, true, Encoder)) {
        std::fprintf(stderr, "quillmoor-capture: --video needs the system's ffmpeg, which could not be started\n");
        RemoveParts();
        return false;
    }
    VideoBroken = false;
    return true;
}

void VideoFrame(const uint32_t* pixels, int w, int h)
{
    if (VideoBroken || Encoder.Id < 0)
        return;
    if (Plan.SourceW != w || Plan.SourceH != h || Picture.empty()) {
        Area = FitFourThree(VideoW, VideoH);
        PlanSharpScale(Plan, w, h, Area.W, Area.H);
        Picture.assign(size_t(VideoW) * size_t(VideoH), 0);
        Rgb.resize(Picture.size() * 3);
    }
    RunSharpScale(
        Plan, pixels, reinterpret_cast<uint8_t*>(Picture.data() + size_t(Area.Y) * VideoW + Area.X), VideoW * 4, false);
    uint8_t* dst = Rgb.data();
    for (uint32_t p : Picture) {
        dst[0] = uint8_t(p);
        dst[1] = uint8_t(p >> 8);
        dst[2] = uint8_t(p >> 16);
        dst += 3;
    }
    if (WriteToChild(Encoder, Rgb.data(), Rgb.size()))
        return;
    // ffmpeg stopped reading: say why now, not after the rest of the run.
    std::string why;
    FinishChild(Encoder, why);
    ReportFfmpeg(why);
    RemoveParts();
    VideoBroken = true;
}

bool VideoClose(const std::vector<int16_t>& stereo)
{
    if (VideoBroken || Encoder.Id < 0)
        return false;
    std::string why;
    if (!FinishChild(Encoder, why)) {
        ReportFfmpeg(why);
        RemoveParts();
        return false;
    }
    bool ok = WriteWav(SoundPart, stereo, 44100);
    ChildProcess mux;
    // -nostdin: this ffmpeg's standard input is ours, which it must not read.
    if (ok
        && !StartChild({ "ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", "file:" + PicturePart, "-i",
                           "file:" + SoundPart, "-c:v", "copy", "-c:a", "aac", "-b:a", "256k", "-movflags",
                           "+faststart", "-shortest", "file:" + Whole.Partial },
            false, mux)) {
        std::fprintf(stderr, "quillmoor-capture: --video needs the system's ffmpeg, which could not be started\n");
        ok = false;
    }
    if (ok && !FinishChild(mux, why)) {
        ReportFfmpeg(why);
        ok = false;
    }
    if (ok && std::rename(Whole.Partial.c_str(), VideoPath.c_str()) != 0) {
        ReportCannotWrite(VideoPath, errno);
        ok = false;
    }
    RemoveParts();
    return ok;
}
