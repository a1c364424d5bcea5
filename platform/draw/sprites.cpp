// The sprite table and the frame: who owns which pixels, and the per-sprite
// settings (display size, angle, key) that the blits read.
#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/draw/compositor.h"
#include "platform/draw/compositor.h"

static_assert(std::endian::native == std::endian::little, "pixel words are read as bytes R, G, B, A");

// A handle is (generation << 16) | (slot + 1): the first sprite of a slot gets
// the small number slot + 1, and a released slot comes back with a higher
// generation, so an old handle never names the new sprite. A slot whose
// generation would leave 15 bits is retired for good.
constexpr int SlotLimit = 0xffff;
constexpr uint32_t GenerationLimit = 0x7fff;
// Pixel count above which a sprite is refused (1 GiB of words).
constexpr int64_t PixelLimit = int64_t(1) << 28;

static std::vector<Sprite> Sprites;          // the table; index = slot
static std::vector<int32_t> FreeSlots;       // released slots ready for reuse
static uint32_t FrameStore[FrameW * FrameH]; // the frame, bottom row first
static bool Smoothing = false;               // bilinear sampling instead of nearest

uint32_t* FrameWords() { return FrameStore; }

Sprite* FindSprite(SpriteHandle s)
{
    if (s <= 0)
        return nullptr;
    int32_t slot = (s & 0xffff) - 1;
    uint32_t generation = uint32_t(s) >> 16;
    if (slot < 0 || slot >= int32_t(Sprites.size()))
        return nullptr;
    Sprite& sprite = Sprites[size_t(slot)];
    if (!sprite.Live || sprite.Generation != generation)
        return nullptr;
    return &sprite;
}

void ApplyColorKey(Sprite& sprite)
{
    // Branch-free so the loop vectorises: the compare yields 0 or ~0.
    uint32_t key = sprite.Key & 0xffffff;
    for (uint32_t& p : sprite.Pixels) {
        uint32_t rgb = p & 0xffffff;
        uint32_t opaque = rgb == key ? 0u : 0xff000000u;
        p = rgb | opaque;
    }
}

SpriteHandle AddSprite(int w, int h)
{
    if (w <= 0 || h <= 0 || int64_t(w) * h > PixelLimit)
        return 0;
    int32_t slot;
    if (!FreeSlots.empty()) {
        slot = FreeSlots.back();
        FreeSlots.pop_back();
    } else {
        if (int32_t(Sprites.size()) >= SlotLimit)
            return 0;
        slot = int32_t(Sprites.size());
        Sprites.emplace_back();
    }
    Sprite& sprite = Sprites[size_t(slot)];
    sprite.Pixels.assign(size_t(w) * size_t(h), 0u); // black, alpha 0: transparent
    sprite.Width = w;
    sprite.Height = h;
    sprite.DisplayWidth = w;
    sprite.DisplayHeight = h;
    sprite.Angle = 0.0;
    sprite.Key = 0;
    sprite.Live = true;
    return SpriteHandle((sprite.Generation << 16) | uint32_t(slot + 1));
}

bool StartSprites()
{
    std::fill(std::begin(FrameStore), std::end(FrameStore), 0u);
    return true;
}

void StopSprites()
{
    for (size_t slot = 0; slot < Sprites.size(); ++slot) {
        const Sprite& sprite = Sprites[slot];
        if (sprite.Live)
            ReleaseSprite(SpriteHandle((sprite.Generation << 16) | uint32_t(slot + 1)));
    }
}

int SpritesHeld()
{
    return int(std::count_if(Sprites.begin(), Sprites.end(), [](const Sprite& s) { return s.Live; }));
}

void ClearFrame(Color c) { std::fill(std::begin(FrameStore), std::end(FrameStore), c & 0xffffff); }

SpriteHandle NewSprite(int w, int h) { return AddSprite(w, h); }

void ReleaseSprite(SpriteHandle s)
{
    Sprite* sprite = FindSprite(s);
    if (!sprite)
        return;
    DrawTargetReleased(s);
    std::vector<uint32_t>().swap(sprite->Pixels);
    sprite->Live = false;
    sprite->Width = sprite->Height = 0;
    sprite->DisplayWidth = sprite->DisplayHeight = 0;
    ++sprite->Generation;
    if (sprite->Generation <= GenerationLimit)
        FreeSlots.push_back(int32_t(sprite - Sprites.data()));
}

void SetSpriteScale(SpriteHandle s, int w, int h)
{
    Sprite* sprite = FindSprite(s);
    if (!sprite)
        return;
    sprite->DisplayWidth = w == -1 ? sprite->Width : w;
    sprite->DisplayHeight = h == -1 ? sprite->Height : h;
}

int GetSpriteWidth(SpriteHandle s)
{
    const Sprite* sprite = FindSprite(s);
    return sprite ? sprite->DisplayWidth : 0;
}

int GetSpriteHeight(SpriteHandle s)
{
    const Sprite* sprite = FindSprite(s);
    return sprite ? sprite->DisplayHeight : 0;
}

int GetSpritePixelWidth(SpriteHandle s)
{
    const Sprite* sprite = FindSprite(s);
    return sprite ? sprite->Width : 0;
}

int GetSpritePixelHeight(SpriteHandle s)
{
    const Sprite* sprite = FindSprite(s);
    return sprite ? sprite->Height : 0;
}

void SetSpriteAngle(SpriteHandle s, double degrees, int relative)
{
    Sprite* sprite = FindSprite(s);
    if (!sprite)
        return;
    double angle = std::fmod(relative ? sprite->Angle + degrees : degrees, 360.0);
    if (!std::isfinite(angle))
        return;
    // Whole-degree steps stay exact, so 90-degree multiples are recognised
    // exactly by the blit.
    if (angle < 0.0)
        angle += 360.0;
    sprite->Angle = angle >= 360.0 ? 0.0 : angle;
}

void SetSpriteSmoothing(int on) { Smoothing = on != 0; }

bool SmoothingRequested() { return Smoothing; }

void SetSpriteColorKey(SpriteHandle s, Color key)
{
    Sprite* sprite = FindSprite(s);
    if (!sprite)
        return;
    sprite->Key = key & 0xffffff;
    ApplyColorKey(*sprite);
}
