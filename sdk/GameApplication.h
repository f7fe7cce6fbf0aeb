#pragma once
// The maker SDK's application object, as the game sees it: level progress, advertisements and the
// pieces the game installs into it. This stand-in keeps progress in the SDK's own tables of the
// settings database and plays advertisements on game time; the desktop front end draws the
// pending one (CurrentAd) and may close it early (CloseAd), headless runs let it close by itself.
//
// Levels: the SDK keeps one index, the current level, which is also the level to play. BeginLevel
// starts on the stored current level (the first level on a fresh install), SetLevelToPlay moves it,
// NextLevel moves it on by one; GetLevelIndex / GetLevelName, SaveLevel and NextLevel all refer to
// it, so whatever the game set last is what it tracks, saves and leaves.
//
// Timing: the SDK's game time is the world's time once InstallFrameHook ran, else the time of the
// last Tick. A callback the game passes in never runs inside the call that passed it: it runs from
// a later Tick, once its delay of game time has passed since the call (or since the advertisement
// before it closed). Advertisements show one at a time, in request order.
//
// One application per process, on the main thread. Callbacks still pending when it is destroyed
// are dropped.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/Config.h"
#include "sdk/KorvoWrapperBase.h"
#include "sdk/NativeBridge.h"
#include "sdk/PendingAd.h"
#include "sdk/Storage.h"

namespace engine {
class SettingsStore;
class World;
}  // namespace engine

namespace sdk {

class TrackingManager;
class AdMediation;
class InstallAttribution;
class AdRevenueAnalytics;

class GameApplication {
public:
    using CallObserver = std::function<void(const nlohmann::json& call)>;

    // Starts the SDK on `config` and becomes the application Get() answers. Its tables live in
    // `settings`' database, which must outlive this object; null keeps progress for this run only.
    GameApplication(Config config, engine::SettingsStore* settings);
    ~GameApplication();
    GameApplication(const GameApplication&) = delete;
    GameApplication& operator=(const GameApplication&) = delete;

    // The application of this process, or null when none exists.
    static GameApplication* Get();

    // Every SDK call the game makes, and every callback the SDK makes back, goes to `observer` as
    // {"sdk": name, "args": [...], "result": ...} (callbacks add "callback"; ad calls "request").
    // Ids and keys never appear in the clear. Null stops reporting.
    void SetCallObserver(CallObserver observer);

    // The services back-end the SDK drives (null removes it). Installed after Load, it is set up at once.
    void SetServices(std::unique_ptr<KorvoWrapperBase> services);
    // The native layer; the stand-in only keeps it.
    void SetNativeBridge(std::unique_ptr<NativeBridge> bridge);
    // Switches the SDK's own info lines in the engine log on or off (off at start).
    void EnableLog(bool enabled);

    // Starts loading; IsLoaded() turns true loadTime seconds of game time later, at a Tick. A second
    // call is ignored with a warning.
    void Load();
    // True once loading finished.
    bool IsLoaded();
    // Advances the SDK to `gameTime` (seconds, never decreasing) and runs what has come due:
    // loading, advertisements closing, their callbacks. Called once per frame.
    void Tick(double gameTime);
    // Adds a frame hook to `world` that ticks the SDK after each update phase, and takes the world's
    // time as the SDK's. The world must outlive this object or UninstallFrameHook must run first.
    void InstallFrameHook(engine::World& world);
    // Removes the hook InstallFrameHook added (nothing happens without one).
    void UninstallFrameHook();

    // The level list: one name per level.
    const std::vector<std::string>& Levels();
    // True when level `id` (0-based) has been saved as played; false (warned) outside the list.
    bool PlayedLevel(int id);
    // Starts the session on the current level.
    void BeginLevel();
    // Marks the level to play as played.
    void SaveLevel();
    // Moves the current level to the level after the level to play, after the last back to the first.
    void NextLevel();
    // Makes level `id` (0-based) the level to play and the current level; refused with a warning
    // (false) outside the list.
    bool SetLevelToPlay(int id);
    // The level to play (0-based); the same as GetLevelIndex().
    int GetLevelToPlay();
    // The current level's name ("Level_" + its 1-based number with the numbered list).
    std::string GetLevelName();
    // The current level's 0-based index.
    int GetLevelIndex();

    // True when a rewarded video can be shown now. With a fill rate, a check while no video is
    // loaded requests one, which fills by the seeded draw; a filled video stays ready until shown.
    bool IsRewardedVideoReady();
    // Plays a rewarded video: after rewardedDelay seconds `rewarded(true)` when it was watched,
    // `rewarded(false)` when skipped or when none was ready (then at the next Tick), then `closed()`.
    // Either callback may be null.
    void ShowRewardedVideo(std::function<void(bool)> rewarded, std::function<void()> closed);
    // Changes the readiness from now on (input scripts); a fill rate starts its draws afresh.
    void SetRewardedReadiness(const RewardedReadiness& readiness);
    // Changes the outcome of the rewarded videos requested from now on (input scripts).
    void SetRewardedOutcome(RewardedOutcome outcome);
    // Shows an interstitial; `closed` (may be null) runs exactly once, interstitialDelay seconds
    // after it began showing, or at the next Tick once ads are off.
    void ShowInterstitial(std::function<void()> closed);
    // Turns ads off for good (kept in the database): pending and later interstitials close at the
    // next Tick without showing, banners go away. Rewarded videos stay.
    void TurnOffAds();

    // Front-end queries, not reported to the call observer.
    // The advertisement on screen now (kind None when there is none).
    PendingAd CurrentAd() const;
    // True while a banner would be on screen (loaded and ads on).
    bool BannersShown() const { return m_LoadState == LoadState::Loaded && !m_AdsOff; }
    bool AdsTurnedOff() const { return m_AdsOff; }
    // Finishes the advertisement on screen at the next Tick, as the player's close or skip button
    // would: a rewarded video rewards only when `watched`. False when nothing is on screen.
    bool CloseAd(bool watched);

    // Changes whenever the level list or the played levels may have changed, and differs between
    // applications, so an answer computed from them can be kept until it changes.
    uint64_t ProgressStamp() const { return m_ProgressStamp; }

    // The SDK's game time (see the top of this file).
    double GameTime() const;
    const Config& GetConfig() const { return m_Config; }

private:
    friend class TrackingManager;
    friend class Utils;
    friend class CrossPromo;
    friend class AdMediation;
    friend class InstallAttribution;
    friend class AdRevenueAnalytics;

    enum class LoadState { Idle, Loading, Loaded };

    struct AdRequest {
        int id = 0;
        AdKind kind = AdKind::Interstitial;
        std::function<void()> closed;
        std::function<void(bool)> rewarded;
        bool show = true;      // false: answers at the next Tick without showing anything
        bool watched = false;  // rewarded: the outcome (CloseAd may change it)
        double delay = 0;
        bool started = false;    // on screen
        double start = 0;        // game time it went on screen (or was queued, when !show)
        uint64_t startTick = 0;  // Tick count then: it never finishes in the Tick it began in
        bool closeNow = false;   // CloseAd
    };

    // The SDK's handlers for the back-end's events; the simulated advertisements fire the same ones.
    struct Handlers {
        KorvoWrapperBase::UnitTextAction impressionTracked, bannerFailed, interstitialFailed, rewardedFailed,
            rewardedFailedToPlay;
        KorvoWrapperBase::UnitFloatAction bannerLoaded;
        KorvoWrapperBase::UnitAction bannerClicked, interstitialLoaded, interstitialDismissed,
            interstitialExpired, interstitialShown, interstitialClicked, rewardedLoaded, rewardedExpired,
            rewardedShown, rewardedClicked, rewardedClosed;
        KorvoWrapperBase::RewardAction rewardedReceivedReward;
    };

    // One line to the call observer; `request` > 0 adds the ad request it belongs to.
    void Report(std::string_view op, nlohmann::json args, nlohmann::json result, int request = 0) const;
    void ReportCallback(std::string_view op, int request, std::string_view callback,
                        nlohmann::json args) const;
    void Info(const std::string& msg) const;
    // A call one of the platform SDK stand-ins received (its ids already masked): to the call
    // observer and the tracking tables.
    void ServiceCall(std::string_view service, std::string_view op, nlohmann::json args,
                     nlohmann::json result);
    // Ends what the back-end shows for `adUnitId`: through the mediation stand-in when it has it
    // on screen (its events reach the handlers through the back-end), else the handlers directly.
    void CloseShown(AdKind kind, const std::string& adUnitId, bool watched);
    TrackingManager& Tracking();

    void MakeHandlers();
    void SetUpServices();
    void StartFront();
    void Finish(AdRequest& ad);
    bool RewardedReady();
    int NextRequestId();
    int LevelCount() const { return static_cast<int>(m_Levels.size()); }

    Config m_Config;
    Storage m_Storage;
    std::vector<std::string> m_Levels;
    std::set<int> m_Played;
    int m_Current = 0;

    CallObserver m_Observer;
    std::unique_ptr<KorvoWrapperBase> m_Services;
    bool m_ServicesSetUp = false;
    std::unique_ptr<NativeBridge> m_Bridge;
    bool m_LogEnabled = false;
    std::unique_ptr<TrackingManager> m_Tracking;

    LoadState m_LoadState = LoadState::Idle;
    double m_LoadStart = 0;
    uint64_t m_LoadStartTick = 0;

    double m_Time = 0;
    uint64_t m_TickCount = 0;
    bool m_InTick = false;
    bool m_WarnedTimeBack = false;
    engine::World* m_HookWorld = nullptr;
    int m_HookId = 0;

    std::deque<AdRequest> m_Queue;     // front is on screen
    std::vector<AdRequest> m_Answers;  // answered at the next Tick without showing
    int m_NextRequest = 1;
    bool m_AdsOff = false;
    RewardedReadiness m_Readiness;
    RewardedOutcome m_Outcome;
    uint64_t m_RngState = 0;
    bool m_RewardedFilled = false;                                 // fill rate: a requested video is loaded
    std::string m_BannerUnit, m_InterstitialUnit, m_RewardedUnit;  // as the back-end reported them

    // The platform SDKs the back-end drives; they outlive it.
    std::unique_ptr<AdMediation> m_Mediation;
    std::unique_ptr<InstallAttribution> m_Attribution;
    std::unique_ptr<AdRevenueAnalytics> m_AdRevenue;

    Handlers m_Handlers;
    std::shared_ptr<int> m_Alive;  // handlers the back-end keeps check it before touching us
    uint64_t m_ProgressStamp;
    static uint64_t NextProgressStamp() {
        static uint64_t s_Stamps = 0;
        return ++s_Stamps;
    }
};

}  // namespace sdk
