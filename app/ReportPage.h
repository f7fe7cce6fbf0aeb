#pragma once
// The balancing report's output: the text table and the self-contained HTML page.
#include <cstdint>
#include <string>
#include <vector>

namespace quillo::report {

// One line of the report. puzzle -1: the level as a whole (attempts and completions of the level,
// everything else summed over it); else a puzzle (attempts: answers given, completions: right
// answers). level is 0-based, -1 for what happened outside a level.
struct Row {
    int level = 0;
    int puzzle = -1;
    int64_t attempts = 0, completions = 0, wrong = 0, continuesVideo = 0, continuesCoins = 0,
            premiumUnlocks = 0, interstitials = 0, rewardedVideos = 0, impressions = 0;
    double revenue = 0;
};

// Whitespace-separated columns, a header line first; levels and puzzles counted from 1, "all"
// for a level's own line.
std::string Table(const std::vector<Row>& rows, int folders);
// One HTML page with inline styles and SVG: the funnel per level (attempts, each puzzle solved,
// completions) as bars, the wrong-answer rate per puzzle, and the table.
std::string Page(const std::vector<Row>& rows, int folders);

}  // namespace quillo::report
