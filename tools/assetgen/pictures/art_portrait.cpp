// The ghoul of the greetings: a gaunt undead man in round glasses with blood
// running from his mouth, painted as a lit height field in layers and then
// ordered-dithered. The face sits on the right; the left stays dark for the
// neon text, and the mouth is where the show's blood drip starts.
#include <cmath>
#include <vector>

#include "tools/assetgen/pictures/art_portrait.h"
#include "tools/assetgen/pictures/art_raster.h"

namespace {

// The portrait is built by a chain of passes that share one colour buffer, with later passes
// overwriting or blending into what earlier ones left, so their order decides what covers what.
// The head is a height field: its slopes become surface normals, and a lighting function turns
// those into colour, while the neck and ears feed made-up normals to the same function. One radius
// test defines the head's outline for skin, veins and hair, so these stay aligned if the shape
// changes. Only the finished buffer is dithered into the returned image.
constexpr int W = 320, H = 240;
constexpr float FaceX = 233.0f; // the face's centre line
constexpr float MouthY = 97.0f; // the show's drops start at (230..233, 96)
constexpr float EyeY = 60.0f, EyeLeftX = 211.0f, EyeRightX = 255.0f;

struct Paint
{
    // Row by row, so pixel (x, y) sits at y * W + x, as At computes it.
    std::vector<Rgb> Px = std::vector<Rgb>(size_t(W) * H);
    Rgb Spill; // strokes that run off the picture land here
    // Returning a reference lets a pass write or blend in place without testing bounds itself.
    // Off-picture coordinates share the single Spill colour, so a read there gives whatever was
    // last written there, not a picture colour.
    Rgb& At(int x, int y) { return x < 0 || y < 0 || x >= W || y >= H ? Spill : Px[size_t(y) * W + x]; }
};

// A Gaussian mound centred on (X, Y) with separate spreads Sx and Sy. A positive Amp raises the
// face and a negative one hollows it.
struct Bump
{
    float X, Y, Sx, Sy, Amp;
};

// The face's relief in pixels of height over the head's ellipsoid.
const Bump FaceBumps[] = {
    { 211, 47, 13, 4, 5 }, { 255, 47, 13, 4, 5 },              // brow ridges
    { EyeLeftX, 60, 9, 7, -17 }, { EyeRightX, 60, 9, 7, -17 }, // eye sockets
    { FaceX, 72, 3.2f, 10, 12 }, { FaceX, 81, 4.5f, 3.5f, 8 }, // nose ridge and tip
    { FaceX, 88, 7, 2.5f, -5 },                                // the shadow under the nose
    { 199, 74, 8, 5, 7 }, { 267, 74, 8, 5, 7 },                // cheekbones
    { 205, 93, 8, 10, -11 }, { 261, 93, 8, 10, -11 },          // sunken cheeks
    { FaceX, MouthY, 18, 7, -4 },                              // the mouth's hollow
    { FaceX, 121, 12, 7, 6 },                                  // chin
    { 183, 48, 6, 10, -6 }, { 283, 48, 6, 10, -6 },            // temples
};

// The full Amp applies at the centre and about 0.61 of it one spread away: the nose ridge, 12 high
// with Sx 3.2, still adds 7.3 at 3.2 pixels to the side. The tail has no cutoff, so neighbouring
// bumps overlap and blend without a visible border.
float Gauss(float x, float y, const Bump& b)
{
    float dx = (x - b.X) / b.Sx, dy = (y - b.Y) / b.Sy;
    return b.Amp * std::exp(-0.5f * (dx * dx + dy * dy));
}

// Squared normalised radius of the head: below 1 inside. The lower half
// narrows into a gaunt jaw.
float HeadR2(float x, float y)
{
    // The halves have different heights but meet at row 60: v is -1 at the crown, row 4, and +1 at
    // the chin, row 132.
    float v = (y - 60.0f) / (y < 60.0f ? 56.0f : 72.0f);
    float rx = 54.0f;
    // The narrowing grows with v, from the full 54 at row 60 to about 31 at the chin. The test
    // also keeps pow away from a negative base, which would give NaN with a fractional exponent.
    if (v > 0)
        rx *= 1.0f - 0.42f * std::pow(v, 1.6f);
    float u = (x - FaceX) / rx;
    return u * u + v * v;
}

// Meant to be sampled at neighbouring points, since PaintHead uses only the differences. Anything
// added here shows up as light and shade, not as a colour of its own.
float FaceHeight(float x, float y)
{
    float r2 = HeadR2(x, y);
    // The clamp matters because PaintHead samples one pixel to either side and can step just
    // outside the outline, where the root of a negative number would be NaN.
    float h = 58.0f * std::sqrt(std::fmax(0.0f, 1.0f - r2));
    for (const Bump& b : FaceBumps)
        h += Gauss(x, y, b);
    // Forehead wrinkles and a rough, dried-out skin.
    if (y > 20 && y < 44)
        h += 0.7f * std::sin(y * 1.3f + std::sin(x * 0.08f) * 2.0f) * SmoothStep(20, 30, y) * SmoothStep(44, 36, y);
    h += 2.2f * FractalNoise(x / 6.0f, y / 6.0f, 41, 3);
    return h;
}

// Takes a normal whose z points at the viewer and whose y grows downwards, as in the picture. Its
// nz must not exceed 1, or the rim term raises a negative number to a fractional power.
Rgb Lit(Rgb base, float nx, float ny, float nz, float ambient)
{
    // The direction towards the light, up and to the left, close to unit length. A surface facing
    // the viewer gets diff 0.67, so with ambient 0.2 its base colour is scaled by about 0.84.
    const float lx = -0.50f, ly = -0.55f, lz = 0.67f;
    float diff = std::fmax(0.0f, nx * lx + ny * ly + nz * lz);
    Rgb c = Scale(base, ambient + 0.95f * diff);
    // A sickly green backlight catches the right-hand edges.
    float rim = std::pow(1.0f - std::fmax(0.0f, nz), 1.5f) * std::fmax(0.0f, nx);
    return Add(c, Scale(Rgb { 60, 115, 62 }, rim));
}

// Writes the whole buffer, so it has to run before the other passes.
void PaintBackground(Paint& p)
{
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            Rgb base = Mix(Rgb { 18, 8, 26 }, Rgb { 6, 3, 10 }, float(y) / float(H));
            float mist = FractalNoise(float(x) / 38.0f, float(y) / 26.0f, 3, 4);
            float dx = float(x) - 245.0f, dy = float(y) - 85.0f;
            // A Gaussian with a spread of 85 pixels, centred near the face: 1 at (245, 85) and
            // about 0.61 at 85 pixels from there.
            float glow = std::exp(-(dx * dx + dy * dy) / (2.0f * 85.0f * 85.0f));
            // Faint mist streaks drift across the whole wall, brightest behind the head.
            float streak = SmoothStep(0.45f, 0.75f, mist);
            base = Add(base, Scale(Rgb { 30, 44, 34 }, glow * (0.4f + 0.8f * streak)));
            base = Add(base, Scale(Rgb { 12, 5, 16 }, streak * 0.5f));
            p.At(x, y) = base;
        }
}

// A parabola with its top at the face's centre line, row 152. It falls to about row 186 at the
// right edge, while on the left it leaves the bottom of the picture near x = 95.
float ShoulderY(float x) { return 152.0f + 0.0046f * (x - FaceX) * (x - FaceX); }

void PaintSuit(Paint& p)
{
    for (int y = 120; y < H; y++)
        for (int x = 90; x < W; x++) {
            float fx = float(x), fy = float(y);
            if (fy < ShoulderY(fx))
                continue;
            // The jacket: lit from the left, with soft folds.
            float fold = FractalNoise(fx / 9.0f, fy / 22.0f, 17, 3);
            // Negative left of the face and positive right of it. It darkens the cloth towards the
            // right and also confines the backlit shoulder edge mostly to that side.
            float side = (fx - FaceX) / 120.0f;
            Rgb c = Scale(Rgb { 52, 40, 62 }, 0.75f - 0.35f * side + 0.5f * (fold - 0.5f));
            float edge = fy - ShoulderY(fx);
            if (edge < 3)
                c = Add(c, Scale(Rgb { 40, 56, 44 }, (3 - edge) / 3 * Clamp01(side + 0.3f))); // backlit shoulder
            // The V of the lapels; the shirt and tie show inside it.
            float half = (228.0f - fy) * 0.42f;
            // The V is about 32 pixels wide on either side at row 152 and closes at row 228. Below
            // that half is negative, so no shirt is drawn, but the lapel test with its extra 7
            // pixels still leaves a narrowing strip down to the last row.
            float off = std::fabs(fx - FaceX);
            if (off < half) {
                Rgb shirt = Scale(Rgb { 176, 170, 146 }, 0.55f + 0.45f * FractalNoise(fx / 5, fy / 5, 23, 2));
                float stain = FractalNoise(fx / 7.0f, fy / 7.0f, 29, 3);
                // Blood shows where the noise is high, and the threshold drops from 0.58 to 0.42
                // in a narrow column below row 176, so stains gather under the mouth's main
                // stream.
                if (stain > 0.58f || (std::fabs(fx - 232.0f) < 5 && fy > 176 && stain > 0.42f))
                    shirt = Mix(shirt, Rgb { 120, 10, 16 }, 0.85f); // old blood
                // The tie widens downwards, from 3.5 pixels either side at row 166 to about 7
                // where the V closes.
                float tieHalf = 3.5f + (fy - 166.0f) * 0.06f;
                if (fy > 166 && off < tieHalf) {
                    // Adding 0.6 of x to y slants the bands. Dividing the whole number by 4 and
                    // taking its parity switches the shade every four steps.
                    float stripe = (int(fy + fx * 0.6f) / 4) % 2 ? 1.0f : 0.78f;
                    shirt = Scale(Rgb { 110, 14, 26 }, stripe * (1.0f - 0.4f * off / tieHalf));
                }
                // The knot is an ellipse around row 162. It is tested after the tie so that it
                // covers the tie's top end.
                float kx = (fx - FaceX) / 6.5f, ky = (fy - 162.0f) / 5.0f;
                if (kx * kx + ky * ky < 1)
                    shirt = Scale(Rgb { 120, 18, 30 }, 1.0f - 0.4f * (kx * kx + ky * ky) - 0.3f * kx);
                c = shirt;
            } else if (off < half + 7) {
                c = Scale(c, 1.35f); // the lapel's raised edge
                if (off < half + 1.2f)
                    c = Rgb { 16, 10, 20 };
            }
            // The collar points lie over the lapels' top.
            float cy = fy - 146.0f, cx = off - 12.0f;
            // Because off is a distance from the centre line, one set of limits draws both collar
            // points as mirror images. The final term of the colour is 1 only right of the centre,
            // which dims the side away from the light.
            if (cy > 0 && cy < 24 && cx > -12 + cy * 0.2f && cx < 2 + cy * 0.1f - cy * cy * 0.02f
                && cx > cy * 0.55f - 10)
                c = Scale(Rgb { 196, 190, 166 }, 0.7f + 0.3f * (1 - cy / 24) - 0.2f * (fx > FaceX));
            p.At(x, y) = c;
        }
}

// The neck is 20 pixels wide either side down to row 140, then flares. Reaching 4 rows past the
// shoulder line laps it over the suit, so no background shows between them.
bool InNeck(float x, float y)
{
    float half = 20.0f + (y > 140 ? (y - 140) * 0.55f : 0.0f);
    return y > 100 && y < ShoulderY(x) + 4 && std::fabs(x - FaceX) < half;
}

// Head, neck and ears all take their colour from here by picture position, so blotches run on
// across the joins between them.
Rgb SkinBase(float x, float y)
{
    Rgb skin = { 150, 160, 126 };
    float mottle = FractalNoise(x / 14.0f, y / 14.0f, 9, 4);
    skin = Mix(skin, Rgb { 128, 96, 132 }, SmoothStep(0.55f, 0.75f, mottle) * 0.7f);
    float rot = FractalNoise(x / 7.0f, y / 7.0f, 13, 3);
    skin = Mix(skin, Rgb { 84, 98, 58 }, SmoothStep(0.66f, 0.8f, rot) * 0.8f);
    // Bruised, sunken flesh round the eyes.
    for (float ex : { EyeLeftX, EyeRightX }) {
        float dx = (x - ex) / 11.0f, dy = (y - EyeY - 2.0f) / 9.0f;
        // The bruise is strongest 2 pixels below the eye's centre, at a weight of 0.92, and fades
        // smoothly. It goes on after the blotches, so it mutes them near the eyes.
        skin = Mix(skin, Rgb { 44, 22, 48 }, 0.92f * std::exp(-0.5f * (dx * dx + dy * dy) * 1.3f));
    }
    return skin;
}

void PaintNeck(Paint& p)
{
    for (int y = 100; y < H; y++)
        for (int x = 190; x < 280; x++) {
            float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            if (!InNeck(fx, fy))
                continue;
            // This must stay the same width as in InNeck. That keeps nx between -1 and 1, so the
            // neck shades like an upright cylinder out to its edges.
            float half = 20.0f + (fy > 140 ? (fy - 140) * 0.55f : 0.0f);
            float nx = (fx - FaceX) / half;
            float tendon = 0.0f;
            for (float side : { -1.0f, 1.0f }) {
                // The two tendons lean together on the way down: 18 pixels from the centre at row
                // 110, 11.6 at row 150.
                float tx = FaceX + side * (18.0f - (fy - 110.0f) * 0.16f);
                tendon += std::exp(-0.5f * (fx - tx) * (fx - tx) / 4.0f);
            }
            float apple = std::exp(-0.5f * ((fx - FaceX) * (fx - FaceX) / 16.0f + (fy - 138) * (fy - 138) / 20.0f));
            // The floor of 0.05 keeps nz above zero at the neck's sides, so they retain some
            // frontal light.
            float nz = std::sqrt(std::fmax(0.05f, 1.0f - nx * nx));
            // Tendons and throat bump have no real relief. Tilting the normal upwards, towards the
            // light, makes them look raised.
            Rgb c = Lit(SkinBase(fx, fy), nx, -0.1f * tendon - 0.3f * apple, nz, 0.18f);
            c = Scale(c, 0.55f + 0.25f * tendon + 0.3f * apple);
            // The jaw throws a deep shadow down the throat.
            c = Scale(c, 0.35f + 0.65f * SmoothStep(118.0f, 140.0f, fy));
            p.At(x, y) = c;
        }
}

// The ears are centred almost on the head's outline, and PaintHead later covers their inner
// halves. Painted after the head, they would lie on top of the cheeks.
void PaintEars(Paint& p)
{
    for (float side : { -1.0f, 1.0f }) {
        float cx = FaceX + side * 54.0f, cy = 70.0f;
        for (int y = 52; y < 92; y++)
            for (int x = int(cx) - 9; x <= int(cx) + 9; x++) {
                // Scaled this way, dx and dy serve both as the ellipse test and as the normal's x
                // and y. With nz as the root of 1 - r2 the normal has length 1, like that of a
                // sphere.
                float dx = (float(x) + 0.5f - cx) / 7.0f, dy = (float(y) + 0.5f - cy) / 13.0f;
                float r2 = dx * dx + dy * dy;
                if (r2 >= 1)
                    continue;
                float nz = std::sqrt(1 - r2);
                Rgb c = Lit(SkinBase(float(x), float(y)), dx, dy, nz, 0.2f);
                // Multiplying by side makes the test point outwards on both ears, so the hollow is
                // shifted away from the head.
                if (r2 < 0.35f && dx * side > -0.2f)
                    c = Scale(c, 0.55f); // the ear's hollow
                p.At(x, y) = Scale(c, 0.8f);
            }
    }
}

void PaintHead(Paint& p)
{
    for (int y = 0; y < 140; y++)
        for (int x = 170; x < 297; x++) {
            float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            if (HeadR2(fx, fy) >= 1)
                continue;
            // Each difference spans two pixels, so it is halved to get a slope, and the 0.25 in
            // len is that half squared. If the height rises by 4 from left to right and is level
            // vertically, the slope is 2, len is 2.24, and the normal is about (-0.89, 0, 0.45),
            // turned towards the light.
            float hx = FaceHeight(fx + 1, fy) - FaceHeight(fx - 1, fy);
            float hy = FaceHeight(fx, fy + 1) - FaceHeight(fx, fy - 1);
            float len = std::sqrt(hx * hx * 0.25f + hy * hy * 0.25f + 1.0f);
            float nx = -hx * 0.5f / len, ny = -hy * 0.5f / len, nz = 1.0f / len;
            p.At(x, y) = Lit(SkinBase(fx, fy), nx, ny, nz, 0.2f);
        }
}

void PaintEyes(Paint& p)
{
    for (float ex : { EyeLeftX, EyeRightX }) {
        // Moves the iris and pupil one pixel towards the nose, while the eyeball stays centred on
        // ex.
        float lookX = ex < FaceX ? ex + 1.0f : ex - 1.0f; // both stare at the viewer
        for (int y = int(EyeY) - 6; y <= int(EyeY) + 6; y++)
            for (int x = int(ex) - 8; x <= int(ex) + 8; x++) {
                float dx = (float(x) + 0.5f - ex) / 6.5f, dy = (float(y) + 0.5f - EyeY) / 4.2f;
                float r2 = dx * dx + dy * dy;
                if (r2 >= 1)
                    continue;
                Rgb c = Scale(Rgb { 206, 196, 128 }, 0.35f + 0.65f * std::sqrt(1 - r2) - 0.2f * dx);
                if (HashUnit(x, y, 71) < 0.12f)
                    c = Rgb { 150, 30, 30 }; // bloodshot
                float ix = float(x) + 0.5f - lookX, iy = float(y) + 0.5f - EyeY;
                // A squared distance, so the limits below mean a radius of about 2.5 for the iris
                // and 1.4 for the pupil. The pupil test comes second because its pixels pass the
                // iris test too.
                float ir = ix * ix + iy * iy;
                if (ir < 6.5f)
                    c = Rgb { 215, 24, 20 };
                if (ir < 2.0f)
                    c = Rgb { 40, 0, 0 };
                if (dy < -0.55f)
                    c = Scale(c, 0.45f); // the lid's shadow
                p.At(x, y) = c;
            }
        // The glint is written after the eyeball loop because it replaces a pupil pixel, just up
        // and left of the pupil's centre.
        p.At(int(lookX) - 1, int(EyeY) - 1) = Rgb { 255, 236, 220 };
    }
}

void PaintNose(Paint& p)
{
    for (float side : { -1.0f, 1.0f }) {
        // The relief forms only the nose's outer shape, so the nostrils are flat dark ellipses
        // laid 4.5 pixels either side of the centre line.
        float cx = FaceX + side * 4.5f, cy = 84.0f;
        for (int y = 81; y < 88; y++)
            for (int x = int(cx) - 4; x <= int(cx) + 4; x++) {
                float dx = (float(x) + 0.5f - cx) / 2.6f, dy = (float(y) + 0.5f - cy) / 1.7f;
                if (dx * dx + dy * dy < 1)
                    p.At(x, y) = Rgb { 28, 8, 12 };
            }
    }
}

// Stitched scar across the forehead.
void PaintScar(Paint& p)
{
    const Rgb dark = { 96, 22, 34 }, pale = { 176, 122, 120 }, thread = { 18, 14, 16 };
    float prevY = 0;
    for (int x = 200; x <= 262; x++) {
        // Two sines of different lengths keep the scar from looking regular, and hold it between
        // rows 24 and 34.
        float y = 29.0f + 3.0f * std::sin(float(x) * 0.21f) + 2.0f * std::sin(float(x) * 0.07f + 1.0f);
        int iy = int(y);
        p.At(x, iy) = dark;
        p.At(x, iy + 1) = pale;
        if (x > 200 && std::fabs(y - prevY) > 0.8f)
            p.At(x, int(prevY)) = dark;
        // Every fifth column gets a stitch five pixels tall across the cut. Its lowest pixel is
        // shifted one to the right, which gives the thread a slight hook.
        if (x % 5 == 0)
            for (int k = -2; k <= 2; k++)
                p.At(x + (k == 2), iy + k) = thread;
        prevY = y;
    }
}

// A few dark veins crawl over temples and cheeks.
void PaintVeins(Paint& p)
{
    const Rgb vein = { 84, 52, 104 };
    const float seeds[][2] = { { 186, 40 }, { 279, 42 }, { 196, 86 }, { 270, 84 }, { 222, 18 }, { 250, 110 } };
    for (int s = 0; s < 6; s++) {
        float x = seeds[s][0], y = seeds[s][1];
        // Each vein is a walk of 22 steps, one pixel long, whose heading changes a little at a
        // time, so it curls instead of zigzagging.
        float dir = HashUnit(s, 1, 5) * 6.28f;
        for (int k = 0; k < 22; k++) {
            dir += (HashUnit(s, k, 6) - 0.5f) * 1.2f;
            x += std::cos(dir);
            y += std::sin(dir);
            int ix = int(x), iy = int(y);
            // Steps outside the head are skipped, but the walk goes on and may come back in.
            // Blending keeps the skin's shading visible beneath, which is why the head must
            // already be painted.
            if (HeadR2(x, y) < 0.95f)
                p.At(ix, iy) = Mix(p.At(ix, iy), vein, 0.65f);
        }
    }
}

// The line is highest at the parting, row 15, and drops to row 29 at the head's widest points.
float HairLine(float x)
{
    float u = (x - FaceX) / 54.0f;
    return 15.0f + 14.0f * u * u;
}

void PaintHair(Paint& p)
{
    // Greasy hair combed from a middle parting: streaks slant away from the
    // parting, each streak its own shade; the lower edge is ragged and the
    // scalp shows through where it has rotted away.
    for (int y = 0; y < 56; y++)
        for (int x = 168; x < 299; x++) {
            float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            // The noise varies only with x here, so a whole column shares one offset and the lower
            // edge breaks into small locks.
            float ragged = 5.0f * ValueNoise(fx / 2.5f, 0.5f, 33) - 1.5f;
            // The limit of 1.08 lets hair stand about 4 percent beyond the skull's radius, giving
            // it some thickness over the outline.
            if (HeadR2(fx, fy) >= 1.08f || fy > HairLine(fx) + ragged)
                continue;
            float patch = FractalNoise(fx / 11.0f, fy / 11.0f, 31, 3);
            // Bald patches are kept off the crown and away from the outline, so the hair's
            // silhouette stays whole.
            if (patch > 0.64f && fy > 8 && HeadR2(fx, fy) < 0.9f)
                continue;
            float side = fx < FaceX ? -1.0f : 1.0f;
            float streakPos = fx + side * fy * 0.55f; // combing direction
            // Pixels with the same id form one slanted streak 1.6 pixels wide, and side mirrors
            // the slant at the parting. Squaring the shade below favours dark streaks over grey
            // ones.
            int id = int(std::floor(streakPos / 1.6f));
            float shade = HashUnit(id, 0, 35);
            Rgb c = Mix(Rgb { 20, 18, 24 }, Rgb { 104, 98, 106 }, shade * shade);
            float lit = 0.55f + 0.45f * Clamp01((FaceX + 30.0f - fx) / 80.0f); // the light comes from the left
            p.At(x, y) = Scale(c, lit * (1.0f - 0.3f * Clamp01(HeadR2(fx, fy) - 0.8f) * 4.0f));
        }
    // Long lank strands hang over the brow and the temples.
    for (int s = 0; s < 46; s++) {
        float x = 180.0f + 106.0f * HashUnit(s, 0, 43);
        // Starting 4 rows above the hairline hides the strand's root in the hair already painted.
        float y = HairLine(x) - 4.0f;
        // Multiplying two hash values makes short strands common and long ones rare. With both at
        // 0.5 the length is 16.
        int len = 6 + int(HashUnit(s, 1, 43) * HashUnit(s, 5, 43) * 40.0f);
        // Strands swing outwards in proportion to their distance from the centre: 50 pixels to the
        // right gives 0.6 of a pixel a row, before the random part.
        float drift = (x - FaceX) * 0.012f + (HashUnit(s, 2, 43) - 0.5f) * 0.4f;
        Rgb c = HashUnit(s, 3, 43) < 0.25f ? Rgb { 112, 106, 112 } : Rgb { 30, 26, 34 };
        float wave = HashUnit(s, 4, 43) * 6.0f;
        for (int k = 0; k < len; k++) {
            float sx = x + drift * float(k) + std::sin(float(k) * 0.25f + wave) * 1.5f;
            if (HeadR2(sx, y + float(k)) > 0.97f)
                break; // strands lie on the head, never in the air beside it
            p.At(int(sx), int(y) + k) = c;
            // The upper third is two pixels wide, so the strand tapers towards its tip.
            if (k < len / 3)
                p.At(int(sx) + 1, int(y) + k) = Scale(c, 0.8f);
        }
    }
}

// The open mouth: crooked yellow teeth, a black-red throat, torn lips.
void PaintMouth(Paint& p)
{
    for (int y = 86; y < 108; y++)
        for (int x = 210; x < 257; x++) {
            float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            // Two neighbouring columns share a value, which changes the opening's height in small
            // steps and gives the lips a torn edge.
            float jag = 0.8f * (HashUnit(x / 2, 0, 51) - 0.5f);
            float dx = (fx - FaceX) / 17.5f, dy = (fy - MouthY) / (5.5f + jag);
            float r2 = dx * dx + dy * dy;
            if (r2 < 1) {
                // The throat is darkest in the middle, at 0.4 of the colour, and reaches the full
                // red at the rim.
                Rgb c = Scale(Rgb { 48, 2, 8 }, 1.0f - 0.6f * std::sqrt(1 - r2));
                if (fy > MouthY + 0.5f) // blood pools behind the lower lip
                    c = Mix(Rgb { 150, 6, 18 }, Rgb { 70, 0, 8 }, Clamp01(std::fabs(dx) * 1.4f));
                float top = MouthY - 5.5f * std::sqrt(std::fmax(0.0f, 1 - dx * dx));
                float bottom = MouthY + 5.5f * std::sqrt(std::fmax(0.0f, 1 - dx * dx));
                // Teeth sit in cells 3.6 pixels wide, counted from x = 214. At fx = 225.5 the
                // index is 3 and toothX is 0.7, just past the dark gap of 0.6. The opening starts
                // at 215.5, so the index is not negative. Hashing the index alone gives all pixels
                // of a tooth the same length and fate.
                int tooth = int((fx - 214.0f) / 3.6f);
                float toothX = fx - 214.0f - float(tooth) * 3.6f;
                bool missing = HashUnit(tooth, 1, 53) < 0.22f;
                float upper = 2.0f + 3.5f * HashUnit(tooth, 2, 53);
                float lower = 1.0f + 2.5f * HashUnit(tooth, 3, 53);
                if (!missing && toothX > 0.6f) {
                    // Upper teeth hang from the lip's curve and lower ones stand on it, so both
                    // rows follow the mouth's shape. Lower teeth are tested last and win where the
                    // two meet.
                    if (fy < top + upper)
                        c = Scale(Rgb { 214, 202, 144 }, 1.0f - 0.45f * (fy - top) / upper - 0.15f * dx);
                    if (fy > bottom - lower && HashUnit(tooth, 4, 53) > 0.2f)
                        c = Scale(Rgb { 190, 176, 118 }, 0.7f + 0.3f * (bottom - fy) / lower);
                }
                p.At(x, y) = c;
            } else if (r2 < 1.45f) {
                bool lowerLip = fy > MouthY;
                p.At(x, y) = lowerLip ? Rgb { 116, 40, 52 } : Rgb { 78, 50, 66 };
            }
        }
}

// Length covers only the straight run. The bead below it adds up to 0.9 of Width, so a stream ends
// lower than Top + Length.
struct Stream
{
    float X, Top, Length, Width;
};

// Blood runs from the lower lip; the middle stream is the one the show's
// drops fall from.
const Stream BloodStreams[] = {
    { 232.6f, 99, 30, 3.6f },
    { 221.0f, 99, 15, 2.2f },
    { 245.0f, 100, 22, 2.4f },
    { 238.5f, 101, 9, 1.6f },
    { 226.0f, 101, 6, 1.4f },
    { 214.5f, 97, 8, 1.5f },
};

void PaintBlood(Paint& p)
{
    // A wet smear over the lower lip and the mouth's corners.
    for (int y = 92; y < 112; y++)
        for (int x = 208; x < 259; x++) {
            float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            float dx = (fx - FaceX) / 19.0f, dy = (fy - MouthY - 2.5f) / 6.5f;
            float r2 = dx * dx + dy * dy;
            float n = FractalNoise(fx / 4.0f, fy / 4.0f, 61, 2);
            // The lower bound on r2 leaves the middle of the mouth open, so the smear forms a
            // broken ring round the teeth and not a patch over them.
            if (r2 < 1 && r2 > 0.45f && n > 0.42f && fy > MouthY - 2)
                p.At(x, y) = Mix(Rgb { 150, 6, 16 }, Rgb { 90, 0, 8 }, n);
        }
    for (const Stream& s : BloodStreams)
        for (int y = int(s.Top); y < int(s.Top + s.Length + s.Width); y++) {
            float fy = float(y) + 0.5f;
            // Using s.X as the phase makes the streams sway differently, by at most 0.6 of a
            // pixel.
            float cx = s.X + 0.6f * std::sin(fy * 0.31f + s.X);
            float half = s.Width * 0.5f;
            float end = s.Top + s.Length;
            // The bead starts wider than the run and then closes. The middle stream has a half
            // width of 1.8 down to row 129, swells to 2.7 there, and shrinks to nothing 3.24
            // pixels further on.
            if (fy > end) // the round bead at the end of the run
                half = s.Width * 0.75f
                    * std::sqrt(std::fmax(0.0f, 1 - ((fy - end) / (s.Width * 0.9f)) * ((fy - end) / (s.Width * 0.9f))));
            for (int x = int(cx - half - 1); x <= int(cx + half + 1); x++) {
                // The floor of 0.3 prevents division by zero where the bead has closed.
                float u = (float(x) + 0.5f - cx) / std::fmax(half, 0.3f);
                if (std::fabs(u) > 1)
                    continue;
                // A bright left side and a dark right side make the flat stream look like a
                // rounded one lit from the left.
                Rgb c = u < -0.35f ? Rgb { 232, 54, 50 } : (u > 0.45f ? Rgb { 86, 0, 8 } : Rgb { 158, 6, 18 });
                p.At(x, y) = c;
            }
        }
}

// The inner radius counts as inside and the outer does not, so the ring begins exactly where the
// lens test stops, with neither gap nor overlap.
bool InRing(float dx, float dy, float r0, float r1)
{
    float r2 = dx * dx + dy * dy;
    return r2 >= r0 * r0 && r2 < r1 * r1;
}

Rgb Metal(float dx, float dy)
{
    // Only the direction from the lens's centre matters, and the tiny addend avoids dividing by
    // zero at the centre itself. Light runs from 1 at the upper left to -1 at the lower right.
    float len = std::sqrt(dx * dx + dy * dy) + 1e-6f;
    float light = -(dx * 0.6f + dy * 0.8f) / len; // bright where the rim faces the light
    return Mix(Rgb { 34, 32, 40 }, Rgb { 196, 194, 210 }, Clamp01(0.35f + 0.65f * light));
}

void PaintGlasses(Paint& p)
{
    const float lens = 14.5f, rim = 16.6f;
    for (int e = 0; e < 2; e++) {
        float ex = e ? EyeRightX : EyeLeftX;
        for (int y = int(EyeY - rim) - 1; y <= int(EyeY + rim) + 1; y++)
            for (int x = int(ex - rim) - 1; x <= int(ex + rim) + 1; x++) {
                float dx = float(x) + 0.5f - ex, dy = float(y) + 0.5f - EyeY;
                float r2 = dx * dx + dy * dy;
                if (r2 < lens * lens) {
                    // Smoky glass, two reflected window bars across the upper left.
                    Rgb c = Add(Scale(p.At(x, y), 0.72f), Rgb { 10, 16, 22 });
                    // The sum is constant along a diagonal, so limits on d cut slanted bars, and
                    // the limit on dx ends them before they cross the lens.
                    float d = dx + dy;
                    if (d > -15 && d < -10.5f && dx < 4)
                        c = Mix(c, Rgb { 214, 228, 236 }, 0.6f);
                    else if (d > -8.5f && d < -7 && dx < 3)
                        c = Mix(c, Rgb { 200, 216, 226 }, 0.4f);
                    p.At(x, y) = c;
                } else if (InRing(dx, dy, lens, rim)) {
                    p.At(x, y) = Metal(dx, dy);
                }
            }
        // The right lens is cracked from a blow: rays from one point.
        if (e == 1)
            for (int ray = 0; ray < 6; ray++) {
                // Rays advance 0.7 of a pixel at a time, which leaves no large gaps, and the angle
                // drifts at each step so the cracks come out crooked.
                float a = HashUnit(ray, 0, 83) * 6.28f, len = 6 + 8 * HashUnit(ray, 1, 83);
                for (float t = 0; t < len; t += 0.7f) {
                    float x = ex + 5 + std::cos(a) * t, y = EyeY - 6 + std::sin(a) * t;
                    float dx = x - ex, dy = y - EyeY;
                    // Stopping 0.8 of a pixel short of the lens's edge keeps the cracks off the
                    // metal rim.
                    if (dx * dx + dy * dy < (lens - 0.8f) * (lens - 0.8f))
                        p.At(int(x), int(y)) = Rgb { 226, 236, 242 };
                    a += (HashUnit(ray, int(t * 3), 84) - 0.5f) * 0.25f;
                }
            }
    }
    // Bridge and temple arms.
    for (int x = int(EyeLeftX + rim) - 1; x <= int(EyeRightX - rim) + 1; x++) {
        // Runs from about 0 at the left rim to 1 at the right, so the half sine wave lifts the
        // bridge by 2.5 pixels in the middle. The bright row above a dark one makes it look like
        // round wire.
        float t = (float(x) - (EyeLeftX + rim - 1)) / ((EyeRightX - rim + 1) - (EyeLeftX + rim - 1));
        int y = int(EyeY - 4.0f - 2.5f * std::sin(t * 3.14159f));
        p.At(x, y) = Rgb { 176, 174, 190 };
        p.At(x, y + 1) = Rgb { 40, 38, 46 };
    }
    for (int side = 0; side < 2; side++)
        for (int k = 0; k < 12; k++) {
            // The arms start at the rims' outer edges and run outwards for 12 pixels, dropping one
            // row in four.
            int x = side ? int(EyeRightX + rim) + k : int(EyeLeftX - rim) - k;
            int y = int(EyeY - 3.0f + float(k) * 0.25f);
            p.At(x, y) = Rgb { 150, 148, 162 };
            p.At(x, y + 1) = Rgb { 34, 32, 40 };
        }
}

} // namespace

// The suit precedes the neck, which overlaps it. The head follows neck and ears to hide their
// inner edges. Hair comes after eyes and scar so strands can fall across them, and blood after the
// mouth it runs from. Glasses are last because their lenses tint whatever is already there.
Image PaintGhoulPortrait()
{
    Paint p;
    PaintBackground(p);
    PaintSuit(p);
    PaintNeck(p);
    PaintEars(p);
    PaintHead(p);
    PaintEyes(p);
    PaintNose(p);
    PaintScar(p);
    PaintVeins(p);
    PaintHair(p);
    PaintMouth(p);
    PaintBlood(p);
    PaintGlasses(p);
    // Dithering waits until here because the passes blend with colours read back from the buffer,
    // and would otherwise mix in the dither pattern.
    Image im = MakeImage(W, H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            PutDithered(im, x, y, p.At(x, y), 16);
    return im;
}
