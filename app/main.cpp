// quillo: the game's executable.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Game.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    quillo::ParseResult parsed = quillo::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "quillo: %s\n", parsed.error.c_str());
        return 2;
    }
    quillo::Options& opt = parsed.options;
    if (opt.help) {
        std::fputs(quillo::UsageText(), stdout);
        return 0;
    }
    if (!opt.headless) {
        // The desktop front end comes later; until then every run is headless.
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "quillo: %s; running headless%s\n",
                     display && *display ? "no desktop front end in this build" : "no display",
                     opt.autoplaySeed ? "" : " with the autoplay bot");
        opt.headless = true;
        if (!opt.autoplaySeed) opt.autoplaySeed = 1;
    }
    return quillo::RunGame(opt);
}
