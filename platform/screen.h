// The show's whole view of its screen, sprites, drawing, keyboard and clock.
// Everything here runs on the show's one thread. A handle the platform does
// not hold (0, released, never made) makes every operation do nothing and
// every size read 0.
#pragma once
#include <cstddef>
#include <cstdint>

// red | green << 8 | blue << 16; the top byte is 0 unless MakeColor was fed
// values above 255 (it ORs them unmasked, and a scene relies on that).
using Color = uint32_t;
using SpriteHandle = int32_t; // 0 is the null handle
using DrawTarget = int32_t;   // a sprite handle, or FrameTarget()

constexpr Color MakeColor(int32_t r, int32_t g, int32_t b)
{
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}
constexpr int32_t ColorRed(Color c) { return int32_t(c & 0xff); }
constexpr int32_t ColorGreen(Color c) { return int32_t((c >> 8) & 0xff); }
constexpr int32_t ColorBlue(Color c) { return int32_t((c >> 16) & 0xff); }

// ---- clock, random numbers, messages -------------------------------------

int64_t Millis();
// Monotonic ms since program start; in the capture tool a virtual clock that
// moves only at PresentFrame and SleepMs.
void SleepMs(int64_t ms);

void SeedRandom(uint64_t seed);
// The show's one random stream; the desktop seeds it from the clock.
int32_t RandomInt(int32_t max);
// 0..max inclusive, unbiased; max <= 0 gives 0.
int32_t RandomBetween(int32_t max, int32_t min);
// min..max inclusive (upper bound first); max < min gives min.

double ATan2(double x, double y); // atan2(y, x), note the argument order
double DegToRad(double d);        // d * pi / 180

uint64_t PlatformRandomSeed();
// The clock on the desktop; --seed in the capture tool.

void ShowMessage(const char* title, const char* text, int flags);
// Modal box with an OK button; blocks until closed. Also goes to stderr.

// ---- services and display ------------------------------------------------

bool StartSprites();
bool StartKeyboard(); // all keys up
void StopKeyboard();
void StopSprites(); // releases whatever sprites are still held

bool OpenFullScreen(int width, int height, int depth, const char* title, bool sync, int refresh);
// Borderless full screen at the desktop's own mode, the 640 x 480 frame shown
// 4:3 and pixel-sharp. False when no full-screen window can be made.
bool OpenWindowed(int width, int height, const char* title);
// The fallback: a window at the desktop's top-left corner, kept above others.
void CloseScreen();
[[noreturn]] void ExitProcess(int status);
// The very last step, after every service has been stopped.

// ---- the frame -----------------------------------------------------------

void ClearFrame(Color c);
void PresentFrame();
// Shows the frame (vsync, paced to 60 Hz) and takes in key events.
int FrameWidth();  // 640
int FrameHeight(); // 480

// ---- sprites -------------------------------------------------------------

SpriteHandle SpriteFromPng(const uint8_t* data, size_t size);
// Decodes a whole PNG held in memory (8-bit RGB/RGBA, 4-bit palette); the
// bytes are not kept. Alpha is replaced by the black colour key. 0 on failure.
SpriteHandle NewSprite(int w, int h);
// All black, hence fully transparent. 0 for a non-positive size.
void ReleaseSprite(SpriteHandle s);
// The handle is never handed out again.

int SpritesHeld(); // sprites made and not yet released; for tests and tools

void SetSpriteScale(SpriteHandle s, int w, int h);
// Display size; -1 keeps the pixel size; negative mirrors.
int GetSpriteWidth(SpriteHandle s);  // display width, 0 for null
int GetSpriteHeight(SpriteHandle s); // display height, 0 for null
int GetSpritePixelWidth(SpriteHandle s);
int GetSpritePixelHeight(SpriteHandle s);
void SetSpriteAngle(SpriteHandle s, double degrees, int relative);
// Turns about the display centre, clockwise for positive; relative 1 adds.
void SetSpriteSmoothing(int on); // the show only ever asks for 0 (nearest)
void SetSpriteColorKey(SpriteHandle s, Color key);
// Re-derives transparency now: pixels equal to key become transparent.

void BlitOpaque(SpriteHandle s, int x, int y);
// Display rectangle with its top-left at (x, y); transparent pixels black.
void BlitBlended(SpriteHandle s, int x, int y, int intensity = 255);
// Opaque pixels blend at intensity / 255; transparent ones leave the frame.
void BlitBlendedTint(SpriteHandle s, int x, int y, int intensity, Color tint);
// As BlitBlended, with every opaque pixel painted the tint colour.

// ---- drawing -------------------------------------------------------------

DrawTarget SpriteTarget(SpriteHandle s);
DrawTarget FrameTarget();
bool BeginDraw(DrawTarget t);
// False for a null target or while another pass is open. Resets the pen to
// white, the back colour to black and the mode to 0.
void EndDraw();
// Stores the pass: a sprite's colour key is applied again.

void FillRect(int x, int y, int w, int h, Color c);
void PutPixel(int x, int y, Color c);
Color GetPixel(int x, int y); // 0 outside the target
void DrawSegment(int x, int y, int w, int h);
void DrawSegment(int x, int y, int w, int h, Color c);
// Line from (x, y) to (x + w - 1, y + h - 1); nothing if w or h is 0.
void DrawSegmentTo(int x1, int y1, int x2, int y2, Color c);
// Both ends included.
void SetPenColor(Color c);
void SetBackColor(Color c);
void SetDrawMode(int mode); // 0 plain, 64 linear gradient
void SetLinearGradient(int x1, int y1, int x2, int y2);
// Mode 64: back colour at (x1, y1) to pen colour at (x2, y2), clamped.

uint8_t* PixelBuffer();
// The open target's pixels, bottom row first, 4 bytes R, G, B, A (the frame:
// R, G, B, unused). Valid until EndDraw.
int PixelBufferPitch(); // bytes per row: width * 4

// ---- keyboard ------------------------------------------------------------

constexpr int KeyEscape = 27; // keys are character codes
constexpr int KeySpace = 32;

void PollKeyboard();
bool IsKeyDown(int key);      // by character code: KeyEscape, KeySpace
bool WasKeyReleased(int key); // true once when a key seen held is let go
