// Noise, shapes, lighting and dithering for the grown pictures.
#include "tools/assetgen/pictures/gen_noise.h"

#include <algorithm>
#include <cmath>

namespace grow {

// The multiplier is odd, so different seeds always give different starting states.
GenRng MakeRng(uint64_t seed) { return GenRng { seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull }; }

uint32_t RngNext(GenRng& rng)
{
    // Only this addition changes the state; the mixing below works on the copy z. The sequence
    // therefore depends on the seed and the number of calls alone, and an extra draw shifts every
    // later value.
    uint64_t z = (rng.State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((z ^ (z >> 31)) >> 32);
}

// Uses the top 24 bits, which a float holds exactly, so 1 is never returned.
float RngFloat(GenRng& rng) { return float(RngNext(rng) >> 8) * (1.0f / 16777216.0f); }

float RngRange(GenRng& rng, float lo, float hi) { return lo + (hi - lo) * RngFloat(rng); }

// Both ends are included: lo = 3, hi = 7 gives a modulus of 5 and results 3 to 7. hi must not be
// below lo; hi = lo - 1 would make the modulus zero.
int RngInt(GenRng& rng, int lo, int hi) { return lo + int(RngNext(rng) % uint32_t(hi - lo + 1)); }

// ---- lattice noise -------------------------------------------------------------------

static int WrapCell(int v, int period) { return period > 0 ? ((v % period) + period) % period : v; }

uint32_t HashCell(int x, int y, uint32_t seed)
{
    // Negative coordinates are fine: they convert to unsigned, where the products wrap in a
    // defined way. The shifts and multiplies below spread each input bit, so adjacent cells get
    // unrelated values.
    uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float HashUnit(int x, int y, uint32_t seed) { return float(HashCell(x, y, seed) >> 8) * (1.0f / 16777216.0f); }

// Quintic fade: the noise has continuous slope and curvature across cells.
static float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float ValueNoise(float x, float y, int periodX, int periodY, uint32_t seed)
{
    // Floor keeps the fraction in 0..1 for negative coordinates too, where a plain cast would
    // round toward zero.
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = Fade(x - float(x0)), fy = Fade(y - float(y0));
    int xa = WrapCell(x0, periodX), xb = WrapCell(x0 + 1, periodX);
    int ya = WrapCell(y0, periodY), yb = WrapCell(y0 + 1, periodY);
    float top = Mix(HashUnit(xa, ya, seed), HashUnit(xb, ya, seed), fx);
    float bottom = Mix(HashUnit(xa, yb, seed), HashUnit(xb, yb, seed), fx);
    return Mix(top, bottom, fy);
}

static float GradDot(int cx, int cy, uint32_t seed, float dx, float dy)
{
    // The hash picks an angle over a full turn, so each lattice point owns a unit gradient; the
    // result is its dot product with the offset from that point.
    float a = HashUnit(cx, cy, seed) * 6.28318531f;
    return std::cos(a) * dx + std::sin(a) * dy;
}

float GradientNoise(float x, float y, int periodX, int periodY, uint32_t seed)
{
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float dx = x - float(x0), dy = y - float(y0);
    int xa = WrapCell(x0, periodX), xb = WrapCell(x0 + 1, periodX);
    int ya = WrapCell(y0, periodY), yb = WrapCell(y0 + 1, periodY);
    float fx = Fade(dx), fy = Fade(dy);
    // Each corner gets the offset measured from itself, hence dx - 1 on the right and dy - 1
    // below. On a lattice point the offset is zero, so the noise is zero there.
    float top = Mix(GradDot(xa, ya, seed, dx, dy), GradDot(xb, ya, seed, dx - 1, dy), fx);
    float bottom = Mix(GradDot(xa, yb, seed, dx, dy - 1), GradDot(xb, yb, seed, dx - 1, dy - 1), fx);
    // At a cell centre, four gradients aimed at the centre each give 0.7071; the factor stretches
    // that peak to 1, so results span about -1 to 1.
    return Mix(top, bottom, fy) * 1.41421356f;
}

float FbmNoise(float x, float y, int periodX, int periodY, int octaves, float gain, uint32_t seed)
{
    float sum = 0, amp = 1, norm = 0, freq = 1;
    for (int i = 0; i < octaves; i++) {
        // Shifting the period by i matches the doubled frequency, so every octave closes at the
        // same seam; a period of 0 stays 0 and unwrapped. The seed offset keeps octaves from
        // sharing gradients.
        sum += amp * GradientNoise(x * freq, y * freq, periodX << i, periodY << i, seed + uint32_t(i) * 1013u);
        norm += amp;
        amp *= gain;
        freq *= 2;
    }
    // Normalises by the amplitudes used, 1.75 for three octaves at gain 0.5. At least one octave
    // is needed, or this divides zero by zero.
    return sum / norm;
}

WorleyResult WorleyNoise(float x, float y, int periodX, int periodY, float jitter, uint32_t seed)
{
    // Both distances start huge so that the first point tested replaces F1.
    WorleyResult r { 1e9f, 1e9f, 0, 0, 0, 0 };
    int cx = int(std::floor(x)), cy = int(std::floor(y));
    for (int j = -1; j <= 1; j++)
        for (int i = -1; i <= 1; i++) {
            int wx = WrapCell(cx + i, periodX), wy = WrapCell(cy + j, periodY);
            // The point's place inside its cell comes from the wrapped id, its
            // position from the unwrapped one: copies across the seam agree.
            float px = float(cx + i) + 0.5f + jitter * (HashUnit(wx, wy, seed) - 0.5f);
            // The altered seed gives y a hash independent of x; with the same one, all points
            // would sit on their cells' diagonals.
            float py = float(cy + j) + 0.5f + jitter * (HashUnit(wx, wy, seed ^ 0x5BD1E995u) - 0.5f);
            float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < r.F1) {
                // The old nearest becomes second nearest, so it must be saved before F1 is
                // overwritten.
                r.F2 = r.F1;
                r.F1 = d;
                // The cell id is stored wrapped, so it matches across the seam, while the position
                // stays unwrapped and can be compared directly with (x, y).
                r.CellX = wx;
                r.CellY = wy;
                r.NearX = px;
                r.NearY = py;
            } else if (d < r.F2) {
                r.F2 = d;
            }
        }
    return r;
}

// ---- shapes ---------------------------------------------------------------------------

float SdCircle(float x, float y, float r) { return std::sqrt(x * x + y * y) - r; }

float SdBox(float x, float y, float halfW, float halfH)
{
    // For half sizes 4 and 2, the point (7, 6) gives q = (3, 4) and distance 5 from the corner.
    // The inside point (1, 0) gives (-3, -2) and -2, the depth below the nearest edge.
    float qx = std::fabs(x) - halfW, qy = std::fabs(y) - halfH;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f);
}

float SdRoundBox(float x, float y, float halfW, float halfH, float radius)
{
    // Shrinking the box and then growing it by the radius rounds the corners but leaves the
    // straight edges at halfW and halfH. The radius should not exceed either half size.
    return SdBox(x, y, halfW - radius, halfH - radius) - radius;
}

float SdSegment(float px, float py, float ax, float ay, float bx, float by)
{
    float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    // Clamping the projection makes points beyond an end measure to that end. The two ends must
    // differ, since the squared length is the divisor.
    float t = Clamp01((wx * vx + wy * vy) / (vx * vx + vy * vy));
    float dx = wx - vx * t, dy = wy - vy * t;
    return std::sqrt(dx * dx + dy * dy);
}

float SmoothMin(float a, float b, float k)
{
    // Once a and b differ by k or more, h reaches 0 or 1 and the result is the plain minimum. At a
    // = b, h is 0.5 and the result dips k / 4 below both. k must not be zero.
    float h = Clamp01(0.5f + 0.5f * (b - a) / k);
    return Mix(b, a, h) - k * h * (1.0f - h);
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

float Smoothstep(float e0, float e1, float v)
{
    // e0 and e1 must differ; passing e0 above e1 gives a falling ramp.
    float t = Clamp01((v - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

float Mix(float a, float b, float t) { return a + (b - a) * t; }

// ---- height fields -----------------------------------------------------------------

HeightField MakeHeightField(int w, int h)
{
    HeightField f;
    f.W = w;
    f.H = h;
    f.V.assign(size_t(w) * h, 0.0f);
    return f;
}

static float HeightRead(const HeightField& f, int x, int y, bool wrap)
{
    if (wrap) {
        // The second modulo handles negative x: -1 in a field 64 wide becomes 63.
        x = ((x % f.W) + f.W) % f.W;
        y = ((y % f.H) + f.H) % f.H;
    } else {
        x = std::clamp(x, 0, f.W - 1);
        y = std::clamp(y, 0, f.H - 1);
    }
    return f.V[size_t(y) * f.W + x];
}

float LightAt(const HeightField& f, int x, int y, float scale, float lx, float ly, float lz, bool wrap)
{
    // The neighbours are two pixels apart, hence the half. Without wrap, a border pixel stands in
    // for its absent neighbour, so the slope there comes out at half the one-sided difference.
    float sx = (HeightRead(f, x + 1, y, wrap) - HeightRead(f, x - 1, y, wrap)) * 0.5f * scale;
    float sy = (HeightRead(f, x, y + 1, wrap) - HeightRead(f, x, y - 1, wrap)) * 0.5f * scale;
    // The normal of z = h(x, y) is (-sx, -sy, 1).
    float nlen = std::sqrt(sx * sx + sy * sy + 1.0f);
    float llen = std::sqrt(lx * lx + ly * ly + lz * lz);
    // This is the cosine between normal and light, so the light vector may have any length but
    // zero. Slopes facing away go negative and return 0.
    float d = (-sx * lx - sy * ly + lz) / (nlen * llen);
    return d < 0 ? 0 : d;
}

// ---- colours and dithering ------------------------------------------------------------

float Bayer8(int x, int y)
{
    // Bits of the 2 x 2 pattern [0 2; 3 1], finest level most significant,
    // so neighbouring pixels get far-apart thresholds.
    int v = 0;
    // Bit 0 is taken first and ends up multiplied by 16: (1, 0) gives 2 * 16 = 32 and a threshold
    // of 0.508. Higher coordinate bits are ignored, so the pattern repeats every 8 pixels.
    for (int bit = 0; bit < 3; bit++) {
        int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
        v = v * 4 + 2 * (xb ^ yb) + yb;
    }
    return (float(v) + 0.5f) / 64.0f;
}

Rgb8 RampDither(const Rgb8* ramp, int n, float t, int x, int y)
{
    // With 5 entries and t = 0.3, pos is 1.2: pixels whose threshold is below 0.2 take entry 2,
    // the others entry 1. Colours are never blended, so the output holds ramp entries only.
    float pos = Clamp01(t) * float(n - 1);
    int i = int(pos);
    if (i >= n - 1)
        return ramp[n - 1];
    if (pos - float(i) > Bayer8(x, y))
        i++;
    return ramp[i];
}

uint8_t DitherChannel(float v, int levels, int x, int y)
{
    float step = 255.0f / float(levels - 1);
    float q = std::clamp(v, 0.0f, 255.0f) / step;
    int i = int(q);
    if (q - float(i) > Bayer8(x, y))
        i++;
    // The min keeps a top level that float rounding has nudged above 255 from overflowing the
    // byte.
    return uint8_t(std::min(255.0f, std::round(float(i) * step)));
}

void PutRgb(Image& im, int x, int y, Rgb8 c) { SetPixel(im, x, y, c.R, c.G, c.B); }

void PutDithered(Image& im, int x, int y, float r, float g, float b, int levels)
{
    // All channels share the pixel's threshold, so equal inputs round alike and greys stay grey.
    SetPixel(im, x, y, DitherChannel(r, levels, x, y), DitherChannel(g, levels, x, y), DitherChannel(b, levels, x, y));
}

void KeepOpaque(Image& im)
{
    // Steps four bytes a pixel and leaves the fourth untouched. Black written after this call is
    // not lifted, so run it once painting is done.
    for (size_t i = 0; i < im.Rgba.size(); i += 4)
        if (im.Rgba[i] == 0 && im.Rgba[i + 1] == 0 && im.Rgba[i + 2] == 0) {
            im.Rgba[i] = 5;
            im.Rgba[i + 1] = 5;
            im.Rgba[i + 2] = 5;
        }
}

} // namespace grow
