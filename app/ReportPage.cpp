/*
 * Turns summed rows into report text in two forms: a plain table with columns split by spaces, and
 * an HTML page with two inline SVG charts and the same figures. Both are built as strings, and
 * writing them out is left to the caller. A row with a negative puzzle is a level's own line;
 * ByLevel groups the rows on that basis for the charts, while the tables follow the rows in the
 * order given. The groups point into the caller's rows, which must not change while a page is
 * being built.
 */
#include "app/ReportPage.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace quillo::report {

namespace {

// `fmt` must take exactly one double. Text beyond 63 characters is cut off, not written past the
// buffer.
std::string Format(const char* fmt, double v) {
    char text[64];
    std::snprintf(text, sizeof(text), fmt, v);
    return text;
}

// Levels count from 0 in the rows and from 1 in the report, so 0 shows as "1". A negative level
// shows as "-".
std::string LevelName(int level) { return level < 0 ? "-" : std::to_string(level + 1); }

// Rows of one level: its own line and its puzzles in order.
struct LevelRows {
    // Null when the rows hold puzzles of a level but no line for the level itself; FunnelSvg
    // leaves such a level out.
    const Row* level = nullptr;
    std::vector<const Row*> puzzles;
};

std::map<int, LevelRows> ByLevel(const std::vector<Row>& rows) {
    // The map sorts by level number and creates an entry on first use, so a level's line and its
    // puzzles may arrive in either order. Puzzles keep the order of the rows.
    std::map<int, LevelRows> levels;
    for (const Row& r : rows) {
        if (r.puzzle < 0) {
            levels[r.level].level = &r;
        } else {
            levels[r.level].puzzles.push_back(&r);
        }
    }
    return levels;
}

const char* kCss =
    "body{font-family:system-ui,sans-serif;margin:24px;color:#222;background:#fafafa}"
    "h1{font-size:22px}h2{font-size:17px;margin-top:28px}"
    "table{border-collapse:collapse;font-size:13px}td,th{padding:3px 8px;border-bottom:1px solid #ddd;"
    "text-align:right}th{background:#eee}tr.level td{font-weight:bold;background:#f0f4ff}"
    ".legend span{display:inline-block;margin-right:14px;font-size:13px}"
    ".legend i{display:inline-block;width:12px;height:12px;margin-right:4px;vertical-align:-1px}";

std::string FunnelSvg(const std::map<int, LevelRows>& levels) {
    // Bars per level: attempts, each puzzle solved, completions.
    int64_t top = 1;
    // Finds the count that fills the full chart height. It starts at 1, so a report with nothing
    // but zeros does not divide by zero in `bar`.
    for (const auto& [level, lr] : levels) {
        if (level < 0 || !lr.level) continue;
        top = std::max(top, lr.level->attempts);
        for (const Row* p : lr.puzzles) top = std::max(top, p->completions);
    }
    constexpr int kTop = 20;  // room for the value over the tallest bar
    const int barW = 22, gap = 4, groupGap = 26, chartH = 220, left = 46, bottom = 40;
    int x = left;
    std::string body;
    for (const auto& [level, lr] : levels) {
        if (level < 0 || !lr.level) continue;
        const int groupStart = x;
        // Draws one bar and moves `x` on to the next place, so the order of the calls is the order
        // from left to right.
        auto bar = [&](int64_t value, const char* color, const std::string& label) {
            // SVG counts y downwards, so a bar starts at the base line minus its height. With
            // `top` at 200, a value of 50 is 55 high and starts at 20 + 220 - 55 = 185.
            const int h = static_cast<int>(static_cast<double>(value) / static_cast<double>(top) * chartH);
            body += "<rect x='" + std::to_string(x) + "' y='" + std::to_string(kTop + chartH - h) +
                    "' width='" + std::to_string(barW) + "' height='" + std::to_string(h) + "' fill='" +
                    color + "'><title>" + label + ": " + std::to_string(value) + "</title></rect>";
            body += "<text x='" + std::to_string(x + barW / 2) + "' y='" +
                    std::to_string(kTop - 4 + chartH - h) + "' font-size='10' text-anchor='middle'>" +
                    std::to_string(value) + "</text>";
            x += barW + gap;
        };
        bar(lr.level->attempts, "#4a78c2", "Level " + LevelName(level) + " attempts");
        for (const Row* p : lr.puzzles)
            bar(p->completions, "#7fb069",
                "Level " + LevelName(level) + " puzzle " + std::to_string(p->puzzle) + " solved");
        bar(lr.level->completions, "#e0a030", "Level " + LevelName(level) + " completed");
        // Centres the level's name under its bars, leaving out the gap after the last one. Three
        // bars from x = 46 leave `x` at 124, so the middle is (46 + 120) / 2 = 83.
        body += "<text x='" + std::to_string((groupStart + x - gap) / 2) + "' y='" +
                std::to_string(kTop + chartH + 18) + "' font-size='12' text-anchor='middle'>Level " +
                LevelName(level) + "</text>";
        x += groupGap;
    }
    // Known only after the loop, once `x` has passed the last group. The minimum of 320 keeps a
    // chart without levels from collapsing.
    const int width = std::max(x + 10, 320);
    std::string axis = "<line x1='" + std::to_string(left - 6) + "' y1='" + std::to_string(kTop + chartH) +
                       "' x2='" + std::to_string(width - 10) + "' y2='" + std::to_string(kTop + chartH) +
                       "' stroke='#888'/>";
    axis += "<text x='" + std::to_string(left - 10) + "' y='" + std::to_string(kTop + 6) +
            "' font-size='10' text-anchor='end'>" + std::to_string(top) + "</text><text x='" +
            std::to_string(left - 10) + "' y='" + std::to_string(kTop + chartH) +
            "' font-size='10' text-anchor='end'>0</text>";
    // Later elements paint over earlier ones, so the axis goes in first and the bars lie on top.
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) + "' height='" +
           std::to_string(kTop + chartH + bottom) + "' role='img' aria-label='Funnel per level'>" + axis +
           body + "</svg>";
}

std::string WrongRateSvg(const std::map<int, LevelRows>& levels) {
    const int rowH = 20, labelW = 130, barMax = 360;
    std::string body;
    int y = 4;
    for (const auto& [level, lr] : levels) {
        if (level < 0) continue;
        for (const Row* p : lr.puzzles) {
            // A row without attempts gets a rate of 0, which avoids a division by zero.
            const double rate =
                p->attempts > 0 ? static_cast<double>(p->wrong) / static_cast<double>(p->attempts) : 0;
            const int w = static_cast<int>(rate * barMax);
            // Green for easy, through yellow, to red where most answers are wrong.
            const int red = static_cast<int>(std::min(1.0, rate * 2) * 220);
            // Red grows over the first half of the range and green fades over the second. A rate
            // of 0.25 gives red 110 and green 180, 0.5 gives both in full at 220 and 180, and 0.75
            // gives 220 and 90.
            const int green = static_cast<int>(std::min(1.0, (1 - rate) * 2) * 180);
            // The middle dot is not ASCII and relies on the utf-8 charset that Page declares.
            const std::string label = "Level " + LevelName(level) + " · puzzle " + std::to_string(p->puzzle);
            body += "<text x='" + std::to_string(labelW - 8) + "' y='" + std::to_string(y + 14) +
                    "' font-size='12' text-anchor='end'>" + label + "</text>";
            // A grey track of full width comes first and the coloured bar covers part of it, so
            // the distance to 100% stays visible.
            body += "<rect x='" + std::to_string(labelW) + "' y='" + std::to_string(y + 3) + "' width='" +
                    std::to_string(barMax) + "' height='" + std::to_string(rowH - 6) + "' fill='#eee'/>";
            body += "<rect x='" + std::to_string(labelW) + "' y='" + std::to_string(y + 3) + "' width='" +
                    std::to_string(w) + "' height='" + std::to_string(rowH - 6) + "' fill='rgb(" +
                    std::to_string(red) + "," + std::to_string(green) + ",60)'><title>" + label + ": " +
                    std::to_string(p->wrong) + " wrong of " + std::to_string(p->attempts) +
                    " answers</title></rect>";
            body += "<text x='" + std::to_string(labelW + barMax + 8) + "' y='" + std::to_string(y + 14) +
                    "' font-size='12'>" + Format("%.1f%%", rate * 100) + " (" + std::to_string(p->wrong) +
                    "/" + std::to_string(p->attempts) + ")</text>";
            y += rowH;
        }
    }
    // The extra 130 leaves room for the percentage and counts to the right of the bars. The height
    // follows from `y`, which has moved down one row per puzzle.
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(labelW + barMax + 130) +
           "' height='" + std::to_string(y + 6) + "' role='img' aria-label='Wrong-answer rate per puzzle'>" +
           body + "</svg>";
}

}  // namespace

std::string Table(const std::vector<Row>& rows, int folders) {
    std::string out = "# " + std::to_string(folders) + (folders == 1 ? " data folder\n" : " data folders\n");
    out +=
        "level puzzle attempts completions wrong continues_video continues_coins premium_unlocks "
        "interstitials "
        "rewarded_videos impressions revenue\n";
    for (const Row& r : rows) {
        char line[320];
        // The values must stay in the order of the heading above. The casts match %lld on
        // platforms where int64_t is a plain long, and a line too long for the buffer is cut
        // short.
        std::snprintf(line, sizeof(line), "%s %s %lld %lld %lld %lld %lld %lld %lld %lld %lld %.6f\n",
                      LevelName(r.level).c_str(), r.puzzle < 0 ? "all" : std::to_string(r.puzzle).c_str(),
                      static_cast<long long>(r.attempts), static_cast<long long>(r.completions),
                      static_cast<long long>(r.wrong), static_cast<long long>(r.continuesVideo),
                      static_cast<long long>(r.continuesCoins), static_cast<long long>(r.premiumUnlocks),
                      static_cast<long long>(r.interstitials), static_cast<long long>(r.rewardedVideos),
                      static_cast<long long>(r.impressions), r.revenue);
        out += line;
    }
    return out;
}

// Only numbers and fixed text go into the page, so nothing is escaped; a value with free text
// would need it.
std::string Page(const std::vector<Row>& rows, int folders) {
    const std::map<int, LevelRows> levels = ByLevel(rows);
    std::string page =
        "<!DOCTYPE html>\n<html lang='en'><head><meta charset='utf-8'><title>Quillo balancing "
        "report</title><style>";
    page += kCss;
    page += "</style></head><body><h1>Quillo balancing report</h1><p>" + std::to_string(folders) +
            (folders == 1 ? " data folder" : " data folders") + "</p>";
    page +=
        "<h2>Funnel per level</h2><div class='legend'><span><i style='background:#4a78c2'></i>attempts</span>"
        "<span><i style='background:#7fb069'></i>puzzle solved</span><span><i style='background:#e0a030'></i>"
        "completed</span></div>";
    page += FunnelSvg(levels);
    page += "<h2>Wrong-answer rate per puzzle</h2>";
    page += WrongRateSvg(levels);
    page +=
        "<h2>Figures</h2><table><tr><th>level</th><th>puzzle</th><th>attempts</th><th>completions</th>"
        "<th>wrong</th><th>continues (video)</th><th>continues (coins)</th><th>premium unlocks</th>"
        "<th>interstitials</th><th>rewarded videos</th><th>impressions</th><th>revenue</th></tr>";
    // Goes through the rows themselves and not the groups, so a negative level, which both charts
    // skip, still appears here.
    for (const Row& r : rows) {
        page += std::string(r.puzzle < 0 ? "<tr class='level'>" : "<tr>") + "<td>" + LevelName(r.level) +
                "</td><td>" + (r.puzzle < 0 ? std::string("all") : std::to_string(r.puzzle)) + "</td>";
        // The cells must follow the order of the header row, as nothing else ties a number to its
        // column.
        for (int64_t v : {r.attempts, r.completions, r.wrong, r.continuesVideo, r.continuesCoins,
                          r.premiumUnlocks, r.interstitials, r.rewardedVideos, r.impressions})
            page += "<td>" + std::to_string(v) + "</td>";
        // Four decimals here, while the plain table prints six, so the last digits can differ
        // between the two.
        page += "<td>" + Format("%.4f", r.revenue) + "</td></tr>";
    }
    page += "</table></body></html>\n";
    return page;
}

}  // namespace quillo::report
