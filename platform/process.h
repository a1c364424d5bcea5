// The program around the show: what the shell and the capture tool ask of
// the platform beyond the show's own view (screen.h, sound.h). Scenes never
// include this.
#pragma once

void StartProcess();
// The first step of main, before anything opens a file: the standard
// streams are made safe to use and quit requests are caught from here on.
bool QuitRequested();
// SIGINT, SIGTERM or SIGHUP asked the program to end. The frame loop sees it as
// Escape at its next PollKeyboard; start-up checks it between its steps.
void RequestQuit();
// As if a quit signal had arrived (the headless device's tests).

bool OpenViewerWindow(int scale, const char* title);
// The viewer's --window instead of full screen: a resizable, centred window
// of 640 x 480 times scale (1..4; smaller when the desktop is), with the same
// sharp 4:3 picture. False when none can be made.

// ---- figures for --stats -------------------------------------------------------

double RealMs();
// Real ms since program start, whatever clock the device keeps.
double PresentedAtMs();
// Real ms when the last frame was presented; -1 before the first.
double SleptMs();
// Real ms spent in SleepMs so far (the headless device's virtual sleeps cost none).
double ProcessCpuMs();
// User + system CPU time of the process so far, ms; negative where unknown.

struct DisplayFacts
{
    const char* Renderer; // "gpu/DRIVER/GL_RENDERER", "software/...", or the device's own name; no spaces
    int RefreshHz;        // what the display reports, 0 when it does not say
    double FramePeriodMs; // the rhythm frames are presented at
};
DisplayFacts CurrentDisplayFacts();
// The device's present path and rhythm as they are now.
