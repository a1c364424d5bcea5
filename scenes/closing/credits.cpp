// Slots 19 and 20: two credits over the biohazard sign, then the white the
// last flash left in the Canvas fades evenly to black.
#include "scenes/closing/closing.h"
#include "scenes/scenes.h"
#include "shell/show.h"

static bool CreditsStarted = false;  // the credits' first frame has run
static int64_t CreditsStart = 0;     // Millis() at the credits' first frame
static bool SlowFadeStarted = false; // the fade's first frame has run
static int64_t SlowFadeTime = 0;     // Millis() of the last fade step (or the first frame)
static int64_t SlowFadeLevel = 255;  // intensity of the Canvas blit, 255 down to 0

// Each credit is a label at the top left and, a little later, a name in the
// lower half. The names' lower bounds read the clock afresh.
void CreditsScene()
{
    if (!CreditsStarted) {
        CreditsStart = Millis();
        CreditsStarted = true;
    }
    ClearFrame(0);
    BlitOpaque(BiohazardPicture, 0, 0);
    const int64_t e = Millis() - CreditsStart;
    if (e > 700 && e <= 2500)
        BlitBlended(CreditCodeLabel, 30, 40);
    if (Millis() - CreditsStart > 1500 && e <= 2500)
        BlitBlended(CreditCodeName, 220, 250);
    if (e > 3300 && e <= 6500)
        BlitBlended(CreditMusicLabel, 30, 40);
    if (Millis() - CreditsStart > 4100 && e <= 6500)
        BlitBlended(CreditMusicName, 70, 250);
}

// At most one step of 2 per frame and per 45 ms: 255, 253, ..., 1, 0.
void SlowFadeScene()
{
    ClearFrame(0);
    if (!SlowFadeStarted) {
        SlowFadeTime = Millis();
        SlowFadeStarted = true;
    }
    if (Millis() - SlowFadeTime > 45) {
        SlowFadeLevel = SlowFadeLevel < 2 ? 0 : SlowFadeLevel - 2;
        SlowFadeTime = Millis();
    }
    BlitBlended(Canvas, 0, 0, int(SlowFadeLevel));
}
