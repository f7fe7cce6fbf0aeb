/*
 * Plays the game by pressing UI buttons by path, driven by a single pending step and the game time
 * it is due. Hub handlers and earlier steps set that step through Plan, Update runs it once it is
 * due, and Act clears it first so that the step can plan its successor. A press that starts a
 * level or answers a puzzle usually leaves nothing pending, and the next hub event picks the
 * thread up again. Random choices draw on one seeded state, so adding, dropping or reordering a
 * Roll call changes the rest of a run for the same seed.
 */
#include "app/Autoplay.h"

#include <cstdio>

#include "engine/runtime/Log.h"
#include "engine/runtime/Output.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIInput.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/KorvoSingleton.h"
#include "game/core/LevelManager.h"
#include "game/economy/EconomyManager.h"
#include "game/ui/PuzzleButtonsManager.h"

namespace quillo {

using ESM = EventSubscriptionManager;

namespace {
// Where the bot presses; the gameplay scene's UI names them so.
constexpr const char* kPlay = "UI/MainMenu/Play";
constexpr const char* kOptionA = "UI/Gameplay/Choice/OptionA";
constexpr const char* kOptionB = "UI/Gameplay/Choice/OptionB";
constexpr const char* kPremium = "UI/Gameplay/Choice/Premium";
constexpr const char* kContinueVideo = "UI/Continue/ContinueVideo";
constexpr const char* kContinuePaid = "UI/Continue/ContinuePaid";
constexpr const char* kNext = "UI/EndOfLevel/Next";
constexpr const char* kMultiply = "UI/EndOfLevel/Claim/Multiply";
constexpr const char* kSettings = "UI/MainMenu/SettingsButton";
constexpr const char* kSettingsClose = "UI/Settings/Panel/Close";
constexpr const char* kMusicToggle = "UI/Settings/Panel/MusicToggle";
constexpr const char* kSoundToggle = "UI/Settings/Panel/SoundToggle";
constexpr const char* kLevelSelect = "UI/MainMenu/LevelSelectButton";
constexpr const char* kFirstLevel = "UI/LevelSelect/Scroll/Content/LevelButton1";
constexpr const char* kMenu = "UI/EndOfLevel/Menu";
// This is the popup's root, looked at through Showing and not pressed; the two paths below are its
// buttons.
constexpr const char* kRatePopup = "UI/RateUs";
constexpr const char* kRate = "UI/RateUs/Panel/Rate";
constexpr const char* kRateLater = "UI/RateUs/Panel/Close";

// A missing object or one without a CanvasGroup counts as not showing, so callers need no check of
// their own.
bool Showing(const char* path) {
    engine::GameObject* o = engine::GameObject::Find(path);
    engine::CanvasGroup* group = o ? o->GetComponent<engine::CanvasGroup>() : nullptr;
    return group && group->alpha() > 0 && group->interactable();
}
}  // namespace

// The + 1 gives seed 0 the state 1. From state 0 the shifts and xors in Roll would yield 0 for
// good.
void AutoplayBot::Configure(uint64_t seed, int levelCount, std::optional<double> skill) {
    m_State = seed * 0x9E3779B97F4A7C15ull + 1;
    m_LevelCount = levelCount;
    m_Skill = skill;
}

// Returns the upper 32 bits of the product, a value from 0 to 4294967295, and moves the state on
// by one step per call.
uint32_t AutoplayBot::Roll() {
    // xorshift64*: small, fast and the same everywhere.
    m_State ^= m_State >> 12;
    m_State ^= m_State << 25;
    m_State ^= m_State >> 27;
    return static_cast<uint32_t>((m_State * 0x2545F4914F6CDD1Dull) >> 32);
}

// There is one slot only: a new plan replaces a pending one together with its due time. Delays
// count in game time, so they do not depend on how fast frames are drawn.
void AutoplayBot::Plan(Next what, double thinkSeconds) {
    m_Next = what;
    m_ActAt = engine::Time::time() + thinkSeconds;
}

void AutoplayBot::Update() {
    if (!m_Subscribed) {
        // The hub arrives with the gameplay scene; the bot waits for it.
        if (engine::World::Current()->FindObjectOfType<ESM>(true) == nullptr) return;
        ESM* hub = ESM::Instance();
        hub->OnMainMenuLoaded += {this, &AutoplayBot::OnMainMenu};
        hub->OnPostAnimationCorrectFinished += {this, &AutoplayBot::OnPuzzleOffered};
        hub->OnPuzzleReset += {this, &AutoplayBot::OnPuzzleOffered};
        hub->OnAnimationIncorrectFinished += {this, &AutoplayBot::OnContinueOffer};
        hub->OnLevelEnd += {this, &AutoplayBot::OnLevelEnd};
        // Set once the handlers are in place, so they are added a single time; a second round
        // would make each event call them twice.
        m_Subscribed = true;
        Plan(Next::OpenSettings, 0.5);  // the main menu came up before the bot looked
    }
    if (m_Next != Next::Nothing && engine::Time::time() >= m_ActAt) Act();
}

// Ends the run when the level count has been reached. Otherwise it plans the tour, or Play once
// the tour has begun, after 0.5 to 0.99 s: a roll ending in 37 gives 0.87 s.
void AutoplayBot::OnMainMenu() {
    if (m_FinishedAll) {
        engine::Output::Told();
        std::printf("autoplay: continues by video %d, paid %d\n", m_VideoContinues, m_PaidContinues);
        m_Done = true;
        m_Next = Next::Nothing;
        return;
    }
    Plan(m_Toured ? Next::Play : Next::OpenSettings, 0.5 + (Roll() % 50) / 100.0);
}

// Serves both a new puzzle and a reset one. m_WrongThisPuzzle is left alone here, which is how
// Choose knows that it is answering the same puzzle again.
void AutoplayBot::OnPuzzleOffered() {
    LevelManager* lm = LevelManager::Instance();
    if (!lm || !lm->HasButtonData()) return;  // after the last walk: the level end handles it
    Plan(Next::Choose, 0.4 + (Roll() % 80) / 100.0);
}

void AutoplayBot::OnContinueOffer() { Plan(Next::Continue, 0.6); }

void AutoplayBot::OnLevelEnd() {
    LevelManager* lm = LevelManager::Instance();
    // CurrentLevel counts from 0 and the printed number from 1; 0 is printed when there is no
    // level manager.
    const int number = lm ? lm->CurrentLevel() + 1 : 0;
    ++m_LevelsFinished;
    engine::Output::Told();
    std::printf("autoplay: level %d finished at t=%.3f s after %.3f s: %d puzzles, %d wrong\n", number,
                engine::Time::time(), engine::Time::time() - m_LevelStart, m_PuzzlesThisLevel, m_WrongThisLevel);
    std::fflush(stdout);
    // Counts level ends, not distinct levels. The flag steers AfterLevel to the menu button, and
    // OnMainMenu then finishes the run.
    m_FinishedAll = m_LevelsFinished >= m_LevelCount;
    Plan(Next::Claim, 1.0);
}

// A press that is not delivered is counted and logged, and the result lets the caller plan a retry
// or another step.
bool AutoplayBot::Press(const std::string& path) {
    const engine::PressResult r = engine::UIInput::Press(path);
    if (!r) {
        ++m_PressFailures;
        engine::Log::Warning("autoplay: press of '" + path + "' not delivered: " + r.reason);
    }
    return static_cast<bool>(r);
}

void AutoplayBot::Choose() {
    LevelManager* lm = LevelManager::Instance();
    PuzzleButtonsManager* buttons = PuzzleButtonsManager::Instance();
    // Returning without a plan leaves the bot idle until a hub event plans the next step.
    if (!lm || !buttons || !lm->HasButtonData()) return;
    if (buttons->HasPremiumOption()) {
        if (buttons->HasWatchedVideoReward()) {
            ++m_PuzzlesThisLevel;
            Press(kPremium);
            return;
        }
        // On an even roll the premium button is pressed and Choose runs again 2 s later. If the
        // reward is not reported as watched by then, the roll is made afresh; on an odd roll an
        // ordinary answer follows.
        if (Roll() % 2 == 0) {
            // Watch the video, then come back to choose the unlocked option.
            Press(kPremium);
            Plan(Next::Choose, 2.0);
            return;
        }
    }
    const bool a = lm->CurrentStageIsOptionA();
    const bool b = lm->CurrentStageIsOptionB();
    // With both options right there is no wrong one to press.
    const bool wrongPossible = !(a && b);
    // Until both kinds of continue were used, the first puzzle of a level is answered wrongly.
    const bool tryContinues = (m_VideoContinues == 0 || m_PaidContinues == 0) && m_PuzzlesThisLevel == 0;
    // Dividing by 2 to the 32nd gives a value from 0 to just under 1, so skill 1 never errs and
    // skill 0 errs whenever it can; with 0.8, a draw of 0.85 is a wrong answer. Without a skill, a
    // puzzle gets at most one wrong answer, forced by tryContinues or else on 30 rolls in 100.
    const bool wrong = m_Skill
                           ? wrongPossible && Roll() / 4294967296.0 >= *m_Skill
                           : wrongPossible && m_WrongThisPuzzle == 0 && (tryContinues || Roll() % 100 < 30);
    if (wrong) {
        ++m_Wrong;
        ++m_WrongThisLevel;
        ++m_WrongThisPuzzle;
        Press(a ? kOptionB : kOptionA);
        // m_PuzzlesThisLevel stays as it is, because the puzzle is not solved yet.
        return;
    }
    m_WrongThisPuzzle = 0;
    ++m_PuzzlesThisLevel;
    if (a && b) Press(Roll() % 2 ? kOptionA : kOptionB);
    else if (a) Press(kOptionA);
    else if (b) Press(kOptionB);
    else Press(kPremium);  // only the premium option leads on
}

void AutoplayBot::Act() {
    // The slot is cleared before the switch because the cases call Plan; clearing it afterwards
    // would wipe the step they had just set.
    const Next what = m_Next;
    m_Next = Next::Nothing;
    switch (what) {
        case Next::OpenSettings:
            m_Toured = true;
            // If the settings button cannot be pressed, the rest of the tour is dropped and the
            // bot goes straight to Play.
            Plan(Press(kSettings) ? Next::MuteBoth : Next::Play, 0.6);
            break;
        case Next::MuteBoth:
            Press(kMusicToggle);
            Press(kSoundToggle);
            Plan(Next::UnmuteBoth, 1.5);
            break;
        case Next::UnmuteBoth:
            // The second press of each toggle undoes the first, so the player's sound settings end
            // as they began when all four presses arrive.
            Press(kMusicToggle);
            Press(kSoundToggle);
            Plan(Next::CloseSettings, 0.6);
            break;
        case Next::CloseSettings:
            Press(kSettingsClose);
            Plan(Next::OpenLevelSelect, 0.4);
            break;
        case Next::OpenLevelSelect: Plan(Press(kLevelSelect) ? Next::PickLevel : Next::Play, 0.6); break;
        case Next::PickLevel:
            // The first level is open on every save; the grid starts it without the Play button.
            m_LevelStart = engine::Time::time();
            // Counters are reset before the press, so a hub event raised during it already finds
            // them at zero.
            m_PuzzlesThisLevel = m_WrongThisLevel = m_WrongThisPuzzle = 0;
            if (!Press(kFirstLevel)) Plan(Next::Play, 0.5);
            break;
        case Next::Play:
            m_LevelStart = engine::Time::time();
            m_PuzzlesThisLevel = m_WrongThisLevel = m_WrongThisPuzzle = 0;
            if (!Press(kPlay)) Plan(Next::Play, 1.0);
            break;
        case Next::Choose: Choose(); break;
        case Next::Continue: {
            ++m_Continues;
            EconomyManager* economy = EconomyManager::Instance();
            const bool canPay = economy && economy->CanAfford(EconomyManager::m_CostToContinue);
            // Paid comes first while it is unused and affordable. After that, video goes first
            // until one has succeeded, and from then on a roll decides. With enough coins and a
            // video ready, the first continue is paid and the second is by video.
            const bool preferPaid = canPay && (m_PaidContinues == 0 || (m_VideoContinues > 0 && Roll() % 2 == 0));
            // The free button is shown only when a video was ready as the countdown began.
            if (!preferPaid && engine::UIInput::Press(kContinueVideo)) {
                // The video button was pressed through UIInput directly, so its absence, which is
                // normal, does not count as a press failure.
                ++m_VideoContinues;
            } else if (canPay && Press(kContinuePaid)) {
                ++m_PaidContinues;
            } else {
                engine::Output::Told();
                std::printf("autoplay: no continue possible; waiting for the countdown\n");
            }
            break;
        }
        case Next::Claim: {
            // The rate-us popup over the end screen is answered first, one way or the other.
            if (Showing(kRatePopup)) {
                Press(Roll() % 2 ? kRate : kRateLater);
                // Claim is planned again instead of going on, so the popup is checked once more
                // before the end screen's own buttons are used.
                Plan(Next::Claim, 0.8);
                break;
            }
            // The doubled winnings, when the video offer is on the end screen.
            if (engine::GameObject::Find(kMultiply) && Roll() % 2 == 0) Press(kMultiply);
            Plan(Next::AfterLevel, 2.5);
            break;
        }
        case Next::AfterLevel:
            // The clock and counters start over on each retry too, so waiting for the button does
            // not count towards the next level's time.
            m_LevelStart = engine::Time::time();
            m_PuzzlesThisLevel = m_WrongThisLevel = m_WrongThisPuzzle = 0;
            // Every level done: back to the main menu, where the run ends.
            if (!Press(m_FinishedAll ? kMenu : kNext)) Plan(Next::AfterLevel, 1.0);
            break;
        case Next::Nothing: break;
    }
}

}  // namespace quillo
