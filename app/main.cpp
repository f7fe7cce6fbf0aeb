// quillo: the game's executable.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/platform/Paths.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/World.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const quillo::ParseResult parsed = quillo::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "quillo: %s\n", parsed.error.c_str());
        return 2;
    }
    const quillo::Options& opt = parsed.options;
    if (opt.help) {
        std::fputs(quillo::UsageText(), stdout);
        return 0;
    }

    const std::filesystem::path dataDir = opt.dataDir.empty() ? engine::DefaultDataDir() : std::filesystem::path(opt.dataDir);
    std::string error;
    if (!engine::EnsureWritableDir(dataDir, &error)) {
        std::fprintf(stderr, "quillo: %s\n", error.c_str());
        return 4;
    }
    auto settings = engine::SettingsStore::Open(engine::SettingsFile(dataDir), &error);
    if (!settings) {
        std::fprintf(stderr, "quillo: %s\n", error.c_str());
        return 4;
    }
    engine::SettingsStore::SetCurrent(settings.get());
    for (const auto& [key, value] : opt.settings) settings->SetInt(key, value);

    if (!opt.headless) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "quillo: %s; running headless\n",
                     display && *display ? "the desktop front end is not built yet" : "no display");
    }

    const long frames = opt.frames.value_or(8);
    {
        engine::World world;
        for (long i = 0; i < frames; ++i) world.Step(static_cast<float>(opt.dt));
        std::printf("quillo: ran %ld headless frames of an empty scene (game time %.4f s); the game itself is not built yet\n",
                    frames, world.time());
    }
    engine::SettingsStore::SetCurrent(nullptr);
    return 0;
}
