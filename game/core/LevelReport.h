#pragma once
// What `quillo-content check` tells a designer about each bundled level: its puzzles, which of
// them offer a premium option or take either answer, its speech lines, the reaction and action
// kinds that stage it, and the texts it shows that lack a language.
#include <string>
#include <vector>

#include "engine/content/Problem.h"

struct LevelSummary {
    int index = 0;  // in the level list, from 0
    std::string name;
    int puzzles = 0;
    int lines = 0;                   // the hero's speech lines (the level's dialog list)
    std::vector<int> premium;        // puzzles (numbered from 1) with a premium option
    std::vector<int> bothRight;      // puzzles where A and B are both right
    bool ambience = false;           // the level's ambient loop is set
    int stageLoops = 0, optionVoices = 0;  // stage entries with a loop, option clips set
    std::vector<std::string> reactions, actions;  // kind names, sorted, once each
    std::vector<std::string> missingTexts;        // "Phrases/X.json: VN", one per phrase and language
};

// The levels of the first level list found in the scenes under "Scenes/" of the current content
// root, in play order. A text without a language also becomes a problem (an error naming the
// phrase's file), so the check fails on it.
std::vector<LevelSummary> SummarizeLevels(std::vector<engine::Problem>& problems);

// One line per level: "level 4 Bakery: 3 puzzles (premium 2; both right none), 3 lines;
// sounds: ambience, 4 stage loops, 9 option voices; reactions: ...; actions: ...; texts missing: none".
std::string FormatLevelSummary(const LevelSummary& level);
