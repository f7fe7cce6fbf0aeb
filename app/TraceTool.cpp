// quillo-trace: reads a trace of a run.
//   quillo-trace timeline TRACE [--html FILE] [--level N]
// draws the trace as one self-contained HTML page: game time across, one row per stage with the
// hub events (and, traced with --trace-reactions, the reactions and actions) as marks, the
// screens as bands, and rows for the SDK calls, the input and the log. --level N keeps the N-th
// level played (from its OnPlayLevel to the next one). Without --html the page goes to stdout.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Json = nlohmann::json;

// Returns 2, the exit code for a bad command line; main uses 1 when a file cannot be read, used or
// written. The text goes to stderr because stdout may carry the page.
int Usage() {
    std::fputs("usage: quillo-trace timeline TRACE [--html FILE] [--level N]\n", stderr);
    return 2;
}

// One thing that happened, placed on a row.
struct Mark {
    double t = 0;
    // Page looks this up by exact text, so it has to match a row name built there: "Stage N",
    // "SDK", "Input" or "Log".
    std::string row;
    std::string kind;   // the colour class
    std::string label;  // shown on hover
};

// A stretch of time, in seconds, during which a screen was shown. The row holds the bare screen
// name; Page puts "Screen " in front when it looks the row up.
struct Band {
    std::string row;
    double from = 0, to = 0;
};

// Makes text fit for element content and double-quoted attributes; single quotes pass unchanged.
// Bytes outside ASCII pass too, which suits the page's utf-8 charset.
std::string Escape(const std::string& s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Two decimals serve both pixel positions and seconds: 12.3456 gives "12.35".
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// The colour class of a hub event: right answers green, wrong red, level flow blue.
std::string EventKind(const std::string& e) {
    // The search is case-sensitive: "Incorrect" has a small c inside, so it does not count as a
    // match for "Correct" in the next test.
    if (e.find("Incorrect") != std::string::npos) return "wrong";
    if (e.find("Correct") != std::string::npos || e == "OnPremiumButtonPressed") return "right";
    // Tested after the answers, so a name that starts with OnLevel but contains "Correct" is still
    // coloured as an answer.
    if (e.starts_with("OnLevel") || e == "OnPlayLevel" || e == "OnNextLevel" || e == "OnMainMenuLoaded" ||
        e == "OnSelectLevel" || e == "OnPuzzleReset")
        return "flow";
    return "event";
}

// What Read gathers and Page draws. Times are game seconds as they stand in the trace, not shifted
// to start at zero.
struct Timeline {
    std::vector<Mark> marks;
    std::vector<Band> bands;
    std::vector<std::pair<double, std::string>> levels;  // where each level starts playing
    // Names in order of first appearance, which becomes the order of the rows.
    std::vector<std::string> screenRows;
    // Number of stage rows: the highest stage counted plus one, and at least one.
    int stages = 1;
    // Times of the earliest and latest kept lines; the x axis and the clipping of bands depend on
    // them.
    double start = 0, end = 0;
    int skipped = 0;  // lines that are not trace lines
};

// Reads the trace; with `level` keeps the lines of that level played (1-based).
bool Read(std::istream& in, std::optional<int> level, Timeline& out, std::string& error) {
    // The stage is counted from the events, as hub lines do not name it. played stays 0 until the
    // first OnPlayLevel, so with a level chosen everything before that is left out.
    int stage = 0, played = 0;
    std::string levelName = "Level_1";
    // Followed through the whole trace, kept lines or not, because a screen visible during the
    // chosen level may have been shown before it.
    std::map<std::string, double> open;  // screen -> since when shown
    bool any = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // With exceptions turned off, a line that is not JSON comes back as a discarded value.
        Json j = Json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("t") || !j["t"].is_number()) {
            // A trace written to stdout (--trace -) shares it with the run's own lines.
            ++out.skipped;
            continue;
        }
        const double t = j["t"].get<double>();
        // Raised before keep is worked out, so the OnPlayLevel line belongs to the level it
        // starts. For level 2, keep turns true on the line that brings played to 2 and false on
        // the one that brings it to 3.
        if (j.contains("event") && j["event"] == "OnPlayLevel") ++played;
        const bool keep = !level || played == *level;
        if (j.contains("sdk") && j["sdk"] == "GetLevelName" && j["result"].is_string())
            levelName = j["result"].get<std::string>();
        // Reaction and action lines name their hub moment in "event" too; they are not hub events.
        const bool staging = j.contains("reaction") || j.contains("action");
        if (j.contains("event") && !staging) {
            const std::string e = j["event"].get<std::string>();
            // Reset before the mark is made, so the load or reset event itself lands on stage 0.
            if (e == "OnLevelLoad" || e == "OnLevelReset") stage = 0;
            // Uses the latest name seen so far, so GetLevelName has to appear in the trace before
            // the level starts playing.
            if (e == "OnPlayLevel" && keep) out.levels.emplace_back(t, levelName);
            if (keep) {
                std::string label = e;
                if (j.contains("arg")) label += " " + j["arg"].dump();
                out.marks.push_back({t, "Stage " + std::to_string(stage), EventKind(e), label});
            }
            // The level manager moves on in its handler of this event.
            if (e == "OnAnimationCorrectFinished") ++stage;
        } else if (staging) {
            const bool reaction = j.contains("reaction");
            // A stage given on the line wins over the one counted here.
            const int s = j.value("stage", stage);
            if (keep)
                out.marks.push_back({t, "Stage " + std::to_string(s), reaction ? "reaction" : "action",
                                     (reaction ? j["reaction"] : j["action"]).get<std::string>() + " on " +
                                         j.value("object", std::string("?")) + " (" + j.value("event", "") +
                                         ", delay " + j.value("delay", Json(0)).dump() + ")"});
        } else if (j.contains("screen")) {
            const std::string s = j["screen"].get<std::string>();
            // Done for lines outside the chosen level as well, so a screen can have a row with no
            // band in it.
            if (std::find(out.screenRows.begin(), out.screenRows.end(), s) == out.screenRows.end())
                out.screenRows.push_back(s);
            if (j.value("shown", false)) {
                // emplace leaves an existing entry alone, so a repeated "shown" keeps the first
                // time. A hide without a show before it is ignored.
                open.emplace(s, t);
            } else if (const auto it = open.find(s); it != open.end()) {
                // With a level chosen, a hide after that level still counts, since the screen may
                // have been visible during it; the clipping below trims the band. A hide before
                // the level is dropped.
                if (keep || (level && played >= *level)) out.bands.push_back({s, it->second, t});
                open.erase(it);
            }
        } else if (j.contains("sdk")) {
            if (keep)
                out.marks.push_back({t, "SDK", "sdk",
                                     j["sdk"].get<std::string>() + " " + j["args"].dump() +
                                         (j.contains("result") ? " → " + j["result"].dump() : "")});
        } else if (j.contains("input")) {
            // Shows the path if there is one, else the value as JSON text, else an empty JSON
            // string.
            if (keep)
                out.marks.push_back({t, "Input", "input",
                                     j["input"].get<std::string>() + " " +
                                         j.value("path", j.value("value", Json("")).dump()) + " " +
                                         j.value("status", "")});
        } else if (j.contains("inspect")) {
            // The label is the whole line as JSON, so nothing the inspection reported is lost.
            if (keep) out.marks.push_back({t, "Input", "inspect", "inspect " + j.dump()});
        } else if (j.contains("log")) {
            if (keep)
                out.marks.push_back(
                    {t, "Log", "log", j["log"].get<std::string>() + ": " + j.value("msg", "")});
        } else if (j.contains("haptic") || j.contains("link")) {
            // These have no row of their own and share the Input row.
            if (keep) out.marks.push_back({t, "Input", "other", j.dump()});
        }
        if (keep) {
            // The first kept line sets both ends. Starting from the default 0 instead would
            // stretch a level that begins at 300 s back to the start of the run.
            out.start = any ? std::min(out.start, t) : t;
            out.end = any ? std::max(out.end, t) : t;
            any = true;
        }
        // Two OnAnimationCorrectFinished after a load bring stage to 2, which makes three rows,
        // Stage 0 to Stage 2.
        if (keep) out.stages = std::max(out.stages, stage + 1);
    }
    // Screens never hidden last until the final kept line. One shown after the chosen level gets
    // an end before its beginning and is dropped by the clipping.
    for (const auto& [s, since] : open) out.bands.push_back({s, since, out.end});
    // Checked before the general "no trace lines" so that the message can say how many levels
    // there are.
    if (level && played < *level) {
        error = "the trace has " + std::to_string(played) + " level" + (played == 1 ? "" : "s") +
                " played, not " + std::to_string(*level);
        return false;
    }
    // Reached without a chosen level, when the input was empty or every line was skipped.
    if (!any) {
        error = "no trace lines";
        return false;
    }
    if (level) {
        // Bands of the kept level only, clipped to it.
        std::vector<Band> kept;
        for (Band b : out.bands) {
            // For a level from 20 s to 50 s, a band of 12 to 25 becomes 20 to 25, while one of 52
            // to 60 becomes 52 to 50 and is dropped.
            b.from = std::max(b.from, out.start);
            b.to = std::min(b.to, out.end);
            if (b.to > b.from) kept.push_back(b);
        }
        out.bands = std::move(kept);
    }
    return true;
}

// Pixels. The left column holds the row names, and the space on top holds the level names and the
// axis numbers. A minute of play is 2400 wide.
constexpr double kLeft = 150, kTop = 70, kRowHeight = 30, kPxPerSecond = 40;

// Builds the page in two passes over the marks: the drawing first, then a table of the same marks.
// The list of rows made here fixes the vertical order for both the backgrounds and rowY.
std::string Page(const Timeline& tl, const std::string& title) {
    std::vector<std::string> rows;
    // The prefix keeps a screen called "Log" apart from the fixed row of that name.
    for (const std::string& s : tl.screenRows) rows.push_back("Screen " + s);
    for (int s = 0; s < tl.stages; ++s) rows.push_back("Stage " + std::to_string(s));
    rows.insert(rows.end(), {"SDK", "Input", "Log"});
    // The row's index gives its top edge: with two screens and one stage, "SDK" has index 3 and
    // starts at 70 + 3 * 30 = 160.
    auto rowY = [&](const std::string& row) {
        const auto it = std::find(rows.begin(), rows.end(), row);
        return kTop + kRowHeight * static_cast<double>(it - rows.begin());
    };
    // At least one second, so a trace with a single moment still gets a usable width.
    const double span = std::max(tl.end - tl.start, 1.0);
    // The first kept moment sits at 150, and one 2.5 s later at 250.
    auto x = [&](double t) { return kLeft + (t - tl.start) * kPxPerSecond; };
    const double width = kLeft + span * kPxPerSecond + 40;
    // The extra 30 is a bottom margin; vertical lines end at height - 30, the lower edge of the
    // last row.
    const double height = kTop + kRowHeight * static_cast<double>(rows.size()) + 30;

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(width) << "\" height=\"" << Num(height)
        << "\">\n";
    // Rows, with their names.
    for (size_t i = 0; i < rows.size(); ++i) {
        const double y = kTop + kRowHeight * static_cast<double>(i);
        // SVG paints in document order, so the row backgrounds have to come before the ticks,
        // bands and marks that lie on them.
        svg << "<g class=\"row\" data-row=\"" << Escape(rows[i]) << "\" data-y=\"" << Num(y) << "\" data-h=\""
            << Num(kRowHeight) << "\"><rect x=\"0\" y=\"" << Num(y) << "\" width=\"" << Num(width)
            << "\" height=\"" << Num(kRowHeight) << "\" class=\"" << (i % 2 ? "odd" : "even") << "\"/>"
            << "<text x=\"8\" y=\"" << Num(y + kRowHeight * 0.68) << "\" class=\"name\">" << Escape(rows[i])
            << "</text></g>\n";
    }
    // The time axis: a tick every second, a number every five.
    for (int s = static_cast<int>(std::ceil(tl.start)); s <= static_cast<int>(tl.end); ++s) {
        // Ticks follow absolute game seconds, not time since the start: a level starting at 12.3 s
        // has its first tick at 13 and its first number at 15.
        const bool major = s % 5 == 0;
        svg << "<line x1=\"" << Num(x(s)) << "\" y1=\"" << Num(kTop - (major ? 10 : 5)) << "\" x2=\""
            << Num(x(s)) << "\" y2=\"" << Num(height - 30) << "\" class=\"" << (major ? "tick major" : "tick")
            << "\"/>";
        if (major)
            svg << "<text x=\"" << Num(x(s)) << "\" y=\"" << Num(kTop - 14) << "\" class=\"time\">" << s
                << " s</text>";
        svg << "\n";
    }
    for (const auto& [t, name] : tl.levels)
        svg << "<line x1=\"" << Num(x(t)) << "\" y1=\"20\" x2=\"" << Num(x(t)) << "\" y2=\""
            << Num(height - 30) << "\" class=\"level\"/><text x=\"" << Num(x(t) + 4)
            << "\" y=\"34\" class=\"levelname\">" << Escape(name) << "</text>\n";
    for (const Band& b : tl.bands) {
        const double y = rowY("Screen " + b.row);
        // The minimum of two pixels keeps a screen shown for a moment visible: 0.01 s would be
        // only 0.4 wide.
        svg << "<rect x=\"" << Num(x(b.from)) << "\" y=\"" << Num(y + 5) << "\" width=\""
            << Num(std::max(2.0, (b.to - b.from) * kPxPerSecond)) << "\" height=\"" << Num(kRowHeight - 10)
            << "\" class=\"band\"><title>" << Escape(b.row) << " " << Num(b.from) << "–" << Num(b.to)
            << " s</title></rect>\n";
    }
    // Marks of one row at one moment sit side by side, so a burst of events shows as a cluster;
    // in a stage's row the events run along the top half and its reactions and actions below.
    std::map<std::tuple<std::string, double, bool>, int> together;
    for (const Mark& m : tl.marks) {
        const bool staged = m.kind == "reaction" || m.kind == "action";
        // The post-increment gives 0 to the first mark of a group, so it sits at its true time;
        // the third is moved 10 pixels right. Grouping needs equal times, as lines stamped in one
        // frame have. The staged flag is in the key because those marks lie at another height and
        // need no shift for the events above them.
        const int nth = together[{m.row, m.t, staged}]++;
        const bool stageRow = m.row.starts_with("Stage ");
        const double top = rowY(m.row);
        // In a row 30 high, events are centred 9.6 below the top and reactions or actions 21 below
        // it; other rows use the middle.
        const double cx = x(m.t) + 5 * nth, cy = !stageRow ? top + kRowHeight / 2
                                                 : staged  ? top + kRowHeight * 0.7
                                                           : top + kRowHeight * 0.32;
        // Browsers show an SVG title element as a tooltip on its parent shape. Only the label
        // needs escaping, as the time is a plain number.
        const std::string tip = "<title>" + Num(m.t) + " s " + Escape(m.label) + "</title>";
        // The shape tells the groups apart besides the colour: diamonds for reactions and actions,
        // upright bars for rows without stages, circles for hub events.
        if (m.kind == "reaction" || m.kind == "action") {
            svg << "<path d=\"M" << Num(cx) << " " << Num(cy - 5) << " l5 5 l-5 5 l-5 -5 z\" class=\""
                << m.kind << "\">" << tip << "</path>\n";
        } else if (m.kind == "sdk" || m.kind == "input" || m.kind == "inspect" || m.kind == "log" ||
                   m.kind == "other") {
            svg << "<rect x=\"" << Num(cx - 2) << "\" y=\"" << Num(cy - 8)
                << "\" width=\"4\" height=\"16\" class=\"" << m.kind << "\">" << tip << "</rect>\n";
        } else {
            // Takes the classes EventKind returns: right, wrong, flow and event.
            svg << "<circle cx=\"" << Num(cx) << "\" cy=\"" << Num(cy) << "\" r=\"5\" class=\"" << m.kind
                << "\">" << tip << "</circle>\n";
        }
    }
    svg << "</svg>\n";

    // The class names in the style block have to match the kinds set in Read and EventKind. The
    // legend repeats the colours inline, so a change of colour belongs in both places.
    std::ostringstream html;
    html
        << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << Escape(title) << "</title>\n"
        << "<style>\n"
           "body{margin:0;font:13px sans-serif;background:#fff;color:#222}\n"
           "header{padding:8px 12px}h1{font-size:16px;margin:0 0 4px}\n"
           ".legend span{display:inline-block;margin-right:14px}\n"
           ".legend i{display:inline-block;width:12px;height:12px;margin-right:4px;vertical-align:-2px}\n"
           ".even{fill:#f4f5f8}.odd{fill:#e9ebf1}.name{font-size:12px;fill:#333}\n"
           ".tick{stroke:#d0d3db;stroke-width:1}.tick.major{stroke:#a9adb8}.time{font-size:11px;fill:#555}\n"
           ".level{stroke:#3a4a8a;stroke-width:2;stroke-dasharray:4 "
           "3}.levelname{font-size:12px;fill:#3a4a8a}\n"
           ".band{fill:#7fb2e5}.right{fill:#1f9d3a}.wrong{fill:#d62828}.flow{fill:#2b59c3}.event{fill:#777}\n"
           ".reaction{fill:#8e3fd0}.action{fill:#d07a1f}.sdk{fill:#f0a020}.input{fill:#111}\n"
           ".inspect{fill:#13a3a3}.log{fill:#c0006a}.other{fill:#888}\n"
           "table{border-collapse:collapse;margin:16px 12px;font-size:12px}\n"
           "td,th{padding:2px 10px;text-align:left;border-bottom:1px solid #e3e5ea}\n"
           "</style></head><body>\n<header><h1>"
        << Escape(title) << "</h1><div class=\"legend\">"
        << "<span><i style=\"background:#1f9d3a\"></i>right answer events</span>"
           "<span><i style=\"background:#d62828\"></i>wrong answer events</span>"
           "<span><i style=\"background:#2b59c3\"></i>level flow events</span>"
           "<span><i style=\"background:#777\"></i>other events</span>"
           "<span><i style=\"background:#8e3fd0\"></i>reactions</span>"
           "<span><i style=\"background:#d07a1f\"></i>actions</span>"
           "<span><i style=\"background:#7fb2e5\"></i>screens shown</span>"
           "<span><i style=\"background:#f0a020\"></i>SDK calls</span>"
           "<span><i style=\"background:#111\"></i>input</span>"
           "<span><i style=\"background:#c0006a\"></i>warnings and errors</span>"
           "</div></header>\n"
        << svg.str();
    // Every mark in words, in time order, for reading and searching.
    html << "<table><tr><th>t (s)</th><th>row</th><th>what</th></tr>\n";
    // Pointers into tl.marks avoid copying the labels; they stay valid because tl is not changed
    // here.
    std::vector<const Mark*> order;
    for (const Mark& m : tl.marks) order.push_back(&m);
    // Marks are stored in trace order, and the stable sort keeps that order among equal times, so
    // events of one frame still read as they happened.
    std::stable_sort(order.begin(), order.end(), [](const Mark* a, const Mark* b) { return a->t < b->t; });
    for (const Mark* m : order)
        html << "<tr><td>" << Num(m->t) << "</td><td>" << Escape(m->row) << "</td><td>" << Escape(m->label)
             << "</td></tr>\n";
    html << "</table></body></html>\n";
    return html.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The command and the trace file are both required; options may only follow them.
    if (args.size() < 2 || args[0] != "timeline") return Usage();
    const std::string traceFile = args[1];
    std::string htmlFile;
    std::optional<int> level;
    for (size_t i = 2; i < args.size(); ++i) {
        // An option given last, without its value, fails this test and ends in the usage text.
        if (args[i] == "--html" && i + 1 < args.size()) {
            htmlFile = args[++i];
        } else if (args[i] == "--level" && i + 1 < args.size()) {
            try {
                size_t used = 0;
                level = std::stoi(args[++i], &used);
                // stoi stops at the first character that is not a digit, so "3x" would pass as 3;
                // comparing the length used catches it. Text that is no number, or one too large
                // for int, makes stoi throw into the same handler.
                if (used != args[i].size() || *level < 1) throw std::invalid_argument("level");
            } catch (const std::exception&) {
                std::fprintf(stderr, "quillo-trace: --level needs a level number, 1 or more\n");
                return 2;
            }
        } else {
            return Usage();
        }
    }
    std::ifstream in(traceFile);
    if (!in) {
        std::fprintf(stderr, "quillo-trace: cannot read %s\n", traceFile.c_str());
        return 1;
    }
    Timeline tl;
    std::string error;
    if (!Read(in, level, tl, error)) {
        std::fprintf(stderr, "quillo-trace: %s: %s\n", traceFile.c_str(), error.c_str());
        return 1;
    }
    // Goes to stderr so that it does not mix with a page written to stdout. Empty lines are not in
    // the count.
    if (tl.skipped)
        std::fprintf(stderr, "quillo-trace: %s: left out %d line%s that are not from the trace\n",
                     traceFile.c_str(), tl.skipped, tl.skipped == 1 ? "" : "s");
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole
    // name. "runs/a.jsonl" becomes "a.jsonl".
    const std::string name = traceFile.substr(traceFile.find_last_of('/') + 1);
    const std::string title = "Quillo timeline: " + name + (level ? ", level " + std::to_string(*level) : "");
    const std::string page = Page(tl, title);
    if (htmlFile.empty()) {
        std::fputs(page.c_str(), stdout);
        return 0;
    }
    // Binary mode keeps the line ends as written on every platform.
    std::ofstream out(htmlFile, std::ios::binary | std::ios::trunc);
    out << page;
    // One check covers both a failed open and a failed write: the stream stays in its error state,
    // and flushing brings out errors still waiting in the buffer.
    if (!out.flush()) {
        std::fprintf(stderr, "quillo-trace: cannot write %s\n", htmlFile.c_str());
        return 1;
    }
    return 0;
}
