/*
 * Plays the SDK's part for a running game: it keeps level progress, simulates loading and
 * advertisements in game time, tells an observer about the calls and passes ad events to and from
 * an installed back-end. A show call becomes an AdRequest in m_Queue, whose front is the one on
 * screen, or in m_Answers when nothing will be shown. The game's callbacks run from Tick through
 * Finish, not inside the show call, so nothing is answered unless Tick is called, by hand or by
 * the frame hook. Progress lives in m_Current and m_Played and is written to m_Storage as it
 * changes.
 */
#include "sdk/GameApplication.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/platform/DeviceInfo.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Log.h"
#include "engine/scene/World.h"
#include "sdk/AdMediation.h"
#include "sdk/AttributionSdks.h"
#include "sdk/TrackingManager.h"

namespace sdk {

using engine::Log;
using nlohmann::json;

namespace {
// Points at the application constructed last without owning it, and turns null when that one is
// destroyed.
GameApplication* s_Current = nullptr;

// SplitMix64: fully specified, so a seed gives the same fills on every platform and library.
uint64_t NextRandom(uint64_t& state) {
    // The state moves by a fixed step and the result is mixed from a copy, so the starting seed
    // alone decides the whole sequence.
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// A callback argument in the call log: whether the game passed one.
template <class F>
json CallbackArg(const F& fn) {
    return fn ? json("callback") : json(nullptr);
}

json ReadinessJson(const RewardedReadiness& r) {
    switch (r.mode) {
        case RewardedReadiness::Mode::Always:
            return "always";
        case RewardedReadiness::Mode::Never:
            return "never";
        case RewardedReadiness::Mode::FillRate:
            // A braced list made up of pairs that start with a string becomes a JSON object, here
            // for example {"fillRate":0.5,"seed":7}.
            return {{"fillRate", r.fillRate}, {"seed", r.seed}};
    }
    return nullptr;
}

std::string LevelsText(int count) { return std::to_string(count) + (count == 1 ? " level" : " levels"); }

// Clears a flag when the scope ends, also when a callback throws.
struct FlagScope {
    explicit FlagScope(bool& flag) : m_Flag(flag) { m_Flag = true; }
    ~FlagScope() { m_Flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    bool& m_Flag;
};
}  // namespace

// Configured progress wins over stored progress and is also written to the storage, so with a
// settings database it becomes the starting point of later runs. Ids outside the level list are
// skipped with a warning. Whether ads are off comes from the storage alone.
GameApplication::GameApplication(Config config, engine::SettingsStore* settings)
    : m_Config(std::move(config)),
      m_Storage(settings != nullptr ? settings->Handle() : nullptr),
      m_Readiness(m_Config.rewardedReadiness),
      m_Outcome(m_Config.rewardedOutcome),
      m_Mediation(std::make_unique<AdMediation>(m_Config.mediation, m_Config.impressions, this)),
      m_Attribution(std::make_unique<InstallAttribution>(this)),
      m_AdRevenue(std::make_unique<AdRevenueAnalytics>(this)),
      m_Alive(std::make_shared<int>(0)),
      m_ProgressStamp(NextProgressStamp()) {
    if (s_Current != nullptr) Log::Warning("sdk: a second SDK application replaces the first");
    s_Current = this;
    if (settings == nullptr)
        Log::Warning("sdk: no settings database; level progress lasts for this run only");
    if (m_Config.levels) {
        m_Levels = *m_Config.levels;
    } else {
        Log::Warning("sdk: no level list configured; the SDK has no levels");
    }

    Storage::Progress stored = m_Storage.Load();
    m_AdsOff = stored.adsOff;
    if (m_Config.playedLevels) {
        // The set drops duplicates: with 3 levels, [0, 2, 2, 7] leaves 0 and 2 and warns about 7.
        std::set<int> played;
        for (int id : *m_Config.playedLevels) {
            if (id >= 0 && id < LevelCount()) {
                played.insert(id);
            } else {
                Log::Warning("sdk: configured played level " + std::to_string(id) + " is not one of the " +
                             LevelsText(LevelCount()) + "; ignored");
            }
        }
        m_Storage.ReplacePlayed(played);
        m_Played = std::move(played);
    } else {
        // Stored ids are not compared with the level list here; PlayedLevel tests the range before
        // it looks into the set.
        m_Played = std::move(stored.played);
    }

    std::optional<int> current = stored.current;
    if (m_Config.currentLevel) {
        const int id = *m_Config.currentLevel;
        if (id >= 0 && id < LevelCount()) {
            current = id;
            m_Storage.SetCurrent(id);
        } else {
            Log::Warning("sdk: configured current level " + std::to_string(id) + " is not one of the " +
                         LevelsText(LevelCount()) + "; ignored");
        }
    }
    m_Current = current.value_or(0);
    // The test against 0 keeps an application without levels from warning about an index that is
    // already the first.
    if (m_Current != 0 && m_Current >= LevelCount()) {
        // The list shrank since: start over, but leave the stored value until the player moves on.
        Log::Warning("sdk: stored current level " + std::to_string(m_Current) + " is not one of the " +
                     LevelsText(LevelCount()) + "; starting at the first");
        m_Current = 0;
    }

    m_RngState = m_Readiness.seed;
    MakeHandlers();
}

GameApplication::~GameApplication() {
    // The hook's lambda captures `this`, so it has to leave the world before the members go.
    UninstallFrameHook();
    m_Alive.reset();     // handlers a back-end still holds turn into no-ops
    m_Services.reset();  // before the members its handlers would touch
    m_Mediation.reset();
    // An application that was replaced must leave the pointer to its successor alone.
    if (s_Current == this) s_Current = nullptr;
}

GameApplication* GameApplication::Get() { return s_Current; }

// ---------------------------------------------------------------- reporting

void GameApplication::SetCallObserver(CallObserver observer) { m_Observer = std::move(observer); }

// Sends one line to the observer, such as
// {"sdk":"CloseAd","args":[true],"result":true,"request":3}. Request ids start at 1; 0 means that
// no ad request is involved, and the field is left out.
void GameApplication::Report(std::string_view op, json args, json result, int request) const {
    if (!m_Observer) return;
    json line = {{"sdk", std::string(op)}, {"args", std::move(args)}, {"result", std::move(result)}};
    if (request > 0) line["request"] = request;
    const CallObserver observer = m_Observer;  // it may replace itself
    observer(line);
}

// Logs a callback going out to the game, where Report logs a call coming in. Finish sends this
// before it runs the callback, so the line stands ahead of those from calls the callback makes.
void GameApplication::ReportCallback(std::string_view op, int request, std::string_view callback,
                                     json args) const {
    if (!m_Observer) return;
    json line = {{"sdk", std::string(op)},
                 {"callback", std::string(callback)},
                 {"args", std::move(args)},
                 {"request", request}};
    const CallObserver observer = m_Observer;
    observer(line);
}

void GameApplication::ServiceCall(std::string_view service, std::string_view op, json args, json result) {
    // args is dumped for the storage first because the Report call below moves it away. The
    // storage gets the call whether or not an observer is set.
    m_Storage.AddServiceCall(GameTime(), service, op,
                             args.dump(-1, ' ', false, json::error_handler_t::replace));
    Report(op, std::move(args), std::move(result));
}

void GameApplication::Info(const std::string& msg) const {
    if (m_LogEnabled) Log::Info("sdk: " + msg);
}

TrackingManager& GameApplication::Tracking() {
    if (!m_Tracking) m_Tracking.reset(new TrackingManager(this));
    return *m_Tracking;
}

// ---------------------------------------------------------------- installation

void GameApplication::SetServices(std::unique_ptr<KorvoWrapperBase> services) {
    // Reported first, because the move below leaves `services` null.
    Report("SetServices", json::array({services != nullptr}), nullptr);
    // Destroys the previous back-end. Null is allowed and leaves none; StartFront and CloseShown
    // then call the handlers themselves.
    m_Services = std::move(services);
    m_ServicesSetUp = false;
    // Ids reported by the old back-end mean nothing to the new one.
    m_BannerUnit.clear();
    m_InterstitialUnit.clear();
    m_RewardedUnit.clear();
    // Before Load there is nothing more to do, since Load calls SetUpServices. After it no later
    // step would, so a back-end that arrives late is set up here.
    if (m_Services && m_LoadState != LoadState::Idle) {
        Log::Warning("sdk: services installed after Load; setting them up now");
        SetUpServices();
    }
}

void GameApplication::SetNativeBridge(std::unique_ptr<NativeBridge> bridge) {
    // The platform has to be read before the bridge is moved into the member.
    Report("SetNativeBridge", json::array({bridge ? json(bridge->Platform()) : json(nullptr)}), nullptr);
    m_Bridge = std::move(bridge);
}

void GameApplication::EnableLog(bool enabled) {
    Report("EnableLog", json::array({enabled}), nullptr);
    m_LogEnabled = enabled;
}

// Builds the handlers once. SetUpServices registers them with each back-end, and StartFront and
// CloseShown call the same ones directly when the mediation is not showing the ad. `unit` serves
// events that carry only an ad unit id, `unitText` those that carry a text as well.
void GameApplication::MakeHandlers() {
    // The back-end may keep these past our lifetime; each checks that we still exist.
    const std::weak_ptr<int> alive = m_Alive;
    // `remember` points at a member, such as m_InterstitialUnit, so it may be followed only after
    // the alive test. The id kept there is the one later used to show and close that kind of ad.
    auto unit = [this, alive](std::string what, std::string* remember) {
        return [this, alive, what = std::move(what), remember](const std::string& adUnitId) {
            if (alive.expired()) return;
            if (remember != nullptr) *remember = adUnitId;
            Info(what);
        };
    };
    auto unitText = [this, alive](std::string what) {
        return [this, alive, what = std::move(what)](const std::string&, const std::string& text) {
            if (!alive.expired()) Info(what + ": " + text);
        };
    };
    Handlers& h = m_Handlers;
    h.impressionTracked = unitText("impression tracked");
    h.bannerLoaded = [this, alive](const std::string& adUnitId, float) {
        if (alive.expired()) return;
        m_BannerUnit = adUnitId;
        Info("banner loaded");
    };
    h.bannerFailed = unitText("banner failed to load");
    h.bannerClicked = unit("banner clicked", nullptr);
    h.interstitialLoaded = unit("interstitial loaded", &m_InterstitialUnit);
    h.interstitialFailed = unitText("interstitial failed to load");
    h.interstitialDismissed = unit("interstitial dismissed", nullptr);
    h.interstitialExpired = unit("interstitial expired", nullptr);
    h.interstitialShown = unit("interstitial shown", nullptr);
    h.interstitialClicked = unit("interstitial clicked", nullptr);
    h.rewardedLoaded = unit("rewarded video loaded", &m_RewardedUnit);
    h.rewardedFailed = unitText("rewarded video failed to load");
    h.rewardedExpired = unit("rewarded video expired", nullptr);
    h.rewardedShown = unit("rewarded video shown", nullptr);
    h.rewardedClicked = unit("rewarded video clicked", nullptr);
    h.rewardedFailedToPlay = unitText("rewarded video failed to play");
    h.rewardedReceivedReward = [this, alive](const std::string&, const std::string& label, float amount) {
        if (!alive.expired()) Info("rewarded video earned " + std::to_string(amount) + " " + label);
    };
    h.rewardedClosed = unit("rewarded video closed", nullptr);
}

void GameApplication::SetUpServices() {
    // The flag is set before the first back-end call, so coming back here from one of those calls
    // does nothing, and each installed back-end is set up once.
    if (!m_Services || m_ServicesSetUp) return;
    m_ServicesSetUp = true;
    KorvoWrapperBase& s = *m_Services;
    const Handlers& h = m_Handlers;
    // The order is documented in README.md: mediation first, then attribution and ad revenue with
    // the device's ids, the event handlers, impression forwarding, the plugins, the first requests.
    s.Ads_Setup();
    Info("ad adapters: " + s.Ads_GetAdapterConfigurationInfo());
    s.Attribution_Connect();
    s.AdRevenue_Initialize();
    s.AdRevenue_ChangeUserId(engine::DeviceInfo::UserId());
    s.AdRevenue_AddExtraUserId(engine::DeviceInfo::AdvertisingId());
    s.Ads_RegisterOnImpressionTrackedEvent(h.impressionTracked);
    s.Ads_RegisterOnAdLoadedEvent(h.bannerLoaded);
    s.Ads_RegisterOnAdFailedEvent(h.bannerFailed);
    s.Ads_RegisterOnAdClickedEvent(h.bannerClicked);
    s.Ads_RegisterOnInterstitialLoadedEvent(h.interstitialLoaded);
    s.Ads_RegisterOnInterstitialFailedEvent(h.interstitialFailed);
    s.Ads_RegisterOnInterstitialDismissedEvent(h.interstitialDismissed);
    s.Ads_RegisterOnInterstitialExpiredEvent(h.interstitialExpired);
    s.Ads_RegisterOnInterstitialShownEvent(h.interstitialShown);
    s.Ads_RegisterOnInterstitialClickedEvent(h.interstitialClicked);
    s.Ads_RegisterOnRewardedVideoLoadedEvent(h.rewardedLoaded);
    s.Ads_RegisterOnRewardedVideoFailedEvent(h.rewardedFailed);
    s.Ads_RegisterOnRewardedVideoExpiredEvent(h.rewardedExpired);
    s.Ads_RegisterOnRewardedVideoShownEvent(h.rewardedShown);
    s.Ads_RegisterOnRewardedVideoClickedEvent(h.rewardedClicked);
    s.Ads_RegisterOnRewardedVideoFailedToPlayEvent(h.rewardedFailedToPlay);
    s.Ads_RegisterOnRewardedVideoReceivedRewardEvent(h.rewardedReceivedReward);
    s.Ads_RegisterOnRewardedVideoClosedEvent(h.rewardedClosed);
    s.Tracking_EnableSendingImpressionData();
    s.Ads_LoadBannerPluginsForAdUnits();
    s.Ads_LoadInterstitialPluginsForAdUnits();
    s.Ads_LoadRewardedVideoPluginsForAdUnits();
    // Turning ads off stops banners and interstitials only; rewarded videos are requested either
    // way, as ShowRewardedVideo does not look at m_AdsOff.
    if (!m_AdsOff) {
        s.Ads_RequestBanner();
        // bannerLoaded fills m_BannerUnit, so this applies when the loaded event has already come
        // in, for instance from inside the request above.
        if (!m_BannerUnit.empty()) s.Ads_ShowBanner(m_BannerUnit, true);
        s.Ads_RequestInterstitialAd();
    }
    s.Ads_RequestRewardedVideo();
}

// Takes an ad off the screen in one of two ways. If the mediation is showing the unit, it is told
// to close it; otherwise the handlers are called from here, the reward before the close. `watched`
// has no effect on the direct interstitial path.
void GameApplication::CloseShown(AdKind kind, const std::string& adUnitId, bool watched) {
    if (m_Services && m_Mediation->IsShowing(adUnitId)) {
        m_Mediation->Close(adUnitId, watched);
        return;
    }
    if (kind == AdKind::Interstitial) {
        m_Handlers.interstitialDismissed(adUnitId);
        return;
    }
    if (watched) m_Handlers.rewardedReceivedReward(adUnitId, "reward", 1.0f);
    m_Handlers.rewardedClosed(adUnitId);
}

// ---------------------------------------------------------------- loading and time

void GameApplication::Load() {
    Report("Load", json::array(), nullptr);
    if (m_LoadState != LoadState::Idle) {
        Log::Warning("sdk: Load called again; ignored");
        return;
    }
    // The state leaves Idle before SetUpServices runs, so a Load made from inside that call is
    // ignored.
    m_LoadState = LoadState::Loading;
    m_LoadStart = GameTime();
    m_LoadStartTick = m_TickCount;
    Info("loading");
    SetUpServices();
}

bool GameApplication::IsLoaded() {
    const bool loaded = m_LoadState == LoadState::Loaded;
    Report("IsLoaded", json::array(), loaded);
    return loaded;
}

// With a hook this reads the world's clock live, so a call in the middle of a frame sees the
// world's present time. Without one it is the latest time that Tick accepted.
double GameApplication::GameTime() const { return m_HookWorld != nullptr ? m_HookWorld->time() : m_Time; }

// Lets the world drive Tick. The world is kept as a plain pointer, so it must outlive the hook, or
// UninstallFrameHook must run before the world goes.
void GameApplication::InstallFrameHook(engine::World& world) {
    // Without this an earlier hook would stay behind and Tick would run twice per frame or from
    // two worlds.
    UninstallFrameHook();
    m_HookWorld = &world;
    m_HookId =
        world.AddFrameHook(engine::FramePhase::AfterUpdate, [this](float) { Tick(m_HookWorld->time()); });
}

void GameApplication::UninstallFrameHook() {
    // The destructor and InstallFrameHook call this whether or not a hook is set.
    if (m_HookWorld == nullptr) return;
    m_HookWorld->RemoveFrameHook(m_HookId);
    m_HookWorld = nullptr;
    m_HookId = 0;
}

// Advances the simulation one step in a fixed order: loading, the answers queued earlier, at most
// one finished ad, then the start of the next ad. Game callbacks run in here and may make further
// SDK calls, except Tick itself.
void GameApplication::Tick(double gameTime) {
    if (m_InTick) {
        Log::Warning("sdk: Tick called from inside an SDK callback; ignored");
        return;
    }
    // A NaN is not smaller than anything, so it would pass the comparison below, be stored in
    // m_Time and make the later time tests fail.
    if (!std::isfinite(gameTime)) {
        Log::Warning("sdk: Tick with a game time that is not a number; ignored");
        return;
    }
    if (gameTime < m_Time) {
        if (!m_WarnedTimeBack) {
            Log::Warning("sdk: game time went back from " + std::to_string(m_Time) + " to " +
                         std::to_string(gameTime) + "; keeping the later time");
        }
        m_WarnedTimeBack = true;  // once: every later frame would say it again
    } else {
        m_Time = gameTime;
    }
    // Set only after the early returns: a refused nested Tick must not clear the flag that the
    // outer one still needs.
    FlagScope inTick(m_InTick);
    ++m_TickCount;
    const double now = GameTime();

    // With Load at 2.0 and a loadTime of 0.25, this holds from the first Tick at 2.25 on. The tick
    // count demands a Tick after the Load call, so IsLoaded is false right after Load even when
    // loadTime is 0.
    if (m_LoadState == LoadState::Loading && m_TickCount > m_LoadStartTick &&
        now >= m_LoadStart + m_Config.loadTime) {
        m_LoadState = LoadState::Loaded;
        Info("loaded");
    }

    // Everything answered before this Tick; answers queued by these callbacks wait for the next one.
    std::vector<AdRequest> answers;
    // Swapping into a local vector also keeps the loop below valid while callbacks push into
    // m_Answers.
    answers.swap(m_Answers);
    for (AdRequest& ad : answers) Finish(ad);

    if (!m_Queue.empty()) {
        const AdRequest& front = m_Queue.front();
        // An ad ends in a later Tick than the one it started in, so even a delay of 0 lasts one
        // step. closeNow skips the delay but not this rule.
        if (front.started && m_TickCount > front.startTick &&
            (front.closeNow || now >= front.start + front.delay)) {
            // The request is moved out and popped before Finish, because its callbacks may queue
            // and start another ad.
            AdRequest done = std::move(m_Queue.front());
            m_Queue.pop_front();
            Finish(done);
        }
    }
    // Starts the next waiting ad unless a callback has done so already. Its delay counts from now,
    // not from the time it was requested.
    StartFront();
}

// ---------------------------------------------------------------- levels

const std::vector<std::string>& GameApplication::Levels() {
    if (m_Observer) Report("Levels", json::array(), m_Levels);  // the list's JSON only when watched
    return m_Levels;
}

bool GameApplication::PlayedLevel(int id) {
    // The stored progress can hold ids beyond a list that has shrunk; those answer false here.
    const bool inList = id >= 0 && id < LevelCount();
    const bool played = inList && m_Played.count(id) > 0;
    if (m_Observer) Report("PlayedLevel", json::array({id}), played);
    if (!inList) {
        Log::Warning("sdk: PlayedLevel(" + std::to_string(id) + "): not one of the " +
                     LevelsText(LevelCount()));
    }
    return played;
}

void GameApplication::BeginLevel() {
    Report("BeginLevel", json::array(), nullptr);
    Info("session starts on level " + std::to_string(m_Current));
}

void GameApplication::SaveLevel() {
    Report("SaveLevel", json::array(), nullptr);
    // With an empty list m_Current is 0 but names no level, so saving would record one that does
    // not exist.
    if (LevelCount() == 0) {
        Log::Warning("sdk: SaveLevel with no levels; nothing saved");
        return;
    }
    // insert tells whether the id is new. Saving a level that was already played writes nothing
    // and keeps m_ProgressStamp, which is renewed when the played set grows.
    if (m_Played.insert(m_Current).second) {
        m_Storage.AddPlayed(m_Current);
        m_ProgressStamp = NextProgressStamp();
    }
    Info("level " + std::to_string(m_Current) + " saved as played");
}

void GameApplication::NextLevel() {
    Report("NextLevel", json::array(), nullptr);
    if (LevelCount() == 0) {
        Log::Warning("sdk: NextLevel with no levels; staying at the first");
        return;
    }
    // Wraps after the last level: with 3 levels, 1 goes to 2 and 2 goes to 0. The played set is
    // not touched, so SaveLevel has to come before this call to record the level just finished.
    m_Current = m_Current + 1 < LevelCount() ? m_Current + 1 : 0;
    m_Storage.SetCurrent(m_Current);
    Info("current level is now " + std::to_string(m_Current));
}

bool GameApplication::SetLevelToPlay(int id) {
    const bool inList = id >= 0 && id < LevelCount();
    Report("SetLevelToPlay", json::array({id}), inList);
    // A refused id leaves the current level and the storage as they were.
    if (!inList) {
        Log::Warning("sdk: SetLevelToPlay(" + std::to_string(id) + ") refused: not one of the " +
                     LevelsText(LevelCount()));
        return false;
    }
    if (id != m_Current) {
        m_Current = id;
        m_Storage.SetCurrent(id);
    }
    return true;
}

int GameApplication::GetLevelToPlay() {
    Report("GetLevelToPlay", json::array(), m_Current);
    return m_Current;
}

// With no levels the index is 0 and the name Level_1, the same form that NumberedLevels gives.
std::string GameApplication::GetLevelName() {
    // Without a list entry the name keeps the numbered form, so the game can still read a number.
    std::string name = m_Current < LevelCount() ? m_Levels[static_cast<size_t>(m_Current)]
                                                : "Level_" + std::to_string(m_Current + 1);
    Report("GetLevelName", json::array(), name);
    return name;
}

int GameApplication::GetLevelIndex() {
    Report("GetLevelIndex", json::array(), m_Current);
    return m_Current;
}

// ---------------------------------------------------------------- advertisements

int GameApplication::NextRequestId() {
    const int id = m_NextRequest;
    // Wraps to 1 because signed overflow is undefined and Report reads 0 as no request.
    m_NextRequest = m_NextRequest == INT_MAX ? 1 : m_NextRequest + 1;
    return id;
}

// IsRewardedVideoReady and ShowRewardedVideo both come here. Under FillRate, a show without an
// earlier check makes its own draw, while a show after a successful check uses the fill that the
// check found.
bool GameApplication::RewardedReady() {
    switch (m_Readiness.mode) {
        case RewardedReadiness::Mode::Always:
            return true;
        case RewardedReadiness::Mode::Never:
            return false;
        case RewardedReadiness::Mode::FillRate:
            break;
    }
    // While no video is loaded, each check is a new request; a filled one waits until shown. Draws
    // follow the game's checks, not frames, so both front ends see the same fills.
    if (!m_RewardedFilled) {
        // The shift keeps the top 53 bits, as many as a double holds exactly, and 2^-53 scales
        // them to below 1. A fillRate of 0 therefore never fills and 1 always does; at 0.5 a draw
        // of 0.49 fills and 0.5 does not.
        const double draw = static_cast<double>(NextRandom(m_RngState) >> 11) * 0x1.0p-53;  // [0, 1)
        m_RewardedFilled = draw < m_Readiness.fillRate;
    }
    return m_RewardedFilled;
}

bool GameApplication::IsRewardedVideoReady() {
    const bool ready = RewardedReady();
    Report("IsRewardedVideoReady", json::array(), ready);
    return ready;
}

void GameApplication::SetRewardedReadiness(const RewardedReadiness& readiness) {
    Report("SetRewardedReadiness", json::array({ReadinessJson(readiness)}), nullptr);
    m_Readiness = readiness;
    // Restarting the draws and dropping a waiting fill makes what follows depend on the new
    // settings alone, not on earlier checks.
    m_RngState = readiness.seed;
    m_RewardedFilled = false;
}

void GameApplication::SetRewardedOutcome(RewardedOutcome outcome) {
    Report("SetRewardedOutcome", json::array({outcome == RewardedOutcome::Watched ? "watched" : "skipped"}),
           nullptr);
    // Applies to later requests; one already made carries its outcome in its own `watched`.
    m_Outcome = outcome;
}

void GameApplication::ShowRewardedVideo(std::function<void(bool)> rewarded, std::function<void()> closed) {
    AdRequest ad;
    ad.id = NextRequestId();
    ad.kind = AdKind::Rewarded;
    // Reported before the moves below, which would leave both callbacks looking unset in the log.
    Report("ShowRewardedVideo", json::array({CallbackArg(rewarded), CallbackArg(closed)}), nullptr, ad.id);
    ad.rewarded = std::move(rewarded);
    ad.closed = std::move(closed);
    ad.watched = m_Outcome == RewardedOutcome::Watched;
    ad.delay = m_Config.rewardedDelay;
    if (!RewardedReady()) {
        Log::Warning("sdk: rewarded video " + std::to_string(ad.id) +
                     " requested while none is ready; it answers false");
        ad.show = false;
        ad.startTick = m_TickCount;
        // The answer waits for Tick, so the game's callbacks do not run while it is still inside
        // this call. Finish sees a request that never started and answers rewarded(false), then
        // closed().
        m_Answers.push_back(std::move(ad));
        return;
    }
    m_RewardedFilled = false;  // used up
    m_Queue.push_back(std::move(ad));
    // Goes on screen at once if the queue was empty; otherwise it waits behind the ads ahead of
    // it.
    StartFront();
}

void GameApplication::ShowInterstitial(std::function<void()> closed) {
    AdRequest ad;
    ad.id = NextRequestId();
    ad.kind = AdKind::Interstitial;
    Report("ShowInterstitial", json::array({CallbackArg(closed)}), nullptr, ad.id);
    ad.closed = std::move(closed);
    ad.delay = m_Config.interstitialDelay;
    // With ads off the game still gets its closed callback from a later Tick, so a flow that waits
    // for it goes on.
    if (m_AdsOff) {
        ad.show = false;
        ad.startTick = m_TickCount;
        m_Answers.push_back(std::move(ad));
        return;
    }
    m_Queue.push_back(std::move(ad));
    StartFront();
}

void GameApplication::TurnOffAds() {
    Report("TurnOffAds", json::array(), nullptr);
    if (m_AdsOff) return;
    m_AdsOff = true;
    m_Storage.SetAdsOff(true);
    Info("ads turned off");
    if (m_Services) m_Services->Ads_ShowBanner(m_BannerUnit, false);
    // Interstitials waiting or on screen now close without (further) showing.
    for (auto it = m_Queue.begin(); it != m_Queue.end();) {
        if (it->kind != AdKind::Interstitial) {
            ++it;
            continue;
        }
        AdRequest ad = std::move(*it);
        // erase answers the position after the removed request, so this path must not advance `it`
        // again.
        it = m_Queue.erase(it);
        // An interstitial on screen is closed here. Clearing `started` afterwards keeps Finish
        // from closing it a second time, leaving only the game's callback to run.
        if (ad.started) CloseShown(AdKind::Interstitial, m_InterstitialUnit, false);
        ad.show = false;
        ad.started = false;
        ad.startTick = m_TickCount;
        m_Answers.push_back(std::move(ad));
    }
    // Taking out the interstitials can bring a rewarded video to the front that has not started
    // yet.
    StartFront();
}

// Does nothing when the queue is empty or its front is already on screen, so callers can use it
// after any change to the queue.
void GameApplication::StartFront() {
    if (m_Queue.empty() || m_Queue.front().started) return;
    AdRequest& ad = m_Queue.front();
    ad.started = true;
    ad.start = GameTime();
    ad.startTick = m_TickCount;
    const bool interstitial = ad.kind == AdKind::Interstitial;
    Info(std::string(interstitial ? "interstitial " : "rewarded video ") + std::to_string(ad.id) +
         " on screen");
    // The simulated advertisement plays for its delay whatever the back-end answers, so the
    // game's timing never depends on the mediation's fill. The mediation stand-in fires the shown
    // event itself when it puts the ad on screen; otherwise the handlers hear it from here.
    const std::string& unit = interstitial ? m_InterstitialUnit : m_RewardedUnit;
    // `unit` refers to the member itself, so if the back-end reports a new id during these calls,
    // IsShowing is asked about that one. A back-end that is not ready is only noted in the log.
    if (interstitial) {
        if (m_Services && !m_Services->Ads_IsInterstitialReady(unit))
            Info("the back-end has no interstitial ready");
        if (m_Services) m_Services->Ads_ShowInterstitialAd(unit);
        if (!m_Services || !m_Mediation->IsShowing(unit)) m_Handlers.interstitialShown(unit);
    } else {
        if (m_Services) m_Services->Ads_ShowRewardedVideo(unit);
        if (!m_Services || !m_Mediation->IsShowing(unit)) m_Handlers.rewardedShown(unit);
    }
}

// Ends a request and tells the game. `ad` must already be out of m_Queue and m_Answers, as the
// callbacks may change both.
void GameApplication::Finish(AdRequest& ad) {
    if (ad.kind == AdKind::Interstitial) {
        if (ad.started) {
            CloseShown(AdKind::Interstitial, m_InterstitialUnit, false);
            // The next ad is requested before the callback runs, so a show made from the callback
            // finds that request already sent.
            if (m_Services && !m_AdsOff) m_Services->Ads_RequestInterstitialAd();
        }
        ReportCallback("ShowInterstitial", ad.id, "closed", json::array());
        if (ad.closed) ad.closed();
        return;
    }
    // A request that never got on screen counts as not watched, whatever outcome it carried.
    const bool watched = ad.started && ad.watched;
    if (ad.started) {
        CloseShown(AdKind::Rewarded, m_RewardedUnit, watched);
        if (m_Services) m_Services->Ads_RequestRewardedVideo();
    }
    // The game hears the result first and the close second, for a video that was shown and for one
    // that was not.
    ReportCallback("ShowRewardedVideo", ad.id, "rewarded", json::array({watched}));
    if (ad.rewarded) ad.rewarded(watched);
    ReportCallback("ShowRewardedVideo", ad.id, "closed", json::array());
    if (ad.closed) ad.closed();
}

PendingAd GameApplication::CurrentAd() const {
    // An ad that CloseAd has marked counts as gone, although Finish has yet to run for it.
    if (m_Queue.empty() || !m_Queue.front().started || m_Queue.front().closeNow) return {};
    const AdRequest& ad = m_Queue.front();
    // An ad started at 10.0 with a delay of 0.5 has 0.3 seconds left at 10.2. The clamp covers the
    // time between the end of the delay and the Tick that finishes the ad.
    return {ad.kind, std::max(0.0, ad.start + ad.delay - GameTime()), ad.id};
}

bool GameApplication::CloseAd(bool watched) {
    // This call only marks the ad, and its callbacks run from a later Tick. A second call before
    // then finds closeNow set and answers false.
    const bool onScreen = !m_Queue.empty() && m_Queue.front().started && !m_Queue.front().closeNow;
    Report("CloseAd", json::array({watched}), onScreen, onScreen ? m_Queue.front().id : 0);
    if (!onScreen) return false;
    m_Queue.front().closeNow = true;
    // Replaces the outcome chosen at request time. Finish looks at it for rewarded videos only.
    m_Queue.front().watched = watched;
    return true;
}

}  // namespace sdk
