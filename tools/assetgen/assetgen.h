// The asset generator's data: pictures and sounds built in memory, and the
// encoders that turn them into the catalogue's files. Every generator is a
// pure function of fixed seeds: the same source gives the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A picture in memory, top row first, 4 bytes a pixel: R, G, B, A.
struct Image
{
    int W = 0, H = 0;
    std::vector<uint8_t> Rgba;
};
Image MakeImage(int w, int h, uint8_t r = 0, uint8_t g = 0, uint8_t b = 0, uint8_t a = 255);
inline uint8_t* PixelAt(Image& im, int x, int y) { return &im.Rgba[(size_t(y) * im.W + x) * 4]; }
inline const uint8_t* PixelAt(const Image& im, int x, int y) { return &im.Rgba[(size_t(y) * im.W + x) * 4]; }
void SetPixel(Image& im, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255); // clipped

// Interleaved signed 16-bit samples.
struct Pcm
{
    int Rate = 44100;
    int Channels = 2;
    std::vector<int16_t> Samples;
};

enum class PngKind
{
    Rgb,
    Rgba,
    Palette4
};
std::vector<uint8_t> EncodePng(const Image& im, PngKind kind);
// Palette4 takes the picture's distinct colours (at most 16) as the palette,
// in order of first appearance; more than 16 is an error (empty result).
bool DecodePng(const std::vector<uint8_t>& bytes, Image& out); // for tests and the sheet
std::vector<uint8_t> EncodeWav(const Pcm& pcm);
// PCM 16-bit, an 18-byte "fmt " chunk directly followed by "data".
std::vector<uint8_t> EncodeOgg(const Pcm& pcm, float quality, uint32_t serial);
// libvorbisenc VBR; the stream serial is fixed so the bytes are repeatable.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// ---- pictures (pictures/*.cpp) ------------------------------------------------
struct PictureEntry
{
    const char* Name; // catalogue name without ".png"
    PngKind Kind;
    int W, H; // exact size the show expects
    Image (*Make)();
};
extern const PictureEntry PictureCatalogue[];
extern const int PictureCatalogueCount;

// ---- sounds (effects/*.cpp, music/*.cpp) ------------------------------------------
struct SoundEntry
{
    const char* Name; // file name with extension
    bool Ogg;         // Ogg Vorbis, else WAVE
    Pcm (*Make)();
};
extern const SoundEntry EffectCatalogue[];
extern const int EffectCatalogueCount;
Pcm RenderMusic(); // 22050 Hz stereo, about 199.5 s
