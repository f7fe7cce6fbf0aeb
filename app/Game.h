#pragma once
// Runs the game headless on the bundled (or given) content.
#include "app/CommandLine.h"

namespace quillo {

// Runs the game and answers the process exit code (see the README).
int RunGame(const Options& options);

}  // namespace quillo
