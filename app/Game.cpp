#include "app/Game.h"

#include <cstdio>
#include <filesystem>

#include "app/Autoplay.h"
#include "app/InputScript.h"
#include "app/Trace.h"
#include "engine/content/ContentFiles.h"
#include "engine/content/Project.h"
#include "engine/platform/Paths.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Log.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "sdk/Config.h"
#include "sdk/GameApplication.h"

#ifndef QUILLO_CONTENT_DIR
#define QUILLO_CONTENT_DIR "content"
#endif

namespace quillo {

namespace {
int Fail(int code, const std::string& line) {
    std::fprintf(stderr, "quillo: %s\n", line.c_str());
    return code;
}

// A run without --frames stops at this much game time, so a stuck run ends.
constexpr double kAutoplayLimitSeconds = 1800;
constexpr long kDefaultFrames = 8;
}  // namespace

int RunGame(const Options& opt) {
    RegisterGameTypes();

    const std::filesystem::path contentDir = opt.contentDir.empty() ? QUILLO_CONTENT_DIR : opt.contentDir;
    std::vector<engine::Problem> problems;
    auto project = engine::Project::Load(contentDir, problems);
    if (!project) {
        return Fail(3, problems.empty() ? "cannot load the content in " + contentDir.string()
                                        : problems.front().ToString());
    }

    const std::filesystem::path dataDir = opt.dataDir.empty() ? engine::DefaultDataDir() : std::filesystem::path(opt.dataDir);
    std::string error;
    if (!engine::EnsureWritableDir(dataDir, &error)) return Fail(4, error);
    auto settings = engine::SettingsStore::Open(engine::SettingsFile(dataDir), &error);
    if (!settings) return Fail(4, error);
    engine::SettingsStore::SetCurrent(settings.get());
    for (const auto& [key, value] : opt.settings) settings->SetInt(key, value);

    std::optional<sdk::Config> config = sdk::Config{};
    if (!opt.sdkFile.empty()) {
        config = sdk::Config::LoadFile(opt.sdkFile, &error);
        if (!config) return Fail(2, error);
    }
    const int levelCount = project->settings().value("levelCount", 0);
    if (!config->levels) config->levels = sdk::Config::NumberedLevels(levelCount);
    if (opt.autoplaySeed && config->levels->empty())
        return Fail(3, "no levels to play: the project's settings give no levelCount and --sdk names none");
    if (opt.headless || opt.autoplaySeed) config->fixedClock = config->fixedClock.value_or(1'700'000'000);

    int code = 0;
    {
        engine::World world;
        sdk::GameApplication app(*config, settings.get());
        app.InstallFrameHook(world);
        project->Install(world);

        Trace trace;
        if (!opt.trace.empty()) {
            if (!trace.Open(opt.trace, &error)) return Fail(4, error);
            trace.Attach();
        }

        AutoplayBot* bot = nullptr;
        if (opt.autoplaySeed) {
            engine::GameObject* botObject = engine::GameObject::Create("Autoplay");
            engine::DontDestroyOnLoad(botObject);
            bot = botObject->AddComponent<AutoplayBot>();
            bot->Configure(*opt.autoplaySeed, static_cast<int>(config->levels->size()));
        }

        if (!opt.inputFile.empty()) {
            std::string text;
            std::vector<InputAction> actions;
            if (!engine::detail::ReadFileText(opt.inputFile, text, error) || !ParseInputScript(text, actions, &error))
                return Fail(2, opt.inputFile + ": " + error);
            engine::GameObject* inputObject = engine::GameObject::Create("Input");
            engine::DontDestroyOnLoad(inputObject);
            inputObject->AddComponent<InputPlayer>()->Configure(std::move(actions), &trace);
        }

        if (!world.LoadSceneNow(0)) {
            code = Fail(3, project->sceneError().empty() ? "the content has no scene 0" : project->sceneError());
        } else {
            const float dt = static_cast<float>(opt.dt);
            const long frames = opt.frames.value_or(bot ? -1 : kDefaultFrames);
            for (long i = 0; frames < 0 || i < frames; ++i) {
                world.Step(dt);
                if (world.sceneLoadFailed()) {
                    code = Fail(3, project->sceneError());
                    break;
                }
                if (bot && bot->Done()) break;
                if (frames < 0 && world.time() > kAutoplayLimitSeconds) {
                    code = Fail(4, "autoplay did not finish within " + std::to_string(int(kAutoplayLimitSeconds)) + " s of game time");
                    break;
                }
            }
            if (bot) {
                std::printf("autoplay: %d of %zu levels finished in %.3f s of game time; %d wrong answers, %d continues, %d refused presses\n",
                            bot->LevelsFinished(), config->levels->size(), world.time(), bot->WrongAnswers(),
                            bot->Continues(), bot->PressFailures());
                if (!bot->Done() && code == 0 && !opt.frames) code = 4;
            } else {
                std::printf("quillo: ran %ld frames headless (game time %.4f s)\n", frames, world.time());
            }
        }
        trace.Detach();
        world.DestroyAll();
    }
    engine::SettingsStore::SetCurrent(nullptr);
    return code;
}

}  // namespace quillo
