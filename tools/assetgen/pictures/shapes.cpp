// The pictures built from 2D distance shapes: the slabs and the carved logo
// words, the floppy disk, the bloody hand print and the biohazard sign.
#include "tools/assetgen/pictures/gen_font.h"
#include "tools/assetgen/pictures/gen_noise.h"
#include "tools/assetgen/pictures/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace grow;

// ---- carved letters ------------------------------------------------------------------

// The colour the show keys out of the two logo words.
static const Rgb8 LogoKey = { 177, 181, 190 };

// Distance to one letter of the title in a box w x h (top-left origin),
// strokes s wide. Built from boxes, rings and capsules, then cut flat at the
// cap and base lines like a chiselled inscription.
static float LetterSdf(char c, float x, float y, float w, float h, float s)
{
    float hs = s * 0.5f;
    float d = 1e9f;
    switch (c) {
    case 'I':
        d = SdBox(x - w * 0.5f, y - h * 0.5f, hs, h * 0.5f);
        break;
    case 'L':
        d = std::min(SdBox(x - hs, y - h * 0.5f, hs, h * 0.5f), SdBox(x - w * 0.5f, y - (h - hs), w * 0.5f, hs));
        break;
    case 'O':
    case 'Q': {
        float rx = w * 0.5f - hs, ry = h * 0.5f - hs;
        d = std::fabs(SdRoundBox(x - w * 0.5f, y - h * 0.5f, rx, ry, std::min(rx, ry) * 0.95f)) - hs;
        if (c == 'Q')
            d = std::min(d, SdSegment(x, y, w * 0.56f, h * 0.64f, w - hs * 0.3f, h) - hs * 0.8f);
        break;
    }
    case 'U': {
        float rx = w * 0.5f - hs, top = -h * 0.6f, bottom = h - hs;
        float ring
            = std::fabs(SdRoundBox(x - w * 0.5f, y - (top + bottom) * 0.5f, rx, (bottom - top) * 0.5f, rx * 0.95f))
            - hs;
        d = ring;
        break;
    }
    case 'M': {
        float mid = h * 0.68f;
        d = std::min(SdBox(x - hs, y - h * 0.5f, hs, h * 0.5f), SdBox(x - (w - hs), y - h * 0.5f, hs, h * 0.5f));
        d = std::min(d, SdSegment(x, y, hs, 0, w * 0.5f, mid) - hs * 0.9f);
        d = std::min(d, SdSegment(x, y, w - hs, 0, w * 0.5f, mid) - hs * 0.9f);
        break;
    }
    case 'R': {
        float bowlBottom = h * 0.56f;
        float rx = (w - s) * 0.5f, ry = (bowlBottom - s) * 0.5f;
        float bowl = std::fabs(SdRoundBox(x - (hs + rx), y - (hs + ry), rx, ry, std::min(rx, ry) * 0.95f)) - hs;
        bowl = std::max(bowl, -(x - w * 0.3f)); // the stem closes the bowl on the left
        d = std::min(SdBox(x - hs, y - h * 0.5f, hs, h * 0.5f), bowl);
        d = std::min(d, SdBox(x - w * 0.3f, y - hs, w * 0.3f, hs));
        d = std::min(d, SdBox(x - w * 0.3f, y - (bowlBottom - hs), w * 0.3f, hs));
        d = std::min(d, SdSegment(x, y, w * 0.45f, bowlBottom - hs, w - hs, h) - hs * 0.95f);
        break;
    }
    default:
        break;
    }
    // Flat cuts at the cap line and the base line.
    return std::max(d, std::max(-y, y - h));
}

struct LetterLayout
{
    const char* Text;
    const float* Widths; // letter widths in cap heights
    float Gap;           // gap between letters in cap heights
};

// Distance to the nearest letter of a word laid out to fill an image of w x h
// with a margin, and the stroke width used.
static float WordSdf(const LetterLayout& lay, float px, float py, int w, int h, float margin, float& stroke)
{
    int n = int(std::strlen(lay.Text));
    float cap = float(h) - 2 * margin;
    float total = (n - 1) * lay.Gap;
    for (int i = 0; i < n; i++)
        total += lay.Widths[i];
    float xs = (float(w) - 2 * margin) / total; // pixels per cap height, across
    stroke = std::min(cap, xs) * 0.2f;
    float d = 1e9f, x0 = margin;
    for (int i = 0; i < n; i++) {
        float lw = lay.Widths[i] * xs;
        d = std::min(d, LetterSdf(lay.Text[i], px - x0, py - margin, lw, cap, stroke));
        x0 += lw + lay.Gap * xs;
    }
    return d;
}

// Grey stone, dark to light.
static const Rgb8 StoneRamp[] = { { 26, 26, 30 }, { 48, 48, 54 }, { 72, 72, 80 }, { 98, 98, 106 }, { 124, 124, 132 },
    { 150, 150, 156 }, { 188, 186, 182 }, { 216, 214, 208 }, { 240, 238, 232 } };
static const int StoneRampSize = int(sizeof StoneRamp / sizeof StoneRamp[0]);

// Carved grey letters on the key colour. The letters are prisms raised along
// their stroke centres (height = distance inside), lit from the upper left,
// with pitted stone texture and a dark rim that keeps them readable on stone.
static Image MakeLogoWord(const LetterLayout& lay, int w, int h, uint32_t seed)
{
    Image im = MakeImage(w, h, LogoKey.R, LogoKey.G, LogoKey.B);
    HeightField hf = MakeHeightField(w, h);
    std::vector<float> dist(size_t(w) * h);
    float stroke = 1;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            float d = WordSdf(lay, float(x) + 0.5f, float(y) + 0.5f, w, h, 2.0f, stroke);
            dist[size_t(y) * w + x] = d;
            float pits = FbmNoise(float(x) / 5.0f, float(y) / 5.0f, 0, 0, 3, 0.5f, seed);
            HeightAt(hf, x, y) = Clamp01(-d / (stroke * 0.45f)) + 0.08f * pits;
        }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            float d = dist[size_t(y) * w + x];
            if (d > 1.6f)
                continue;
            Rgb8 c;
            if (d > 0.0f) {
                // The rim: dark, fading a little towards the key at its outer edge.
                float k = Clamp01(d - 0.6f) * 0.5f;
                c = { uint8_t(Mix(22, LogoKey.R, k)), uint8_t(Mix(22, LogoKey.G, k)), uint8_t(Mix(26, LogoKey.B, k)) };
            } else {
                float lit = LightAt(hf, x, y, 2.2f, -1.0f, -1.3f, 0.9f, false);
                WorleyResult cr = WorleyNoise(float(x) / 9.0f, float(y) / 9.0f, 0, 0, 0.9f, seed + 1);
                float crack = Smoothstep(0.05f, 0.0f, cr.F2 - cr.F1)
                    * Smoothstep(0.2f, 0.5f, ValueNoise(float(x) / 14.0f, float(y) / 14.0f, 0, 0, seed + 2));
                float t = 0.12f + 0.85f * lit - 0.35f * crack;
                c = RampDither(StoneRamp, StoneRampSize, t, x, y);
            }
            if (c.R == LogoKey.R && c.G == LogoKey.G && c.B == LogoKey.B)
                c.B--; // never the key itself: the letter would turn see-through there
            PutRgb(im, x, y, c);
        }
    return im;
}

static const float QuillWidths[] = { 0.95f, 0.82f, 0.3f, 0.62f, 0.62f };
static const float MoorWidths[] = { 1.0f, 0.86f, 0.86f, 0.8f };

Image MakeLogoWordA() { return MakeLogoWord({ "QUILL", QuillWidths, 0.12f }, 187, 49, 0x1060A); }

Image MakeLogoWordB() { return MakeLogoWord({ "MOOR", MoorWidths, 0.12f }, 128, 53, 0x1060B); }

// ---- SlabsPicture -------------------------------------------------------------------

// The two slabs, a little larger than the logo words that come to rest on them
// at (67, 39) 187 x 49 and (90, 155) 128 x 53.
struct Slab
{
    float CX, CY, HalfW, HalfH;
};
static const Slab Slabs[] = { { 160.5f, 63.5f, 106.0f, 37.0f }, { 154.0f, 181.5f, 78.0f, 38.0f } };

static float SlabsSdf(float x, float y, float grow)
{
    float d = 1e9f;
    for (const Slab& s : Slabs)
        d = std::min(d, SdRoundBox(x - s.CX, y - s.CY, s.HalfW + grow, s.HalfH + grow, 4.0f));
    return d;
}

static const Rgb8 CobbleRamp[] = { { 10, 8, 12 }, { 24, 20, 26 }, { 40, 34, 42 }, { 58, 50, 58 }, { 78, 68, 76 },
    { 100, 88, 94 }, { 124, 112, 114 }, { 150, 138, 136 } };
static const Rgb8 MossRamp[] = { { 12, 18, 8 }, { 26, 40, 14 }, { 48, 66, 22 }, { 80, 98, 36 } };
static const Rgb8 SlabRamp[] = { { 30, 32, 34 }, { 52, 54, 56 }, { 76, 78, 80 }, { 100, 102, 102 }, { 124, 126, 124 },
    { 146, 148, 144 }, { 170, 170, 164 }, { 196, 194, 186 } };

Image MakeSlabsPicture()
{
    const uint32_t seed = 0x51AB;
    Image im = MakeImage(320, 240);
    HeightField hf = MakeHeightField(im.W, im.H);
    std::vector<float> tint(size_t(im.W) * im.H), mortar(size_t(im.W) * im.H);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            float d = SlabsSdf(fx, fy, 0);
            float grain = FbmNoise(fx / 6.0f, fy / 6.0f, 0, 0, 4, 0.55f, seed);
            size_t i = size_t(y) * im.W + x;
            if (d < 0) {
                // Slab: a raised plateau with a bevelled edge, worn and cracked.
                // Cracks: cell borders of warped cellular noise, so they wander.
                float wx = fx / 30.0f + 0.25f * FbmNoise(fx / 9.0f, fy / 9.0f, 0, 0, 3, 0.5f, seed + 7);
                float wy = fy / 30.0f + 0.25f * FbmNoise(fx / 9.0f + 4.0f, fy / 9.0f, 0, 0, 3, 0.5f, seed + 8);
                WorleyResult cr = WorleyNoise(wx, wy, 0, 0, 0.9f, seed + 1);
                float crack = Smoothstep(0.025f, 0.0f, cr.F2 - cr.F1)
                    * Smoothstep(0.45f, 0.6f, ValueNoise(fx / 20.0f, fy / 20.0f, 0, 0, seed + 2));
                HeightAt(hf, x, y) = 6.0f + 3.0f * Smoothstep(0.0f, 5.0f, -d) + 0.35f * grain - 1.5f * crack;
                // Weathering: broad stains and darker blotches of lichen.
                float stain = FbmNoise(fx / 40.0f, fy / 40.0f, 0, 0, 3, 0.5f, seed + 3);
                float lichen = Smoothstep(0.25f, 0.45f, FbmNoise(fx / 12.0f, fy / 12.0f, 0, 0, 4, 0.5f, seed + 9));
                tint[i] = 0.1f * stain - 0.12f * lichen - 0.3f * crack;
                mortar[i] = -1; // marks slab
            } else {
                // Cobbles: rounded stones between mortar joints.
                WorleyResult c = WorleyNoise(fx / 13.0f, fy / 11.0f, 0, 0, 0.75f, seed + 4);
                float stone = std::sqrt(Smoothstep(0.0f, 0.45f, c.F2 - c.F1));
                HeightAt(hf, x, y) = 2.2f * stone + 0.3f * grain;
                tint[i] = 0.16f * (HashUnit(c.CellX, c.CellY, seed + 5) - 0.5f);
                mortar[i] = 1.0f - Smoothstep(0.0f, 0.12f, c.F2 - c.F1);
            }
        }
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            size_t i = size_t(y) * im.W + x;
            float lit = LightAt(hf, x, y, 1.0f, -1.0f, -1.2f, 1.1f, false);
            if (mortar[i] < 0) {
                float t = 0.15f + 0.8f * lit + tint[i];
                PutRgb(im, x, y, RampDither(SlabRamp, 8, t, x, y));
                continue;
            }
            // The slabs throw a shadow down and to the right onto the cobbles.
            float shadow = Smoothstep(3.0f, -3.0f, SlabsSdf(float(x) - 7.0f, float(y) - 8.0f, 0));
            float t = (0.1f + 0.75f * lit + tint[i]) * (1.0f - 0.6f * shadow);
            float moss = Smoothstep(0.55f, 0.75f, ValueNoise(float(x) / 18.0f, float(y) / 18.0f, 0, 0, seed + 6));
            if (mortar[i] > 0.4f && moss > 0.2f)
                PutRgb(im, x, y, RampDither(MossRamp, 4, t * 1.5f * moss, x, y));
            else
                PutRgb(im, x, y, RampDither(CobbleRamp, 8, t * (1.0f - 0.7f * mortar[i]), x, y));
        }
    KeepOpaque(im);
    return im;
}

// ---- FloppyPicture ------------------------------------------------------------------

static const float DiskAngle = -0.16f; // radians, the disk lies a little askew
static const float DiskCX = 160.0f, DiskCY = 116.0f, DiskHalfW = 76.0f, DiskHalfH = 80.0f;

enum DiskPart
{
    PartFloor,
    PartBody,
    PartRecess,
    PartShutter,
    PartWindow,
    PartLabel,
    PartHole
};

// Which part of the disk is at disk coordinates (u, v) (origin at the centre,
// v down), and the distance inside the body outline.
static DiskPart DiskPartAt(float u, float v, float& bodyD)
{
    float d = SdRoundBox(u, v, DiskHalfW, DiskHalfH, 3.0f);
    // The cut corner at the top right.
    d = std::max(d, (u - v - (DiskHalfW + DiskHalfH - 9.0f)) * 0.70710678f);
    bodyD = d;
    if (d > 0)
        return PartFloor;
    if (SdBox(u + 67.0f, v - 71.0f, 4.0f, 4.0f) < 0 || SdBox(u - 67.0f, v - 71.0f, 4.0f, 4.0f) < 0)
        return PartHole;
    if (SdBox(u - 2.0f, v + 60.0f, 9.0f, 14.0f) < 0)
        return PartWindow;
    if (SdBox(u + 2.0f, v + 58.0f, 32.0f, 22.0f) < 0)
        return PartShutter;
    if (SdBox(u - 10.0f, v + 58.0f, 52.0f, 22.5f) < 0)
        return PartRecess;
    if (SdRoundBox(u, v - 25.0f, 58.0f, 49.0f, 2.0f) < 0)
        return PartLabel;
    return PartBody;
}

static const Rgb8 DiskBlueRamp[] = { { 6, 8, 30 }, { 12, 20, 62 }, { 20, 34, 104 }, { 30, 52, 146 }, { 46, 76, 186 },
    { 78, 112, 218 }, { 140, 170, 240 } };
static const Rgb8 MetalRamp[]
    = { { 40, 42, 50 }, { 74, 78, 88 }, { 112, 116, 126 }, { 152, 156, 164 }, { 196, 198, 204 }, { 236, 238, 240 } };
static const Rgb8 LabelRamp[] = { { 150, 140, 122 }, { 190, 182, 162 }, { 222, 216, 198 }, { 240, 236, 222 } };
static const Rgb8 MosaicColours[] = { { 70, 12, 16 }, { 150, 138, 116 }, { 44, 16, 54 }, { 24, 16, 22 } };
// Colour of each diamond ring around the motif centres, centre outwards.
static const int MosaicRings[17] = { 1, 0, 0, 3, 1, 2, 2, 3, 0, 0, 3, 2, 1, 2, 3, 3, 1 };

// A floor of small square tesserae in a pattern of diamond rings.
static Rgb8 MosaicAt(int x, int y)
{
    const int tile = 6;
    int tx = x / tile, ty = y / tile, ix = x % tile, iy = y % tile;
    if (ix == tile - 1 || iy == tile - 1)
        return { 14, 10, 12 }; // grout
    int ring = std::abs((tx % 16) - 8) + std::abs((ty % 16) - 8);
    Rgb8 base = MosaicColours[MosaicRings[ring]];
    float k = 0.75f + 0.35f * HashUnit(tx, ty, 0xF10);
    float edge = (ix == 0 || iy == 0) ? 1.15f : 1.0f; // each tessera catches light on its upper left
    auto ch = [&](uint8_t v) { return uint8_t(std::min(255.0f, float(v) * k * edge)); };
    return { ch(base.R), ch(base.G), ch(base.B) };
}

Image MakeFloppyPicture()
{
    Image im = MakeImage(320, 240);
    float ca = std::cos(DiskAngle), sa = std::sin(DiskAngle);
    HeightField hf = MakeHeightField(im.W, im.H);
    std::vector<uint8_t> part(size_t(im.W) * im.H);
    std::vector<float> labelU(size_t(im.W) * im.H), labelV(size_t(im.W) * im.H);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            float dx = float(x) + 0.5f - DiskCX, dy = float(y) + 0.5f - DiskCY;
            float u = ca * dx + sa * dy, v = -sa * dx + ca * dy; // into disk coordinates
            float bodyD;
            DiskPart p = DiskPartAt(u, v, bodyD);
            size_t i = size_t(y) * im.W + x;
            part[i] = uint8_t(p);
            labelU[i] = u;
            labelV[i] = v;
            static const float heights[] = { 0, 4, 3.2f, 4.4f, 2.5f, 4.1f, 1 };
            HeightAt(hf, x, y) = heights[p] + (p == PartBody ? Smoothstep(0.0f, 2.0f, -bodyD) * 0.8f : 0);
        }
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            size_t i = size_t(y) * im.W + x;
            float lit = LightAt(hf, x, y, 1.2f, -1.0f, -1.2f, 1.0f, false);
            float u = labelU[i], v = labelV[i];
            switch (DiskPart(part[i])) {
            case PartFloor: {
                Rgb8 c = MosaicAt(x, y);
                float bodyD;
                // Shadow of the disk on the floor, down and to the right.
                float su = ca * (float(x) - 6 - DiskCX) + sa * (float(y) - 8 - DiskCY);
                float sv = -sa * (float(x) - 6 - DiskCX) + ca * (float(y) - 8 - DiskCY);
                if (DiskPartAt(su, sv, bodyD) != PartFloor)
                    c = { uint8_t(c.R / 3), uint8_t(c.G / 3), uint8_t(c.B / 3) };
                PutRgb(im, x, y, c);
                break;
            }
            case PartBody:
            case PartRecess:
            case PartHole: {
                float t = 0.2f + 0.55f * lit + 0.1f * (float(y) < DiskCY ? 1.0f : 0.0f);
                if (part[i] == PartRecess)
                    t -= 0.12f;
                if (part[i] == PartHole)
                    t = 0.02f;
                PutRgb(im, x, y, RampDither(DiskBlueRamp, 7, t, x, y));
                break;
            }
            case PartShutter: {
                // Brushed metal: streaks along the slide.
                float brush = 0.08f * ValueNoise(u / 30.0f, v / 0.8f, 0, 0, 0xF11);
                PutRgb(im, x, y, RampDither(MetalRamp, 6, 0.15f + 0.7f * lit + brush + (u + v) * 0.003f, x, y));
                break;
            }
            case PartWindow:
                PutRgb(im, x, y, RampDither(MetalRamp, 6, 0.05f + 0.1f * lit, x, y));
                break;
            case PartLabel: {
                // The label, written across in red marker: QUILLMOOR, and ruled lines.
                int lu = int(std::floor(u + 54.0f)), lv = int(std::floor(v - 4.0f));
                // Marker strokes are broad: the letters are drawn twice, a pixel apart.
                bool ink = TextInk("QUILLMOOR", 2, lu, lv - 4) || TextInk("QUILLMOOR", 2, lu - 1, lv - 4);
                bool rule = (lv > 20 && (lv - 20) % 9 == 0 && std::fabs(u) < 56) || (lv == -6 && std::fabs(u) < 60);
                if (ink)
                    SetPixel(im, x, y, 170, 14, 24);
                else if (rule)
                    PutRgb(im, x, y, { 120, 140, 190 });
                else
                    PutRgb(im, x, y, RampDither(LabelRamp, 4, 0.35f + 0.6f * lit - 0.002f * (v - 26.0f), x, y));
                break;
            }
            default:
                break;
            }
        }
    KeepOpaque(im);
    return im;
}

// ---- BloodyHand ----------------------------------------------------------------------

struct Finger
{
    float AX, AY, BX, BY, R; // base, tip, half width
};
static const Finger HandFingers[] = {
    { 42, 130, 17, 94, 9.5f },  // thumb
    { 52, 96, 43, 36, 7.5f },   // index
    { 67, 92, 66, 22, 8.0f },   // middle
    { 82, 95, 88, 32, 7.5f },   // ring
    { 95, 106, 108, 62, 6.2f }, // little finger
};

// A hand pressed flat, fingers up, in picture coordinates. `crease` comes
// back low on the joint lines of the fingers, where skin does not touch.
static float HandSdf(float x, float y, float& crease)
{
    float d = SdRoundBox(x - 70.0f, y - 124.0f, 29.0f, 28.0f, 12.0f);
    crease = 1;
    for (const Finger& f : HandFingers) {
        float fd = SdSegment(x, y, f.AX, f.AY, f.BX, f.BY) - f.R;
        d = SmoothMin(d, fd, 4.0f);
        if (fd < 0) {
            float vx = f.BX - f.AX, vy = f.BY - f.AY;
            float t = ((x - f.AX) * vx + (y - f.AY) * vy) / (vx * vx + vy * vy);
            for (float joint : { 0.18f, 0.52f, 0.78f })
                crease = std::min(crease, Smoothstep(0.0f, 0.035f, std::fabs(t - joint)));
        }
    }
    return d;
}

static const Rgb8 BloodRamp[] = { { 52, 2, 6 }, { 84, 4, 8 }, { 118, 8, 12 }, { 152, 12, 16 }, { 184, 20, 22 },
    { 212, 42, 38 }, { 236, 96, 84 } };

Image MakeBloodyHand()
{
    const int w = 137, h = 192;
    const uint32_t seed = 0x4A4D;
    Image im = MakeImage(w, h, 0, 0, 0);
    GenRng rng = MakeRng(seed);
    // Drips run down from the lower edge of the print: x, start y, length, width.
    float drips[8][4];
    for (auto& dr : drips) {
        dr[0] = RngRange(rng, 46, 98);
        dr[1] = 146;
        dr[2] = RngRange(rng, 10, 40);
        dr[3] = RngRange(rng, 1.0f, 2.4f);
    }
    float spots[26][3];
    for (auto& s : spots) {
        float a = RngRange(rng, 0, 6.2831853f), r = RngRange(rng, 40, 70);
        s[0] = 68 + r * std::cos(a);
        s[1] = 100 + r * 1.3f * std::sin(a);
        s[2] = RngRange(rng, 0.6f, 2.0f);
    }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            float crease;
            // A ragged edge: the distance is pushed in and out by noise.
            float d = HandSdf(fx, fy, crease) + 2.5f * FbmNoise(fx / 8.0f, fy / 8.0f, 0, 0, 3, 0.5f, seed + 1);
            // Smear: the heel of the hand dragged down and to the right.
            float smear = SdSegment(fx, fy, 76, 136, 116, 182) - 11.0f;
            float streak = ValueNoise((fx * 0.7f - fy * 0.6f) / 1.3f, (fx * 0.6f + fy * 0.7f) / 25.0f, 0, 0, seed + 2);
            float ink = 0;
            if (d < 0) {
                // Skin ridges, the hollow of the palm and a palm line leave gaps.
                float ridges = std::sin(
                    fx * 0.7f + fy * 1.1f + 6.0f * FbmNoise(fx / 12.0f, fy / 12.0f, 0, 0, 3, 0.5f, seed + 3));
                float blot = FbmNoise(fx / 6.0f, fy / 6.0f, 0, 0, 4, 0.55f, seed + 4);
                float hollow = std::exp(-((fx - 72) * (fx - 72) + (fy - 122) * (fy - 122)) / 260.0f);
                // The life line: a short curved gap round the ball of the thumb.
                float lifeLine = std::fabs(SdCircle(fx - 30, fy - 150, 30.0f));
                float lines = Smoothstep(0.4f, 1.5f, lifeLine) + (fy < 112 || fy > 146 ? 1.0f : 0.0f);
                ink = 0.6f + 0.6f * blot + 0.22f * ridges - 0.55f * hollow;
                ink *= Clamp01(lines) * (0.25f + 0.75f * crease);
            } else if (smear < 0) {
                ink = Clamp01((streak - 0.3f) * 2.5f) * Smoothstep(0.0f, -5.0f, smear) * 0.85f;
            }
            for (auto& dr : drips) {
                float dd = SdSegment(fx, fy, dr[0], dr[1], dr[0], dr[1] + dr[2]) - dr[3];
                float bulb = SdCircle(fx - dr[0], fy - (dr[1] + dr[2]), dr[3] + 1.4f);
                if (std::min(dd, bulb) < 0)
                    ink = std::max(ink, 0.7f);
            }
            for (auto& s : spots)
                if (SdCircle(fx - s[0], fy - s[1], s[2]) < 0)
                    ink = std::max(ink, 0.6f);
            if (ink > 0.3f) {
                float wet = FbmNoise(fx / 5.0f, fy / 5.0f, 0, 0, 2, 0.5f, seed + 5);
                PutRgb(im, x, y, RampDither(BloodRamp, 7, 0.1f + 0.75f * ink + 0.2f * wet, x, y));
            }
        }
    return im;
}

// ---- BiohazardPicture ----------------------------------------------------------------

// The sign in units of `BioUnit` pixels: three crescents, each the disc of
// radius 15 at distance 11 from the centre less the disc of radius 10.5 at
// distance 16.5, which breaks through the rim and opens the horns (taken from all three, so each hole also bites its
// neighbours), less a central disc of radius 3; and a ring of mean radius
// 12.5 and width 3, shown only where it clears the crescents by one unit.
static const float BioUnit = 4.0f;
static const float BioCX = 160.0f, BioCY = 122.0f;

static float BiohazardSdf(float x, float y)
{
    float u = (x - BioCX) / BioUnit, v = (y - BioCY) / BioUnit;
    float outer = 1e9f, inner = 1e9f;
    for (int k = 0; k < 3; k++) {
        float a = -1.5707963f + float(k) * 2.0943951f; // first crescent points up
        float dx = std::cos(a), dy = std::sin(a);
        outer = std::min(outer, SdCircle(u - 11.0f * dx, v - 11.0f * dy, 15.0f));
        inner = std::min(inner, SdCircle(u - 16.5f * dx, v - 16.5f * dy, 10.5f));
    }
    float crescents = std::max(std::max(outer, -inner), -SdCircle(u, v, 3.0f));
    float ring = std::fabs(SdCircle(u, v, 12.5f)) - 1.5f;
    ring = std::max(ring, 1.0f - crescents);
    return std::min(crescents, ring) * BioUnit;
}

static const Rgb8 SignRamp[] = { { 60, 2, 8 }, { 96, 6, 12 }, { 136, 10, 16 }, { 172, 16, 20 }, { 204, 28, 26 },
    { 230, 60, 48 }, { 250, 130, 110 } };
static const Rgb8 GrimeRamp[] = { { 6, 4, 8 }, { 14, 10, 16 }, { 22, 16, 24 }, { 32, 22, 32 }, { 44, 30, 40 } };

Image MakeBiohazardPicture()
{
    const uint32_t seed = 0xB10;
    Image im = MakeImage(320, 240);
    HeightField hf = MakeHeightField(im.W, im.H);
    std::vector<float> dist(size_t(im.W) * im.H);
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            float d = BiohazardSdf(float(x) + 0.5f, float(y) + 0.5f);
            dist[size_t(y) * im.W + x] = d;
            HeightAt(hf, x, y) = Smoothstep(0.0f, 4.0f, -d);
        }
    for (int y = 0; y < im.H; y++)
        for (int x = 0; x < im.W; x++) {
            float d = dist[size_t(y) * im.W + x];
            float fx = float(x), fy = float(y);
            if (d < 0) {
                float lit = LightAt(hf, x, y, 3.0f, -1.0f, -1.2f, 1.0f, false);
                float wear = FbmNoise(fx / 8.0f, fy / 8.0f, 0, 0, 4, 0.5f, seed);
                PutRgb(im, x, y, RampDither(SignRamp, 7, 0.1f + 0.75f * lit + 0.12f * wear, x, y));
                continue;
            }
            // Grimy dark wall, darker at the corners, with the sign's shadow.
            float grime = 0.5f + 0.5f * FbmNoise(fx / 25.0f, fy / 25.0f, 0, 0, 5, 0.55f, seed + 1);
            float dx = (fx - BioCX) / 190.0f, dy = (fy - BioCY) / 150.0f;
            float t = grime * (1.0f - 0.7f * Clamp01(dx * dx + dy * dy));
            float shadow = Smoothstep(2.0f, -2.0f, BiohazardSdf(fx - 5.0f, fy - 6.0f));
            t *= 1.0f - 0.8f * shadow;
            PutRgb(im, x, y, RampDither(GrimeRamp, 5, t, x, y));
        }
    KeepOpaque(im);
    return im;
}
