#pragma once
// Checks of the reactions placed in level templates that the loader cannot make alone: a
// stage past the level's stages, an unset required reference, a trigger the target's state
// machine lacks. Each is a warning naming the level file and the JSON Pointer of the reaction.
#include <vector>

#include "engine/content/Problem.h"

// Checks every template under "Levels/" of the current content root (engine::Resources),
// whose types must be registered. Problems the loader reports itself are not repeated.
std::vector<engine::Problem> CheckLevelReactions();
