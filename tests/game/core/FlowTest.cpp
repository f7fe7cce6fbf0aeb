// A level played through the real flow: outcome timings, event orders of the conductor's
// sequences, premium choices, resets, and what reaches the SDK.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/anim/StageClipSetter.h"
#include "game/core/GameplayConductor.h"
#include "game/core/KorvoSingleton.h"
#include "game/core/LevelAux.h"
#include "game/core/LevelManager.h"
#include "game/ui/PuzzleButtonsManager.h"
#include "sdk/GameApplication.h"
#include "tests/game/GameFixture.h"

using namespace quillo_test;
using ESM = EventSubscriptionManager;

namespace {

class FlowTest : public GameFixture {
protected:
    GameplayConductor* Conductor() { return world.FindObjectOfType<GameplayConductor>(); }
    LevelManager* Level() { return LevelManager::Instance(); }
    PuzzleButtonsManager* Buttons() { return PuzzleButtonsManager::Instance(); }

    // Plays the opening walk to the first puzzle; returns the time play started.
    double PlayToFirstPuzzle() {
        // Read before PlayLevel, because the opening walk raises OnAnimationCorrectStart inside
        // that call, at this very time.
        const double start = world.time();
        Conductor()->PlayLevel();
        // An ASSERT needs a function that returns void, so a failure here is recorded but the
        // calling test goes on.
        EXPECT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
        return start;
    }
};

TEST_F(FlowTest, MainMenuSequenceRunsOnTheFirstFrameAndLoadsTheSdkLevel) {
    StartGame();
    // StartGame has already run the first frame, so the whole menu sequence is in the log without
    // a Step here.
    EXPECT_EQ(EventsSince(0), (std::vector<std::string>{"OnLevelPreload", "OnLevelLoad", "OnLevelPostload",
                                                        "OnMainMenuLoaded"}));
    ASSERT_NE(Level()->CurrentLevelInstance(), nullptr);
    EXPECT_EQ(Level()->CurrentLevelInstance()->name(), "L1");
    // Stage 0 is the opening walk, which isn't counted among the level's two puzzles.
    EXPECT_EQ(Level()->CurrentPuzzle(), 0);
    EXPECT_EQ(Level()->PuzzlesOnLevel(), 2);
}

TEST_F(FlowTest, RightChoiceTimingsFollowDelayAndDuration) {
    StartGame();
    const double t0 = PlayToFirstPuzzle();  // the opening walk: delay 0.5, duration 2
    // Exactly one start is required before the `[0]` lookups, so they can't pick up the event of
    // another walk.
    ASSERT_EQ(TimesOf("OnAnimationCorrectStart").size(), 1u);
    EXPECT_DOUBLE_EQ(TimesOf("OnAnimationCorrectStart")[0], t0);
    // A frame is 1/64 s, which a double holds exactly, so the times can be compared without a
    // tolerance. The delay takes 32 frames. The walk then moves 1/128 per frame, and as its first
    // move falls in the frame that ends the delay, it finishes 127 frames later, at t0 + 2.484375
    // and not t0 + 2.5.
    EXPECT_DOUBLE_EQ(TimesOf("OnAnimationCorrectDelayEnd")[0], t0 + 0.5);
    // 128 advances of dt/2 reach progress 1; the first happens in the delay-end frame.
    EXPECT_DOUBLE_EQ(TimesOf("OnAnimationCorrectFinished")[0], t0 + 0.5 + 127.0 / 64.0);
    EXPECT_EQ(Level()->CurrentPuzzle(), 1);
    // The character stands on pivot 1 (x = 4).
    EXPECT_NEAR(engine::GameObject::Find("Quillo")->transform().position().x, 4.f, 1e-4f);
}

TEST_F(FlowTest, WrongChoiceRaisesItsThreeEventsAtZeroOneAndTwoAndAHalfSeconds) {
    StartGame();
    PlayToFirstPuzzle();
    // Taken anew at the press, since the opening walk has already used up some time.
    const double t0 = world.time();
    Buttons()->OptionB();  // puzzle 1 wants A
    ASSERT_TRUE(RunUntil("OnAnimationIncorrectFinished"));
    EXPECT_DOUBLE_EQ(TimesOf("OnAnimationIncorrectStart").back(), t0);
    EXPECT_DOUBLE_EQ(TimesOf("OnAnimationIncorrectDelayEnd").back(), t0 + 1.0);
    // The one-second delay is followed by 1.5 s of animation. Unlike the walk, this one ends on
    // the full 2.5 s, with no frame saved.
    EXPECT_DOUBLE_EQ(TimesOf("OnAnimationIncorrectFinished").back(), t0 + 2.5);
    EXPECT_EQ(Level()->CurrentPuzzle(), 1) << "a wrong answer keeps the stage";

    // A mark is a position in the event log; EventsSince(mark) gives just what was raised after
    // it.
    const size_t mark = raised.size();
    Buttons()->OptionA();  // the panel is locked after a choice
    EXPECT_TRUE(EventsSince(mark).empty());
    // The reset is what unlocks the panel: the same OptionA press that did nothing above is taken
    // after it.
    Conductor()->ResetPuzzle();
    EXPECT_EQ(EventsSince(mark), (std::vector<std::string>{"OnPuzzleReset"}));
    Buttons()->OptionA();
    EXPECT_EQ(EventsSince(mark).back(), "OnAnimationCorrectStart");
}

TEST_F(FlowTest, LevelEndIsRaisedInsideTheFirstHandlerOfTheLastFinishedEvent) {
    // A handler subscribed on the first frame runs after the conductor's handler.
    struct LateListener : engine::Behaviour {
        // Set right after AddComponent and first used in Finished, so it is filled in long before
        // the event comes.
        std::vector<Raised>* log = nullptr;
        void Start() override {
            ESM::Instance()->OnAnimationCorrectFinished += {this, &LateListener::Finished};
        }
        // Writes into the same list as the raised events, which puts the moment this handler runs
        // in order with them.
        void Finished() { log->push_back({"late-finished", engine::Time::time()}); }
    };
    StartGame();
    engine::GameObject::Create("late")->AddComponent<LateListener>()->log = &raised;
    PlayToFirstPuzzle();
    Buttons()->OptionA();
    ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    Buttons()->OptionB();
    ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    const std::vector<std::string> log = EventsSince(0);
    // base() of a reverse iterator points one past the element found, so the `- 1` lands on the
    // last OnAnimationCorrectFinished itself. The comparison then covers that event and all that
    // followed, which shows two events raised from inside its first handler before the late one
    // ran.
    const auto last = std::find(log.rbegin(), log.rend(), "OnAnimationCorrectFinished").base() - 1;
    EXPECT_EQ(std::vector<std::string>(last, log.end()),
              (std::vector<std::string>{"OnAnimationCorrectFinished", "OnLevelEnd",
                                        "OnPostAnimationCorrectFinished", "late-finished"}));
    // The index starts at 0 and goes up by one with each finished walk: 1 after the opening, 2
    // after the first puzzle, 3 after the second. With two puzzles on the level, 3 is past the
    // end.
    EXPECT_EQ(Level()->CurrentPuzzle(), 3);
    Step();
    EXPECT_EQ(Level()->CurrentLevelInstance(), nullptr) << "the finished level is destroyed";
}

TEST_F(FlowTest, PremiumChoiceRaisesExactlyTwoEventsWithTheFlagAlreadySet) {
    // The level index counts from 0, so `currentLevel` 1 is the second level, "L2".
    StartGame(2, R"({"currentLevel": 1, "rewardedDelay": 0.25})");
    ASSERT_EQ(Level()->CurrentLevelInstance()->name(), "L2");
    PlayToFirstPuzzle();
    ASSERT_TRUE(Buttons()->HasPremiumOption());
    Buttons()->OptionPremium();  // locked: plays the video
    EXPECT_FALSE(Buttons()->HasWatchedVideoReward());
    // 32 frames are 0.5 s, twice the rewarded delay of 0.25 s, so the video has ended and its
    // reward has arrived.
    Step(32);
    ASSERT_TRUE(Buttons()->HasWatchedVideoReward());

    std::vector<std::pair<std::string, bool>> seen;
    // The flag is read while the event is being raised, not afterwards, because what matters is
    // the value the event's own handlers would see.
    ESM::SetRaiseObserver([&](const char* e, std::optional<int32_t>) {
        seen.emplace_back(e, ESM::Instance()->IsPremiumOption());
    });
    Buttons()->OptionPremium();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<std::string, bool>{"OnPremiumButtonPressed", true}));
    EXPECT_EQ(seen[1], (std::pair<std::string, bool>{"OnCorrectButtonPressed", true}));
    EXPECT_EQ(seen[2].first, "OnAnimationCorrectStart") << "the level manager answers the correct press";
}

TEST_F(FlowTest, LevelResetDuringAWalkRaisesNoFinishedEvent) {
    // Even with a delay of 0 the interstitial doesn't close inside the call that shows it, which
    // is why a Step has to follow ResetLevel.
    StartGame(2, R"({"interstitialDelay": 0})");
    Conductor()->PlayLevel();
    // 40 frames are 0.625 s: past the opening walk's 0.5 s delay and well before its end, so the
    // reset cuts a character off in motion.
    Step(40);  // inside the opening walk
    const size_t mark = raised.size();
    Conductor()->ResetLevel();
    Step();  // the interstitial closes at the next tick
    // A reset loads the same level again and plays at once, without OnLevelPreload. The list has
    // no finished event, so the walk that was cut off is dropped and not completed early.
    EXPECT_EQ(EventsSince(mark), (std::vector<std::string>{"OnLevelReset", "OnLevelLoad", "OnLevelPostload",
                                                           "OnPlayLevel", "OnAnimationCorrectStart"}));
    ASSERT_TRUE(RunUntil("OnAnimationCorrectFinished"));
    EXPECT_EQ(TimesOf("OnAnimationCorrectFinished").size(), 1u) << "only the new walk finishes";
    // Two starts against one finish: the first start belongs to the dropped walk.
    EXPECT_EQ(TimesOf("OnAnimationCorrectStart").size(), 2u);
}

TEST_F(FlowTest, NextLevelAndExitSequencesAndTheLastLevelExitsInstead) {
    StartGame(2, R"({"interstitialDelay": 0})");
    size_t mark = raised.size();
    // Both presses come before the Step that closes the ad. If each of them queued its own move,
    // the index below would be 2 or the flow would already be back in the menu.
    Conductor()->NextLevel();
    Conductor()->NextLevel();  // a double press waits for the same interstitial
    Step();
    EXPECT_EQ(EventsSince(mark),
              (std::vector<std::string>{"OnNextLevel", "OnLevelPreload", "OnLevelLoad", "OnLevelPostload",
                                        "OnPlayLevel", "OnAnimationCorrectStart"}));
    EXPECT_EQ(app->GetLevelIndex(), 1) << "advanced once";
    EXPECT_EQ(Level()->CurrentLevel(), 1);
    // With two levels, index 1 is the last one, which sets up the second half of the test.
    EXPECT_TRUE(Level()->IsLastLevel());

    mark = raised.size();
    Conductor()->NextLevel();  // on the last level: leaves to the main menu
    Step();
    // OnNextLevel is still raised on the last level, but the sequence ends with OnMainMenuLoaded
    // in place of OnPlayLevel, so no walk starts.
    EXPECT_EQ(EventsSince(mark), (std::vector<std::string>{"OnNextLevel", "OnLevelPreload", "OnLevelLoad",
                                                           "OnLevelPostload", "OnMainMenuLoaded"}));
    EXPECT_EQ(Level()->CurrentLevel(), 0) << "after the last level the SDK goes back to the first";
}

TEST_F(FlowTest, PickingALevelLoadsItWithoutPreloadOrLoad) {
    StartGame(2);
    const size_t mark = raised.size();
    EventSubscriptionManager::Raise(&ESM::OnSelectLevel, 1);
    // Compared without a Step in between: picking a level shows no interstitial, and the whole
    // sequence runs inside the Raise call.
    EXPECT_EQ(EventsSince(mark), (std::vector<std::string>{"OnSelectLevel", "OnLevelPostload", "OnPlayLevel",
                                                           "OnAnimationCorrectStart"}));
    // The SDK and the level manager keep their own index, and both must have moved to the picked
    // level.
    EXPECT_EQ(app->GetLevelToPlay(), 1);
    EXPECT_EQ(Level()->CurrentLevel(), 1);
    Step();
    EXPECT_EQ(Level()->CurrentLevelInstance()->name(), "L2");
}

TEST_F(FlowTest, BrokenContentIsLoggedAndTheFlowGoesOn) {
    // Level 2's template is missing and level 1's first walk has a zero duration.
    WriteLevel("L1", {"A"}, 0.25f, 0.f);
    // Done before StartGame, while the level list still has its second entry. Picking that level
    // later therefore gets as far as loading the template and fails there.
    std::filesystem::remove(root / "Levels/L2.json");
    // Created before StartGame so that messages logged while the level loads are caught as well.
    engine::LogCapture log;
    StartGame(2);
    Conductor()->PlayLevel();
    ASSERT_TRUE(RunUntil("OnAnimationCorrectFinished", 1.0)) << "a zero-length walk is instant";
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "not positive"));
    Buttons()->OptionB();  // puzzle 1 wants A
    ASSERT_TRUE(RunUntil("OnAnimationIncorrectFinished"));

    EventSubscriptionManager::Raise(&ESM::OnSelectLevel, 1);
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "Levels/L2"));
    // After a failed load no old level is left standing in for the missing one, and there is no
    // button data, so a press has to be ignored.
    EXPECT_EQ(Level()->CurrentLevelInstance(), nullptr);
    EXPECT_FALSE(Level()->HasButtonData());
    const size_t mark = raised.size();
    Buttons()->OptionA();  // no choice offered: nothing happens
    EXPECT_TRUE(EventsSince(mark).empty());
    // A few more frames with no level instance, to show that the per-frame code copes with a null
    // one.
    Step(10);
}

TEST_F(FlowTest, TrackingEventNamesCarryTheSdkLevelIndex) {
    StartGame(2, R"({"interstitialDelay": 0})");
    std::vector<std::string> events;
    // Set after StartGame, so calls made while starting up aren't in the list.
    app->SetCallObserver([&](const nlohmann::json& call) {
        if (call.value("sdk", "") == "TrackingManager.SendEvent")
            events.push_back(call["args"][0].get<std::string>());
    });
    PlayToFirstPuzzle();
    Buttons()->OptionA();
    ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    Buttons()->OptionB();
    ASSERT_TRUE(RunUntil("OnLevelEnd"));
    // The names carry the index from 0, so the first level is tracked as 0. The attempt is sent
    // when play starts and the completion at the level's end, which fixes their order.
    EXPECT_EQ(events, (std::vector<std::string>{"level_attempts_0", "completed_level_0"}));
    EXPECT_TRUE(app->PlayedLevel(0));
}

TEST_F(FlowTest, ALevelPastTheBundledOnesKeepsItsIndexAndPlaysLevelZerosTemplate) {
    // The SDK is on "Level_3" with two bundled levels.
    withScreens = true;
    // Both colours differ from the defaults on purpose: a blue-grey sky and a pure blue light. The
    // checks after StartGame can then tell that the defaults were really applied and weren't just
    // there already.
    Write("Props/Sky.json", R"({"type": "Template", "root": {"name": "Sky", "components": [
        {"type": "Camera", "m_BackgroundColor": [0.2, 0.4, 0.6, 1]},
        {"type": "ColorBackgroundManager", "m_MainCamera": "#sky:Camera", "m_MainLight": "#sun:Light"}],
        "id": "sky", "children": [{"name": "Sun", "id": "sun", "components": [{"type": "Light", "m_Color": [0, 0, 1, 1]}]}]}})");
    engine::GameObject* sky = Spawn("Props/Sky");
    engine::LogCapture log;
    StartGame(2, R"({"levels": 3, "currentLevel": 2, "interstitialDelay": 0})");
    std::vector<std::pair<std::string, std::string>> tracked;
    app->SetCallObserver([&](const nlohmann::json& call) {
        if (call.value("sdk", "") == "TrackingManager.SendEvent")
            tracked.emplace_back(call["args"][0].get<std::string>(), call["args"][1].get<std::string>());
    });
    // A level index past the bundled list is an expected state, so it mustn't log a warning.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    EXPECT_EQ(Level()->CurrentLevel(), 2);
    ASSERT_NE(Level()->CurrentLevelInstance(), nullptr);
    EXPECT_EQ(Level()->CurrentLevelInstance()->name(), "L1") << "level 0's template";
    EXPECT_EQ(sky->GetComponent<engine::Camera>()->backgroundColor(), (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(engine::GameObject::Find("Sky/Sun")->GetComponent<engine::Light>()->GetColor(),
              LevelNameAndTuningAux::m_DefaultColor());
    // The spelling is that of the game's own default text and has to match it letter for letter.
    EXPECT_EQ(LevelNameAndTuningAux::Instance()->GetEndCard(Level()->CurrentLevel()), "You're waseome!!!");

    PlayToFirstPuzzle();
    // The label counts from 1: index 2 is shown as "Level 3", although the template in play is
    // that of level 0.
    EXPECT_EQ(engine::GameObject::Find("UI/Play/Label")->GetComponent<engine::Text>()->text(), "Level 3");
    Buttons()->OptionA();
    ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    Buttons()->OptionB();
    ASSERT_TRUE(RunUntil("OnLevelEnd"));
    // Tracking follows the SDK's index and level name, not the template that stands in for the
    // level.
    EXPECT_EQ(tracked, (std::vector<std::pair<std::string, std::string>>{{"level_attempts_2", "Level_3"},
                                                                         {"completed_level_2", "Level_3"}}));
}

TEST_F(FlowTest, TheConductorsHandlersRunFirstWhereverItSitsInTheScene) {
    // The hero's clip setter is created before "Managers" and subscribes when enabled.
    playerComponents = R"({"type": "Animator"}, {"type": "n_StageClipSetter"})";
    StartGame();
    auto* clips = engine::GameObject::Find("Quillo")->GetComponent<n_StageClipSetter>();
    ESM* hub = ESM::Instance();
    // The level manager's handler is the conductor's last wiring on each of these.
    for (const AUX::VoidDelegate* field :
         {&hub->OnLevelLoad, &hub->OnLevelReset, &hub->OnAnimationCorrectFinished}) {
        // -1 means not found. The first check below proves that the level manager is subscribed;
        // the second then needs an index above that, so it also fails if the clip setter is
        // missing.
        int level = -1, setter = -1;
        for (uint32_t i = 0; i < field->Count(); ++i) {
            if ((*field)[i].Target() == static_cast<void*>(Level())) level = static_cast<int>(i);
            if ((*field)[i].Target() == static_cast<void*>(clips)) setter = static_cast<int>(i);
        }
        EXPECT_GE(level, 0);
        EXPECT_GT(setter, level);
    }
    // So a level load resets the stage index before the clips of "the current stage" are applied.
    EXPECT_EQ(hub->OnLevelLoad[0].Target(), static_cast<void*>(Level()));
}

// The answer is one more than the number of levels played in these cases, capped by the number of
// levels: none played gives 1, levels 0 and 1 give 3, all four give 4 and not 5, and an empty
// level list gives 0.
TEST_F(FlowTest, MaxLevelForNoneSomeAndAllPlayed) {
    struct Case {
        const char* sdk;
        int expected;
    };
    for (const Case& c :
         {Case{R"({"levels": 4})", 1}, Case{R"({"levels": 4, "playedLevels": [0, 1]})", 3},
          Case{R"({"levels": 4, "playedLevels": [0, 1, 2, 3]})", 4}, Case{R"({"levels": []})", 0}}) {
        std::string error;
        auto config = sdk::Config::FromJson(nlohmann::json::parse(c.sdk), &error);
        ASSERT_TRUE(config) << error;
        // Built anew in each pass and destroyed at its end, so no played levels carry over to the
        // next case.
        sdk::GameApplication local(*config, nullptr);
        KorvoSingleton korvoProbe;  // its operations read the SDK, not the scene
        EXPECT_EQ(korvoProbe.GetMaxLevel(), c.expected) << c.sdk;
    }
    // The answer is kept between asks, and a saved level moves it on.
    std::string error;
    auto config = sdk::Config::FromJson(nlohmann::json::parse(R"({"levels": 4, "playedLevels": [0]})"), &error);
    ASSERT_TRUE(config) << error;
    sdk::GameApplication local(*config, nullptr);
    KorvoSingleton korvoProbe;
    EXPECT_EQ(korvoProbe.GetMaxLevel(), 2);
    // Choosing a level to play doesn't count as playing it, so the answer stays at 2. Only
    // SaveLevel below marks index 1 as played and moves it to 3.
    ASSERT_TRUE(local.SetLevelToPlay(1));
    EXPECT_EQ(korvoProbe.GetMaxLevel(), 2);
    local.SaveLevel();
    EXPECT_EQ(korvoProbe.GetMaxLevel(), 3);
}

// The digits after "Level_" less one give the index, so "Level_12" is 11, and text after the
// digits is ignored, as in "Level_3_x". -1 stands for no valid number: no digits, a zero, a sign
// or a letter before the digits, or a number too large.
TEST(LevelNameTest, LevelIndexParsingIsChecked) {
    struct Case {
        const char* name;
        int expected;
    };
    // A number past the bundled levels is a level of its own (the lookups give the defaults).
    for (const Case& c : {Case{"Level_1", 0}, Case{"Level_12", 11}, Case{"Level_3_x", 2},
                          Case{"Level_21", 20}, Case{"Level_", -1}, Case{"Level", -1}, Case{"Level_0", -1},
                          Case{"Level_99999999999999", -1}, Case{"Level_x2", -1}, Case{"Level_-3", -1}}) {
        EXPECT_EQ(KorvoSingleton::ParseLevelIndex(c.name), c.expected) << c.name;
    }
}

}  // namespace
