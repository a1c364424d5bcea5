// The capture's files: PNG frames, the WAV of the mix, and video through the
// system's ffmpeg (started without a shell, so no path is ever interpreted).
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/os.h"
#include "tools/capture/capture.h"

// Rows come bottom-up as words R | G << 8 | B << 16; PNG wants RGB top-down.
static void ToRgbTopDown(const uint32_t* pixels, int w, int h, std::vector<uint8_t>& rgb)
{
    rgb.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; y++) {
        const uint32_t* src = pixels + size_t(h - 1 - y) * w;
        uint8_t* dst = &rgb[size_t(y) * w * 3];
        for (int x = 0; x < w; x++, dst += 3) {
            dst[0] = uint8_t(src[x]);
            dst[1] = uint8_t(src[x] >> 8);
            dst[2] = uint8_t(src[x] >> 16);
        }
    }
}

bool WritePng(const std::string& path, const uint32_t* pixels, int w, int h)
{
    std::vector<uint8_t> rgb;
    ToRgbTopDown(pixels, w, h, rgb);
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = uint32_t(w);
    img.height = uint32_t(h);
    img.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&img, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

static void Le(std::vector<uint8_t>& v, uint32_t x, int bytes)
{
    for (int i = 0; i < bytes; i++)
        v.push_back(uint8_t(x >> (8 * i)));
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& stereo, int rate)
{
    uint32_t data = uint32_t(stereo.size() * 2);
    std::vector<uint8_t> h;
    for (char c : std::string("RIFF"))
        h.push_back(uint8_t(c));
    Le(h, 36 + data, 4);
    for (char c : std::string("WAVEfmt "))
        h.push_back(uint8_t(c));
    Le(h, 16, 4);
    Le(h, 1, 2);
    Le(h, 2, 2);
    Le(h, uint32_t(rate), 4);
    Le(h, uint32_t(rate * 4), 4);
    Le(h, 4, 2);
    Le(h, 16, 2);
    for (char c : std::string("data"))
        h.push_back(uint8_t(c));
    Le(h, data, 4);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(h.data(), 1, h.size(), f) == h.size() &&
              std::fwrite(stereo.data(), 2, stereo.size(), f) == stereo.size();
    return std::fclose(f) == 0 && ok;
}

static std::string VideoPath;   // the file asked for
static std::string VideoTemp;   // picture-only stream before the sound is added
static int VideoFps = 60;
static FILE* VideoPipe = nullptr; // ffmpeg's standard input
static long VideoProgram = -1;

// The desktop's scaling as an ffmpeg filter chain: nearest to the largest
// whole multiple of 640 x 480 that fits, then one bilinear step to the
// largest 4:3 area (never a blur straight from 640 x 480), black bars around
// it. Planar RGB until the last step, so the scaling itself never touches
// YUV; HD sizes take the HD colour matrix.
static std::string ScaleFilter(int w, int h)
{
    int k = std::max(1, std::min(w / 640, h / 480));
    int fw = w, fh = h;
    if (w * 3 >= h * 4)
        fw = h * 4 / 3 / 2 * 2;
    else
        fh = w * 3 / 4 / 2 * 2;
    auto size = [](int a, int b) { return std::to_string(a) + ":" + std::to_string(b); };
    std::string f = "format=gbrp,scale=" + size(640 * k, 480 * k) + ":flags=neighbor";
    if (fw != 640 * k || fh != 480 * k)
        f += ",scale=" + size(fw, fh) + ":flags=bilinear";
    f += ",pad=" + size(w, h) + ":" + size((w - fw) / 2, (h - fh) / 2) + ":black";
    return f + ",scale=out_color_matrix=bt709:out_range=tv:flags=accurate_rnd+full_chroma_int,format=yuv420p";
}

bool VideoOpen(const std::string& path, int fps, int width, int height)
{
    if (!OsStartsPrograms()) {
        std::fprintf(stderr, "quillmoor-capture: --video is not available on this system, which cannot start ffmpeg"
                             " from here; write PNG frames and a WAV and encode them elsewhere\n");
        return false;
    }
    VideoPath = path;
    VideoFps = fps;
    VideoTemp = path + ".picture.mkv";
    std::vector<std::string> args = { "ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
        "640x480", "-r", std::to_string(fps), "-i", "pipe:0" };
    if (width == 640 && height == 480)
        args.insert(args.end(), { "-pix_fmt", "yuv420p" });
    else
        args.insert(args.end(),
            { "-vf", ScaleFilter(width, height), "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                "bt709" });
    // CRF 16 tuned for grain keeps the static and the starfield crisp: plain
    // CRF 16 smears 1080p static to about 33 dB, this keeps it near 40.
    args.insert(args.end(),
        { "-c:v", "libx264", "-preset", "veryfast", "-tune", "grain", "-crf", "16", "-profile:v", "high", VideoTemp });
    VideoProgram = OsStartProgram(args, &VideoPipe);
    if (VideoProgram < 0) {
        std::fprintf(stderr, "quillmoor-capture: --video needs the system's ffmpeg, which could not be started\n");
        return false;
    }
    return VideoPipe != nullptr;
}

void VideoFrame(const uint32_t* pixels, int w, int h)
{
    static std::vector<uint8_t> rgb;
    if (!VideoPipe)
        return;
    ToRgbTopDown(pixels, w, h, rgb);
    std::fwrite(rgb.data(), 1, rgb.size(), VideoPipe);
}

bool VideoClose(const std::vector<int16_t>& stereo)
{
    if (!VideoPipe)
        return false;
    std::fclose(VideoPipe);
    VideoPipe = nullptr;
    bool ok = OsWaitSucceeded(VideoProgram);
    std::string wav = VideoPath + ".sound.wav";
    ok = ok && WriteWav(wav, stereo, 44100);
    ok = ok
        && OsWaitSucceeded(OsStartProgram({ "ffmpeg", "-y", "-loglevel", "error", "-i", VideoTemp, "-i", wav, "-c:v",
                                                "copy", "-c:a", "aac", "-b:a", "256k", "-movflags", "+faststart",
                                                "-shortest", VideoPath },
            nullptr));
    std::remove(VideoTemp.c_str());
    std::remove(wav.c_str());
    return ok;
}
