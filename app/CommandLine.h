#pragma once
// The command line of `quillo`.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillo {

// A PNG of one frame, taken by the desktop front end.
struct Screenshot {
    long frame = 0;  // the trace's frame number, 1 for the first frame stepped
    std::string file;
    bool operator==(const Screenshot&) const = default;
};

// One value --inspect-every writes: as an input script's `inspect` line names it.
struct InspectTarget {
    std::string object, component, property;
    bool operator==(const InspectTarget&) const = default;
};

struct Options {
    bool headless = false;
    bool help = false;
    std::optional<double> dt;    // frame time in seconds; unset: 1/64 headless, the display's on the desktop
    std::optional<long> frames;  // stop after this many frames
    std::string dataDir;         // empty: the user's data folder
    std::string contentDir;      // empty: the bundled content
    std::vector<std::pair<std::string, int>> settings;  // --setting KEY=INT, in order
    std::optional<uint64_t> autoplaySeed;               // --autoplay[=SEED]
    std::optional<double> botSkill;                     // --bot-skill P: the bot's chance of a right answer
    std::string trace;                                  // --trace FILE|-
    bool traceReactions = false;                        // --trace-reactions: staging firings too
    std::string audioOut;                               // --audio-out FILE.wav: the mix on disk
    std::string sdkFile;                                // --sdk FILE
    std::optional<long> level;                          // --level N: the level Play starts, from 1
    std::string inputFile;                              // --input FILE
    long inspectEvery = 0;                              // --inspect-every N: frames between readings
    std::vector<InspectTarget> inspectTargets;          // its OBJECT[:COMPONENT:PROPERTY] words
    std::string recordFile;                             // --record FILE
    // Desktop front end only.
    int windowWidth = 540;
    int windowHeight = 960;
    bool fast = false;                    // --fast: do not wait for the display between frames
    std::vector<Screenshot> screenshots;  // ordered by frame
};

// The headless frame time when --dt is not given (exact in binary, so game times are too).
inline constexpr double kHeadlessFrameTime = 1.0 / 64.0;

struct ParseResult {
    Options options;
    std::string error;  // one line; empty when the command line is good
};

// Parses argv (without argv[0]). Accepts "--opt VALUE" and "--opt=VALUE".
ParseResult ParseCommandLine(const std::vector<std::string>& args);

// The --help text.
const char* UsageText();

}  // namespace quillo
