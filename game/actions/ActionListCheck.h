#pragma once
// Content checks of action lists that need the level around them: the loader sees one value at
// a time, so a subscriber whose stage the level never reaches, an entry without an action or a
// puzzle without a list for one of the handled events would load silently and never act.
#include <filesystem>
#include <vector>

#include "engine/content/Problem.h"

// Warnings for the subscribers in the level templates under `root`/Levels, each naming the file
// and the JSON Pointer of the value. Files that do not parse are left to the content checker.
// Points Resources at `root`.
std::vector<engine::Problem> CheckActionLists(const std::filesystem::path& root);
