#pragma once
// One run of the game, whatever the front end: the content, the settings store, the SDK
// stand-in, the world with the trace, the input script, the recording and the autoplay bot.
// The headless and desktop front ends differ only in what they add around Step.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/InputScript.h"
#include "app/Trace.h"
#include "engine/platform/Sqlite.h"
#include "sdk/Config.h"

namespace engine {
class DataDirLock;
class Project;
class SettingsStore;
class World;
}  // namespace engine
namespace sdk {
class GameApplication;
}

namespace quillo {

class AutoplayBot;

class GameSession {
public:
    // `frameTime` is the game time of each frame (the recording names it).
    GameSession(const Options& options, double frameTime);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Loads the content, opens the data folder, the settings and the SDK, makes the world and
    // everything that watches or drives it. 0 when ready, else the exit code, its line printed.
    int Open();
    // Loads the first scene. 0, or 3 with its line printed. The desktop installs its audio
    // device and overlays between Open and Start.
    int Start();
    // Steps one frame; the exit code once the run is over (the bot finished, --frames ran out,
    // the script finished headless, a scene failed), nullopt while it goes on.
    std::optional<int> Step();
    // Prints the end-of-run line (the bot's summary, or frames run by `frontEnd`), detaches the
    // trace and destroys the world's objects; answers `code`, or 4 when the bot did not finish
    // unless the front end cut the run short on purpose (window closed, last screenshot taken).
    int Finish(int code, const char* frontEnd, bool cutShort = false);

    engine::World& world() { return *m_World; }
    double frameTime() const { return m_FrameTime; }
    // Echo for input the front end delivers (the trace and the recording, either may be off).
    InputEcho echo() {
        return {m_Trace.IsOpen() ? &m_Trace : nullptr, m_Recorder.IsOpen() ? &m_Recorder : nullptr};
    }
    // True when the autoplay bot plays this run.
    bool autoplay() const { return m_Bot != nullptr; }
    // How accepted links reach the system (the desktop's browser); without one they are only
    // traced and recorded, as headless.
    void SetSystemLinkOpener(std::function<bool(const std::string&)> opener) {
        m_SystemOpener = std::move(opener);
    }

private:
    void SettleHeld();
    void CommitHeld();

    Options m_Options;
    double m_FrameTime;
    std::unique_ptr<engine::Project> m_Project;
    std::unique_ptr<engine::DataDirLock> m_DataLock;  // released after the store has closed
    std::unique_ptr<engine::SettingsStore> m_Settings;
    // Headless, the settings writes of frames that tell nobody anything wait in this one
    // transaction (see Step); it goes before the store.
    std::optional<engine::WriteBatch> m_Held;
    std::optional<std::chrono::steady_clock::time_point> m_HeldSince;
    uint64_t m_ToldSeen = 0;
    sdk::Config m_Config;
    // Built in this order and destroyed the other way round: the SDK's hook goes before the world.
    std::unique_ptr<engine::World> m_World;
    std::unique_ptr<sdk::GameApplication> m_App;
    Trace m_Trace;
    InputRecorder m_Recorder;
    std::function<bool(const std::string&)> m_SystemOpener;
    AutoplayBot* m_Bot = nullptr;     // owned by its persistent object in m_World
    InputPlayer* m_Player = nullptr;  // the same
    std::optional<double> m_StopAt;   // headless script runs end at this game time
    bool m_Started = false;
};

}  // namespace quillo
