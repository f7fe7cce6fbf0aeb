#include "app/GameSession.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/Autoplay.h"
#include "app/Inspector.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/DiskDevice.h"
#include "engine/content/ContentFiles.h"
#include "engine/content/Project.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Links.h"
#include "engine/platform/Paths.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/Sqlite.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Output.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "game/core/BalanceLog.h"
#include "game/core/KorvoServicesWrapper.h"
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

// A bot run without --frames stops at this much game time, or this many frames, so a stuck
// run ends whatever the frame time.
constexpr double kAutoplayLimitSeconds = 1800;
constexpr long kAutoplayLimitFrames = 1800L * 10000;  // 1800 s at the shortest frame --dt allows
// As many levels as the SDK stand-in can name.
constexpr int kMaxLevelCount = 10000;
// A headless run with neither the bot, a script nor --frames only shows that the game starts.
constexpr long kDefaultFrames = 8;
// A headless script run goes on this long after its last line, so its effects reach the trace.
constexpr double kScriptTailSeconds = 1.0;
// Held writes commit at least this often, so a killed headless run loses little work.
constexpr auto kHoldLimit = std::chrono::milliseconds(100);
}  // namespace

GameSession::GameSession(const Options& options, double frameTime)
    : m_Options(options), m_FrameTime(frameTime) {}

GameSession::~GameSession() {
    engine::Links::SetOpener(nullptr);
    engine::Haptics::SetDevice(nullptr);
    m_Trace.Detach();
    if (m_World) m_World->DestroyAll();
    m_App.reset();
    m_World.reset();
    engine::SettingsStore::SetCurrent(nullptr);
    AdsConfig::SetCurrent(std::nullopt);
    engine::DeviceInfo::SetRandomSource(nullptr);
}

int GameSession::Open() {
    const Options& opt = m_Options;
    RegisterGameTypes();

    const std::filesystem::path contentDir = opt.contentDir.empty() ? QUILLO_CONTENT_DIR : opt.contentDir;
    std::vector<engine::Problem> problems;
    m_Project = engine::Project::Load(contentDir, problems);
    if (!m_Project) {
        return Fail(3, problems.empty() ? "cannot load the content in " + contentDir.string()
                                        : problems.front().ToString());
    }

    const std::filesystem::path dataDir =
        opt.dataDir.empty() ? engine::DefaultDataDir() : std::filesystem::path(opt.dataDir);
    std::string error;
    if (!engine::EnsureWritableDir(dataDir, &error)) return Fail(4, error);
    m_DataLock = engine::DataDirLock::Acquire(dataDir, &error);
    if (!m_DataLock) return Fail(4, error);
    m_Settings = engine::SettingsStore::Open(engine::SettingsFile(dataDir), &error);
    if (!m_Settings) return Fail(4, error);
    engine::SettingsStore::SetCurrent(m_Settings.get());
    if (opt.headless) m_Held.emplace(m_Settings->Handle());
    // What start-up writes (tables, ids, seeded values) commits once, when Open returns.
    engine::WriteBatch batch(m_Settings ? m_Settings->Handle() : nullptr);
    for (const auto& [key, value] : opt.settings) m_Settings->SetInt(key, value);

    // The keys and ad-unit ids: the content's ad configuration, key by key overridden by
    // Ads.json in the data folder. A bad one stops the run with one line naming the file.
    const std::filesystem::path dataAds = dataDir / "Ads.json";
    std::error_code noFile;
    if (m_Project->adConfigFile().empty() && !std::filesystem::exists(dataAds, noFile)) {
        AdsConfig::SetCurrent(std::nullopt);
        engine::Log::Warning("no ad configuration; ads, attribution and ad revenue stay unconnected");
    } else {
        std::optional<AdsConfig> ads = AdsConfig::Load(m_Project->adConfigFile(), dataAds, &error);
        if (!ads) return Fail(3, error);
        AdsConfig::SetCurrent(std::move(*ads));
    }

    if (!opt.sdkFile.empty()) {
        std::optional<sdk::Config> loaded = sdk::Config::LoadFile(opt.sdkFile, &error);
        if (!loaded) return Fail(2, error);
        m_Config = std::move(*loaded);
    }
    int levelCount = 0;
    if (!m_Project->SettingInt("levelCount", 0, kMaxLevelCount, 0, &levelCount, &error))
        return Fail(3, error);
    if (!m_Config.levels) m_Config.levels = sdk::Config::NumberedLevels(levelCount);
    if (opt.level) {
        const size_t count = m_Config.levels->size();
        if (static_cast<unsigned long>(*opt.level) > count)
            return Fail(2, "--level " + std::to_string(*opt.level) + ": there " +
                               (count == 1 ? "is 1 level" : "are " + std::to_string(count) + " levels"));
        m_Config.currentLevel = static_cast<int>(*opt.level - 1);
    }
    if (opt.autoplaySeed && m_Config.levels->empty())
        return Fail(3, "no levels to play: the project's settings give no levelCount and --sdk names none");
    // Runs that must repeat exactly see the same wall clock every time.
    if (opt.headless || opt.autoplaySeed) {
        m_Config.fixedClock = m_Config.fixedClock.value_or(1'700'000'000);
        // The same goes for the device ids a fresh data folder makes (they reach the trace masked).
        // Shared: the source may be copied between draws.
        auto state = std::make_shared<uint64_t>(0x5157494c4c4f);
        engine::DeviceInfo::SetRandomSource([state] {
            uint64_t z = (*state += 0x9e3779b97f4a7c15ull);
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            return z ^ (z >> 31);
        });
    }

    std::vector<InputAction> actions;
    if (!opt.inputFile.empty()) {
        std::string text;
        if (!engine::detail::ReadFileText(opt.inputFile, text, error) ||
            !ParseInputScript(text, actions, &error))
            return Fail(2, opt.inputFile + ": " + error);
    }

    if (!opt.audioOut.empty()) {
        // Refuse a file that cannot be written before anything runs, not after the whole run.
        std::FILE* probe = std::fopen(opt.audioOut.c_str(), "wb");
        if (!probe)
            return Fail(4, "cannot write the audio file " + opt.audioOut + ": " + std::strerror(errno));
        std::fclose(probe);
    }
    m_World = std::make_unique<engine::World>();
    // Headless, the mix goes to the file on game time; the desktop installs its own device.
    if (!opt.audioOut.empty() && opt.headless)
        engine::AudioSystem::Install(*m_World, std::make_unique<engine::DiskDevice>(opt.audioOut));
    m_App = std::make_unique<sdk::GameApplication>(m_Config, m_Settings.get());
    m_App->InstallFrameHook(*m_World);
    m_Project->Install(*m_World);

    if (!opt.trace.empty()) {
        if (!m_Trace.Open(opt.trace, &error)) return Fail(4, error);
        m_Trace.Attach();
        if (opt.traceReactions) m_Trace.AttachStaging();
    }
    if (!opt.recordFile.empty() && !m_Recorder.Open(opt.recordFile, m_FrameTime, &error))
        return Fail(4, error);

    // What the run records for quillo-report, whatever drives it.
    engine::GameObject* balanceObject = engine::GameObject::Create("BalanceLog");
    engine::DontDestroyOnLoad(balanceObject);
    balanceObject->AddComponent<BalanceLog>();

    if (opt.autoplaySeed) {
        engine::GameObject* botObject = engine::GameObject::Create("Autoplay");
        engine::DontDestroyOnLoad(botObject);
        m_Bot = botObject->AddComponent<AutoplayBot>();
        m_Bot->Configure(*opt.autoplaySeed, static_cast<int>(m_Config.levels->size()), opt.botSkill);
    }
    if (opt.inspectEvery && m_Trace.IsOpen()) {
        engine::GameObject* watchObject = engine::GameObject::Create("InspectEvery");
        engine::DontDestroyOnLoad(watchObject);
        watchObject->AddComponent<InspectEvery>()->Configure(opt.inspectEvery, opt.inspectTargets, &m_Trace);
    }
    if (!opt.inputFile.empty()) {
        engine::GameObject* inputObject = engine::GameObject::Create("Input");
        engine::DontDestroyOnLoad(inputObject);
        m_Player = inputObject->AddComponent<InputPlayer>();
        m_Player->Configure(std::move(actions), echo());
        if (opt.headless && !m_Bot && !opt.frames) m_StopAt = m_Player->LastTime() + kScriptTailSeconds;
    }
    return 0;
}

int GameSession::Start() {
    // Links and pulses show in the trace; links reach the browser only where the front end has one.
    engine::Links::SetOpener([this](const std::string& url) {
        if (m_Trace.IsOpen()) m_Trace.Write({{"link", url}});
        return m_SystemOpener ? m_SystemOpener(url) : true;
    });
    engine::Haptics::SetDevice([this](engine::HapticKind) {
        if (m_Trace.IsOpen()) m_Trace.Write({{"haptic", "Success"}});
        return false;  // no rumble device here
    });
    engine::WriteBatch batch(m_Settings ? m_Settings->Handle() : nullptr);
    if (!m_World->LoadSceneNow(0))
        return Fail(3,
                    m_Project->sceneError().empty() ? "the content has no scene 0" : m_Project->sceneError());
    m_Started = true;
    return 0;
}

std::optional<int> GameSession::Step() {
    if (m_Options.frames && static_cast<long>(m_World->frameCount()) >= *m_Options.frames) return 0;
    if (m_Held) {
        // Nobody sees a headless frame: what it writes is acknowledged only by what the run
        // tells (a log, trace or printed line, sound written out), so writes wait in one
        // transaction until a frame tells something, and are on disk by the end of that frame,
        // as a shown frame's are. The one sync then covers many frames' writes.
        m_World->Step(static_cast<float>(m_FrameTime));
        SettleHeld();
    } else {
        // A frame's writes (a level's end: progress, coins, its tracking events) are one
        // transaction, on disk before the frame is shown.
        engine::WriteBatch batch(m_Settings ? m_Settings->Handle() : nullptr);
        m_World->Step(static_cast<float>(m_FrameTime));
    }
    // Held writes go to disk before a line that ends the run; Finish saves them otherwise.
    const auto fail = [this](int code, const std::string& line) {
        CommitHeld();
        return Fail(code, line);
    };
    if (m_World->sceneLoadFailed()) return fail(3, m_Project->sceneError());
    if (!m_World->fatalContent().empty()) return fail(3, m_World->fatalContent());
    if (m_Bot && m_Bot->Done()) return 0;
    const long frames = static_cast<long>(m_World->frameCount());
    if (m_Options.frames) {
        if (frames >= *m_Options.frames) return 0;
    } else if (m_Bot) {
        if (m_World->time() > kAutoplayLimitSeconds)
            return fail(4, "autoplay did not finish within " + std::to_string(int(kAutoplayLimitSeconds)) +
                               " s of game time");
        if (frames > kAutoplayLimitFrames)
            return fail(4,
                        "autoplay did not finish within " + std::to_string(kAutoplayLimitFrames) + " frames");
    } else if (m_StopAt) {
        if (m_World->time() >= *m_StopAt) return 0;
    } else if (m_Options.headless && frames >= kDefaultFrames) {
        return 0;
    }
    return std::nullopt;
}

void GameSession::SettleHeld() {
    // Anything told since the last frame's end counts, between frames too.
    const uint64_t told = engine::Output::Count();
    const bool toldSome = told != m_ToldSeen;
    m_ToldSeen = told;
    if (!m_Held->Pending()) {
        m_HeldSince.reset();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!m_HeldSince) m_HeldSince = now;
    if (toldSome || now - *m_HeldSince >= kHoldLimit) CommitHeld();
}

void GameSession::CommitHeld() {
    if (!m_Held) return;
    m_Held->Commit();
    m_HeldSince.reset();
}

int GameSession::Finish(int code, const char* frontEnd, bool cutShort) {
    // On disk before the run's last lines; what the teardown writes commits on its own.
    CommitHeld();
    m_Held.reset();
    if (m_Started) {
        if (m_Bot) {
            std::printf(
                "autoplay: %d of %zu levels finished in %.3f s of game time; %d wrong answers, %d continues, "
                "%d "
                "refused presses\n",
                m_Bot->LevelsFinished(), m_Config.levels->size(), m_World->time(), m_Bot->WrongAnswers(),
                m_Bot->Continues(), m_Bot->PressFailures());
            if (!m_Bot->Done() && code == 0 && !m_Options.frames && !cutShort) code = 4;
        } else {
            std::printf("quillo: ran %llu frames %s (game time %.4f s)\n",
                        static_cast<unsigned long long>(m_World->frameCount()), frontEnd, m_World->time());
        }
        std::fflush(stdout);
    }
    m_Trace.Detach();
    if (m_World) m_World->DestroyAll();
    return code;
}

}  // namespace quillo
