#pragma once
// Runs the game: in a window when there is a display and --headless is not given, else headless.
#include "app/CommandLine.h"

namespace quillo {

// Runs the game and answers the process exit code (see the README).
int RunGame(const Options& options);

// The headless front end: fixed frame time, no window, no audio device.
int RunHeadless(const Options& options);

}  // namespace quillo
