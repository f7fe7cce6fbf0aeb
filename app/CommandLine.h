#pragma once
// The command line of `quillo`.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillo {

struct Options {
    bool headless = false;
    bool help = false;
    double dt = 1.0 / 64.0;     // headless frame time in seconds
    std::optional<long> frames;  // stop after this many frames
    std::string dataDir;         // empty: the user's data folder
    std::string contentDir;      // empty: the bundled content
    std::vector<std::pair<std::string, int>> settings;  // --setting KEY=INT, in order
    std::optional<uint64_t> autoplaySeed;                // --autoplay[=SEED]
    std::string trace;                                   // --trace FILE|-
    std::string sdkFile;                                 // --sdk FILE
    std::string inputFile;                               // --input FILE
};

struct ParseResult {
    Options options;
    std::string error;  // one line; empty when the command line is good
};

// Parses argv (without argv[0]). Accepts "--opt VALUE" and "--opt=VALUE".
ParseResult ParseCommandLine(const std::vector<std::string>& args);

// The --help text.
const char* UsageText();

}  // namespace quillo
