// quillo: the game's executable.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Game.h"

int main(int argc, char** argv) {
    // Drops the program name in argv[0].
    std::vector<std::string> args(argv + 1, argv + argc);
    const quillo::ParseResult parsed = quillo::ParseCommandLine(args);
    // Checked before help, so a bad command line exits with 2 and a message on stderr even when
    // help was also requested.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "quillo: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(quillo::UsageText(), stdout);
        return 0;
    }
    return quillo::RunGame(parsed.options);
}
