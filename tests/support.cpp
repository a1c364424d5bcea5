// Shared set-up for tests: see support.h.
#include "tests/support.h"

#include "shell/assets.h"
#include "shell/program.h"

static SoundHandle LoadFile(const char* name)
{
    const EmbeddedFile& f = FindEmbeddedFile(name);
    return SoundFromMemory(f.Data, f.Size);
}

// The long music and loading sound are left out: decoding them would cost
// every test process a second, and the scenes under test never need them.
void BootForTest(uint64_t seed)
{
    HeadlessSetSeed(seed);
    SeedRandom(seed);
    StartAudio();
    StartSprites();
    StartKeyboard();
    TurnOffTV = LoadFile("TurnOffTV.ogg");
    Horror = LoadFile("Horror.ogg");
    OpenDisplay(true);
    BuildSceneData();
}

// One drawing pass for the whole frame, not one per pixel.
std::vector<uint32_t> CurrentFrame()
{
    std::vector<uint32_t> out(640 * 480);
    if (BeginDraw(FrameTarget())) {
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                out[size_t(y) * 640 + x] = GetPixel(x, y) & 0xffffff;
        EndDraw();
    }
    return out;
}

uint32_t FramePixel(int x, int y)
{
    uint32_t c = 0;
    if (BeginDraw(FrameTarget())) {
        c = GetPixel(x, y);
        EndDraw();
    }
    return c & 0xffffff;
}

uint32_t SpritePixel(SpriteHandle s, int x, int y)
{
    uint32_t c = 0;
    if (BeginDraw(SpriteTarget(s))) {
        c = GetPixel(x, y);
        EndDraw();
    }
    return c;
}

uint32_t CanvasPixel(int x, int y) { return SpritePixel(Canvas, x, y) & 0xffffff; }
