#pragma once
// The desktop front end: an SDL2 window with an OpenGL ES 3.0 context (desktop GL 3.3 core
// where ES is not offered), SDL audio, mouse and touch as UI presses, the advertisement
// overlay, frame statistics on F3 and screenshots. Frames step with a fixed game time, so a
// run repeats exactly; the loop waits for the display unless --fast.
#include "app/CommandLine.h"

namespace quillo {

// Runs the game in a window and answers the exit code. With no display it says so in one line
// and runs headless instead (with the autoplay bot unless a script or the bot was asked for);
// without an OpenGL context of the needed version it exits 4, naming what was asked and offered.
int RunDesktop(const Options& options);

// The frame time when --dt is not given: the display's refresh period when it reports a
// usable rate (30 to 240 Hz), else 1/60 s.
double DesktopFrameTime(int refreshRateHz);

}  // namespace quillo
