/*
 * Passes the game's level, ad and tracking requests on to the SDK's application object, which may
 * be null and is looked up anew by the methods that need it. Start-up goes in steps: services and
 * bridge are installed, the SDK is told to load, and a behaviour polls until that is done, then
 * begins the level and loads the gameplay scene. The state kept between calls is a cached level
 * number tied to the SDK's progress stamp, and a flag that admits one level transition at a time.
 */
#include "game/core/KorvoSingleton.h"

#include <charconv>

#include "engine/runtime/Log.h"
#include "engine/scene/World.h"
#include "game/core/BalanceLog.h"
#include "game/core/KorvoServicesWrapper.h"
#include "game/core/LevelAux.h"
#include "sdk/GameApplication.h"
#include "sdk/TrackingManager.h"

KorvoSingleton* KorvoSingleton::Instance() { return InstanceKeptAcrossLoads(); }

// For calls that are lost without the SDK: logs `what` and returns null, so the caller can skip
// its work. Queries such as HasLoaded, which is polled each frame, call Get directly and stay
// silent.
sdk::GameApplication* KorvoSingleton::App(const char* what) const {
    sdk::GameApplication* app = sdk::GameApplication::Get();
    if (!app) engine::Log::Error(std::string("KorvoSingleton: no SDK for ") + what);
    return app;
}

void KorvoSingleton::Awake() {
    if (sdk::GameApplication* app = App("start-up")) {
        app->SetServices(std::make_unique<KorvoServicesWrapper>());
        app->SetNativeBridge(std::make_unique<sdk::NativeBridge>());
        app->EnableLog(true);
    }
}

void KorvoSingleton::Start() {
    if (sdk::GameApplication* app = App("Load")) app->Load();
}

bool KorvoSingleton::HasLoaded() const {
    sdk::GameApplication* app = sdk::GameApplication::Get();
    return app && app->IsLoaded();
}

int KorvoSingleton::GetAllLevels() const {
    sdk::GameApplication* app = sdk::GameApplication::Get();
    if (!app) return -1;
    const size_t count = app->Levels().size();
    return count == 0 ? -1 : static_cast<int>(count);
}

int KorvoSingleton::GetMaxLevel() const {
    sdk::GameApplication* app = sdk::GameApplication::Get();
    if (app && m_MaxLevelStamp == app->ProgressStamp()) return m_MaxLevel;
    const int n = GetAllLevels();
    // GetAllLevels gives -1 without the SDK or levels, so `open` is 0 and the loop is skipped,
    // which also keeps a null `app` from being used in it. With 5 levels of which the first two
    // are played, PlayedLevel(2) is the first to say no and 3 is kept; with all played it stays 5.
    int open = n < 1 ? 0 : n;
    for (int i = 1; i <= n; ++i) {
        if (!app->PlayedLevel(i - 1)) {
            open = i;
            break;
        }
    }
    if (app) {
        m_MaxLevelStamp = app->ProgressStamp();
        m_MaxLevel = open;
    }
    return open;
}

void KorvoSingleton::SetLevelIDToPlay(int _id) {
    if (sdk::GameApplication* app = App("SetLevelIDToPlay")) app->SetLevelToPlay(_id);
}

int KorvoSingleton::GetCurrentLevel() const {
    sdk::GameApplication* app = sdk::GameApplication::Get();
    return app ? app->GetLevelIndex() : 0;
}

void KorvoSingleton::BeginLevel() {
    if (sdk::GameApplication* app = App("BeginLevel")) app->BeginLevel();
}

void KorvoSingleton::SaveLevel() {
    if (sdk::GameApplication* app = App("SaveLevel")) app->SaveLevel();
}

void KorvoSingleton::GoToNextLevel() {
    if (sdk::GameApplication* app = App("NextLevel")) app->NextLevel();
}

bool KorvoSingleton::VideorewardReady() const {
    sdk::GameApplication* app = sdk::GameApplication::Get();
    return app && app->IsRewardedVideoReady();
}

void KorvoSingleton::ShowVideoReward(std::function<void(bool)> callback) {
    sdk::GameApplication* app = sdk::GameApplication::Get();
    if (app && app->IsRewardedVideoReady()) {
        app->ShowRewardedVideo(
            [callback = std::move(callback)](bool rewarded) {
                if (rewarded) BalanceLog::RewardEarned();  // before the callback acts on it
                if (callback) callback(rewarded);
            },
            nullptr);
    } else if (callback) {
        callback(false);
    }
}

void KorvoSingleton::ShowInterstitial(std::function<void()> callback) {
    if (sdk::GameApplication* app = App("ShowInterstitial")) {
        app->ShowInterstitial(std::move(callback));
    } else if (callback) {
        callback();  // no SDK: nothing to show, the flow goes on
    }
}

bool KorvoSingleton::ShowTransitionInterstitial(std::function<void()> then, const char* what) {
    if (m_TransitionPending) {
        engine::Log::Info(std::string("KorvoSingleton: ") + what +
                          " ignored; another transition's interstitial is pending");
        return false;
    }
    // Set before the call, because without the SDK ShowInterstitial runs the lambda at once;
    // setting it afterwards would leave the flag true and refuse later transitions.
    m_TransitionPending = true;
    engine::Ref<KorvoSingleton> self(this);
    ShowInterstitial([self, then = std::move(then)] {
        // The component may be gone when the ad closes, hence the check; `then` runs either way.
        // Clearing the flag first lets `then` start another transition itself.
        if (KorvoSingleton* korvo = self.Get()) korvo->m_TransitionPending = false;
        if (then) then();
    });
    return true;
}

void KorvoSingleton::TryTurnOffAds() {
    if (sdk::GameApplication* app = App("TurnOffAds")) app->TurnOffAds();
}

void KorvoSingleton::Track(const char* word) {
    sdk::GameApplication* app = App("tracking");
    if (!app) return;
    // At level index 4 the word "level_attempts" becomes the event "level_attempts_4".
    sdk::TrackingManager::Instance().SendEvent(std::string(word) + "_" + std::to_string(app->GetLevelIndex()),
                                               app->GetLevelName());
}

void KorvoSingleton::TrackLevelStart() { Track("level_attempts"); }

void KorvoSingleton::TrackLevelFinish() { Track("completed_level"); }

int KorvoSingleton::ParseLevelIndex(const std::string& name) {
    const auto underscore = name.find('_');
    if (underscore == std::string::npos) return -1;
    const auto end = name.find('_', underscore + 1);
    // In "Level_3_x" the underscores are at 5 and 7, so 7 - 5 - 1 = 1 character is taken.
    const std::string_view digits = std::string_view(name).substr(
        underscore + 1, end == std::string::npos ? std::string::npos : end - underscore - 1);
    int number = 0;
    const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars stops at the first character that does not fit, so "12a" yields 12 but leaves p
    // short of the end and is refused. Empty text and numbers too large for an int are refused
    // here as well; "-3" parses and falls to the next check.
    if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size()) return -1;
    if (number < 1) return -1;
    return number - 1;
}

int KorvoSingleton::GetLevelToLoad() const {
    sdk::GameApplication* app = sdk::GameApplication::Get();
    if (!app) return 0;
    const std::string name = app->GetLevelName();
    const int index = ParseLevelIndex(name);
    if (index < 0) {
        engine::Log::Warning("KorvoSingleton: level name '" + name +
                             "' does not name a level; loading level 1");
        return 0;
    }
    return index;
}

void LoadGameplayOnKorvoLoad::Update() {
    if (m_Requested) return;
    KorvoSingleton* korvo = KorvoSingleton::Instance();
    if (!korvo || !korvo->HasLoaded()) return;
    // Being set ahead of the scene check, it also keeps the error below from being logged every
    // frame.
    m_Requested = true;  // the load happens at the end of the frame; ask once
    // Placed in the gameplay scene (inside a level, say), it would reload that scene for ever.
    if (engine::World* world = engine::World::Current(); world && world->activeScene().buildIndex() == 1) {
        engine::Log::Error("LoadGameplayOnKorvoLoad on '" + gameObject().name() +
                           "': the gameplay scene is loaded already; this belongs in the loader scene only");
        return;
    }
    korvo->BeginLevel();
    engine::SceneManager::LoadScene(1);
}
