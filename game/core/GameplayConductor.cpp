/*
 * Connects the gameplay managers to one shared event hub, then drives play by raising fixed series
 * of events on it. The work is done by the handlers, so the order of the Wire lines and the order
 * of the Raise calls together decide what happens. Awake must run before Start, because Start
 * already raises the load events. Some requests raise their events at once; level restarts, next
 * level and leaving a level first wait in AfterInterstitial for an ad to close.
 */
#include "game/core/GameplayConductor.h"

#include <utility>
#include <vector>

#include "engine/runtime/Log.h"
#include "game/audio/AudioManager.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/KorvoSingleton.h"
#include "game/core/LevelManager.h"
#include "game/core/OutcomeManagers.h"
#include "game/looks/QuilloLooks.h"
#include "game/ui/LevelSelect.h"
#include "game/ui/PuzzleButtonsManager.h"
#include "game/ui/UIContinueManager.h"
#include "game/ui/UILevelProgressionManager.h"
#include "game/ui/UIScreensManager.h"

using ESM = EventSubscriptionManager;

namespace {
// Adds (target, method) to the hub field when the target's singleton exists.
template <class T, class... A>
void Wire(engine::Multicast<A...>& field, T* target, void (T::*method)(A...)) {
    // A manager missing at this moment stays unwired, as nothing here adds it later; the handlers
    // that are added keep their order.
    if (target) field += {target, method};
}

// Appends the entries of `early` behind what the field holds now.
template <class... A>
void AppendAll(engine::Multicast<A...>& field, const engine::Multicast<A...>& early) {
    for (uint32_t i = 0; i < early.Count(); ++i) field += early[i];
}
}  // namespace

// Takes out what the hub holds, adds the fixed wiring, then puts the taken handlers back at the
// end. A handler subscribed early to OnPuzzleReset thus runs after ShowGameplay, ResetChunk,
// ResetButtons and StopCountdown. Without a hub nothing is wired.
void GameplayConductor::Awake() {
    ESM* hub = ESM::Instance();
    if (!hub) return;
    KorvoSingleton* korvo = KorvoSingleton::Instance();
    PuzzleButtonsManager* buttons = PuzzleButtonsManager::Instance();
    LevelManager* level = LevelManager::Instance();
    CharacterAndCameraMovementManager* movement = CharacterAndCameraMovementManager::Instance();
    WrongAnimationManager* wrong = WrongAnimationManager::Instance();
    UILevelProgressionManager* progress = UILevelProgressionManager::Instance();
    UIScreensManager* screens = UIScreensManager::Instance();
    UIContinueManager* countdown = UIContinueManager::Instance();
    QuilloMaterialManager* looks = QuilloMaterialManager::Instance();
    using LM = LevelManager;
    using PBM = PuzzleButtonsManager;
    using Bar = UILevelProgressionManager;
    using Screens = UIScreensManager;
    using Countdown = UIContinueManager;

    // Components created before the conductor (on objects above it in the scene file) may have
    // subscribed already; they move behind its wiring, so its handlers run first on every event.
    std::vector<AUX::VoidDelegate> early;
    // The exchange empties each field while saving its handlers. Positions in `early` follow
    // Events(), and the loop at the end relies on that to give each event its own handlers back.
    for (const ESM::Event e : ESM::Events()) early.push_back(std::exchange(hub->*e, {}));
    // These two events carry an int, so they do not fit the list of plain events and are moved by
    // hand, here and again at the end.
    AUX::VoidDelegateIntParam earlySelect = std::exchange(hub->OnSelectLevel, {});
    AUX::VoidDelegateIntParam earlyCurrency = std::exchange(hub->OnCurrencyChanged, {});

    // The fixed wiring order; the handlers of each event run in this order.
    Wire(hub->OnSelectLevel, korvo, &KorvoSingleton::SetLevelIDToPlay);
    // Saving comes first; the end screen and the tracking call for the same event are wired
    // further down.
    Wire(hub->OnLevelEnd, korvo, &KorvoSingleton::SaveLevel);
    Wire(hub->OnAnimationCorrectDelayEnd, buttons, &PBM::SetCheckmark);
    Wire(hub->OnAnimationCorrectDelayEnd, level, &LM::CheckIfPlaySteps);
    Wire(hub->OnAnimationCorrectDelayEnd, progress, &Bar::SetChunkAsCorrect);
    Wire(hub->OnAnimationCorrectFinished, level, &LM::OnAnimationFinished);
    Wire(hub->OnAnimationIncorrectFinished, screens, &Screens::ShowGameOver);
    Wire(hub->OnAnimationIncorrectFinished, countdown, &Countdown::BeginCountdown);
    Wire(hub->OnAnimationIncorrectDelayEnd, progress, &Bar::SetChunkAsWrong);
    Wire(hub->OnAnimationIncorrectDelayEnd, buttons, &PBM::SetCrossmark);
    Wire(hub->OnCorrectButtonPressed, level, &LM::ProceedToNextPuzzle);
    Wire(hub->OnIncorrectButtonPressed, level, &LM::DoIncorrectAnimation);
    Wire(hub->OnLevelReset, progress, &Bar::ResetAllChunks);
    Wire(hub->OnLevelReset, screens, &Screens::ShowGameplay);
    Wire(hub->OnLevelReset, countdown, &Countdown::StopCountdown);
    Wire(hub->OnLevelReset, movement, &CharacterAndCameraMovementManager::OnReset);
    Wire(hub->OnLevelReset, wrong, &WrongAnimationManager::OnReset);
    Wire(hub->OnLevelReset, buttons, &PBM::SetInvisible);
    Wire(hub->OnLevelReset, level, &LM::OnLevelReset);
    Wire(hub->OnLevelEnd, screens, &Screens::ShowEndOfLevel);
    Wire(hub->OnLevelEnd, korvo, &KorvoSingleton::TrackLevelFinish);
    Wire(hub->OnPuzzleReset, screens, &Screens::ShowGameplay);
    Wire(hub->OnPuzzleReset, progress, &Bar::ResetChunk);
    Wire(hub->OnPuzzleReset, buttons, &PBM::ResetButtons);
    Wire(hub->OnPuzzleReset, countdown, &Countdown::StopCountdown);
    Wire(hub->OnLevelPreload, buttons, &PBM::SetInvisible);
    // LoadLevel has two forms. This event passes no argument, so the form without one is wired
    // here, while PlaySpecificLevel calls the one that takes a level number.
    Wire<LM>(hub->OnLevelPreload, level, &LM::LoadLevel);
    Wire(hub->OnLevelLoad, level, &LM::ResetCurrentPuzzle);
    Wire(hub->OnLevelLoad, screens, &Screens::ShowMainMenu);
    Wire(hub->OnPlayLevel, level, &LM::StartLevel);
    Wire(hub->OnPlayLevel, screens, &Screens::GoToGameplay);
    Wire(hub->OnPlayLevel, korvo, &KorvoSingleton::TrackLevelStart);
    Wire(hub->OnLevelPostload, progress, &Bar::SetChunks);
    Wire(hub->OnLevelPostload, movement, &CharacterAndCameraMovementManager::PositionCharacterAndCamera);
    Wire(hub->OnLevelPostload, looks, &QuilloMaterialManager::CheckOverrides);
    Wire(hub->OnNextLevel, progress, &Bar::ResetChunk);
    Wire(hub->OnNextLevel, countdown, &Countdown::StopCountdown);
    Wire(hub->OnNextLevel, korvo, &KorvoSingleton::GoToNextLevel);
    // Wired after SetLevelIDToPlay on the same event, so the chosen id is handed over before the
    // level is loaded and played.
    Wire(hub->OnSelectLevel, this, &GameplayConductor::PlaySpecificLevel);
    Wire(hub->OnMainMenuLoaded, looks, &QuilloMaterialManager::SetDefaults);

    for (size_t i = 0; i < early.size(); ++i) AppendAll(hub->*ESM::Events()[i], early[i]);
    AppendAll(hub->OnSelectLevel, earlySelect);
    // Nothing above is wired to this event, so it simply gets back what was taken from it.
    AppendAll(hub->OnCurrencyChanged, earlyCurrency);
}

void GameplayConductor::Start() {
    if (UIScreensManager* screens = UIScreensManager::Instance()) {
        screens->ShowSettings(false);
        screens->ShowRate(false);
    }
    LoadLevelSequence();
    if (UILevelSelectPopulator* grid = UILevelSelectPopulator::Instance()) grid->PopulateLevelSelection();
    if (AudioManager* audio = AudioManager::Instance()) audio->SetAudioToggles();
}

// Used by Start and ExitLevelInternal, which both end at the main menu. OnLevelPreload has to come
// first because its handlers load the level; the later events reset the puzzle, show the menu, set
// the progress chunks and place the character.
void GameplayConductor::LoadLevelSequence() {
    ESM::Raise(&ESM::OnLevelPreload);
    ESM::Raise(&ESM::OnLevelLoad);
    ESM::Raise(&ESM::OnLevelPostload);
    ESM::Raise(&ESM::OnMainMenuLoaded);
}

void GameplayConductor::PlayLevel() { ESM::Raise(&ESM::OnPlayLevel); }

// Loads the chosen level directly, since the handler of OnLevelPreload takes no number. Neither
// that event nor OnLevelLoad is raised here, so this path does not ask for the main menu on its
// way to gameplay.
void GameplayConductor::PlaySpecificLevel(int _level) {
    if (LevelManager* level = LevelManager::Instance()) level->LoadLevel(_level);
    ESM::Raise(&ESM::OnLevelPostload);
    ESM::Raise(&ESM::OnPlayLevel);
}

void GameplayConductor::AfterInterstitial(void (GameplayConductor::*then)(), const char* what) {
    if (m_TransitionPending) {
        engine::Log::Info(std::string("GameplayConductor: ") + what + " ignored; a transition is under way");
        return;
    }
    // Checked before the flag is set: with nobody to show the ad, no callback would come to clear
    // it.
    KorvoSingleton* korvo = KorvoSingleton::Instance();
    if (!korvo) return;
    // Set before the ad is requested. If the callback ran before ShowInterstitial returned and the
    // flag were set afterwards, it would stay true and block later transitions.
    m_TransitionPending = true;
    engine::Ref<GameplayConductor> self(this);
    korvo->ShowInterstitial([self, then] {
        if (!self) return;
        // Cleared before `then` runs, so a transition requested by one of the handlers it triggers
        // is not ignored.
        self->m_TransitionPending = false;
        (self.Get()->*then)();
    });
}

void GameplayConductor::ResetLevel() {
    AfterInterstitial(&GameplayConductor::ResetLevelInternal, "ResetLevel");
}

// OnLevelPreload is left out, so a restart does not raise the event that loads a level.
// OnLevelLoad asks for the main menu, so OnPlayLevel must come last to switch to gameplay.
void GameplayConductor::ResetLevelInternal() {
    ESM::Raise(&ESM::OnLevelReset);
    ESM::Raise(&ESM::OnLevelLoad);
    ESM::Raise(&ESM::OnLevelPostload);
    ESM::Raise(&ESM::OnPlayLevel);
}

void GameplayConductor::ResetPuzzle() { ESM::Raise(&ESM::OnPuzzleReset); }

// The puzzle restarts only when the callback reports success and the conductor still exists;
// otherwise OnPuzzleReset is not raised.
void GameplayConductor::ResetPuzzleVideo() {
    KorvoSingleton* korvo = KorvoSingleton::Instance();
    if (!korvo) return;
    engine::Ref<GameplayConductor> self(this);
    korvo->ShowVideoReward([self](bool success) {
        if (success && self) self->ResetPuzzle();
    });
}

void GameplayConductor::NextLevel() {
    LevelManager* level = LevelManager::Instance();
    // On the last level the request becomes an exit. ExitLevel asks for its own interstitial, so
    // it replaces the request below instead of running inside it.
    if (level && level->IsLastLevel()) {
        ExitLevel();
        return;
    }
    AfterInterstitial(&GameplayConductor::NextLevelInternal, "NextLevel");
}

// OnNextLevel is raised first so that GoToNextLevel comes before the LoadLevel call of
// OnLevelPreload. ExitLevelInternal starts the same way but ends with OnMainMenuLoaded instead of
// OnPlayLevel.
void GameplayConductor::NextLevelInternal() {
    ESM::Raise(&ESM::OnNextLevel);
    ESM::Raise(&ESM::OnLevelPreload);
    ESM::Raise(&ESM::OnLevelLoad);
    ESM::Raise(&ESM::OnLevelPostload);
    ESM::Raise(&ESM::OnPlayLevel);
}

void GameplayConductor::ExitLevel() { AfterInterstitial(&GameplayConductor::ExitLevelInternal, "ExitLevel"); }

void GameplayConductor::ExitLevelInternal() {
    ESM::Raise(&ESM::OnNextLevel);
    LoadLevelSequence();
}
