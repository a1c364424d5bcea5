// The capture's files: written under a temporary name and renamed once
// whole; PNG frames and the WAV of the mix.
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "tools/capture/capture.h"

// Part files that exist now (null where a slot is free): an end at once,
// out of memory, removes them without allocating.
static std::atomic<const char*> LiveParts[8];

std::string PartialName(const std::string& path, const std::string& tail)
{
    size_t slash = path.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    // A leading dot starts a name, not an extension.
    if (dot == std::string::npos || dot <= start)
        dot = path.size();
    // The process id keeps two runs writing the same name apart: each has a
    // part file of its own, and the one renamed last is the file left.
    std::string part = ".partial-" + std::to_string(long(getpid()));
    return path.substr(0, dot) + part + (tail.empty() ? path.substr(dot) : tail);
}

void NotePart(const std::string& name)
{
    for (auto& slot : LiveParts) {
        const char* none = nullptr;
        if (slot.compare_exchange_strong(none, name.c_str()))
            return;
    }
}

void ForgetPart(const std::string& name)
{
    for (auto& slot : LiveParts) {
        const char* mine = name.c_str();
        slot.compare_exchange_strong(mine, nullptr);
    }
}

void RemoveLiveParts()
{
    for (auto& slot : LiveParts)
        if (const char* name = slot.exchange(nullptr))
            unlink(name);
}

void ReportCannotWrite(const std::string& path, int error)
{
    std::fprintf(stderr, "quillmoor-capture: cannot write %s: %s\n", path.c_str(),
        error ? std::strerror(error) : "write failed");
}

// What a full standard output (a closed pipe, a full disk) did to --stats
// or --help: said on standard error, as no one would see it otherwise.
bool StandardOutputWritten()
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    std::fprintf(stderr, "quillmoor-capture: cannot write to standard output: %s\n",
        errno ? std::strerror(errno) : "write failed");
    return false;
}

bool OpenOutput(OutputFile& out, const std::string& path)
{
    out.Path = path;
    out.Partial = PartialName(path, "");
    NotePart(out.Partial);
    out.File = std::fopen(out.Partial.c_str(), "wb");
    if (!out.File) {
        ReportCannotWrite(path, errno);
        ForgetPart(out.Partial);
    }
    return out.File != nullptr;
}

bool FinishOutput(OutputFile& out)
{
    if (!out.File)
        return false;
    errno = 0;
    bool ok = std::fflush(out.File) == 0 && !std::ferror(out.File);
    int error = errno;
    if (std::fclose(out.File) != 0 && ok) {
        ok = false;
        error = errno;
    }
    out.File = nullptr;
    if (ok && std::rename(out.Partial.c_str(), out.Path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ReportCannotWrite(out.Path, error);
        std::remove(out.Partial.c_str());
    }
    ForgetPart(out.Partial);
    return ok;
}

void AbandonOutput(OutputFile& out)
{
    ReportCannotWrite(out.Path, errno);
    if (out.File)
        std::fclose(out.File);
    out.File = nullptr;
    std::remove(out.Partial.c_str());
    ForgetPart(out.Partial);
}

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
    OutputFile out;
    if (!OpenOutput(out, path))
        return false;
    if (!png_image_write_to_stdio(&img, out.File, 0, rgb.data(), 0, nullptr)) {
        AbandonOutput(out);
        return false;
    }
    return FinishOutput(out);
}

static void Le(std::vector<uint8_t>& v, uint32_t x, int bytes)
{
    for (int i = 0; i < bytes; i++)
        v.push_back(uint8_t(x >> (8 * i)));
}

bool WriteWav(OutputFile& out, const std::vector<int16_t>& stereo, int rate)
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
    if (!out.File)
        return false;
    if (std::fwrite(h.data(), 1, h.size(), out.File) != h.size()
        || std::fwrite(stereo.data(), 2, stereo.size(), out.File) != stereo.size()) {
        AbandonOutput(out);
        return false;
    }
    return FinishOutput(out);
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& stereo, int rate)
{
    OutputFile out;
    return OpenOutput(out, path) && WriteWav(out, stereo, rate);
}
