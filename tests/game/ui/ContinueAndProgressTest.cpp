// The continue countdown after a wrong answer, and the level's progress bar.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/runtime/Log.h"
#include "game/ui/UIContinueManager.h"
#include "game/ui/UILevelProgressionManager.h"
#include "tests/game/ui/ScreensFixture.h"

using namespace quillo_test;

namespace {

// Plays the continue screen and the progress bar through whole games in simulated time, driving
// the shared world frame by frame and reading labels, images and raised events back. The continue
// tests give a wrong answer, let the countdown run and check which events follow its end, a
// restart, a level pick or a video. Interstitials are counted through an observer on the SDK
// calls, so a transition that asks twice shows up as a second request. The progress tests answer
// puzzles by button and wait for named animation events before reading segment colours, because
// colours change at those events and not at the press.
class ContinueTest : public ScreensFixture {
protected:
    // Counts the interstitials asked of the SDK.
    void CountInterstitials() {
        // Entries that carry a callback key are left out, so the tally is of requests. Both users
        // call this after StartGame, so nothing asked for during start-up is counted.
        app->SetCallObserver([this](const nlohmann::json& call) {
            if (call.value("sdk", "") == "ShowInterstitial" && !call.contains("callback")) ++interstitials;
        });
    }
    engine::Image* Ring() { return Get<engine::Image>("UI/Continue/Ring"); }
    int interstitials = 0;
};

TEST_F(ContinueTest, CountsDownOncePerSecondAndGoesToTheMenuOnceAtZero) {
    // The interstitial stays up three seconds: the seconds at zero must not ask for more.
    StartGame(2, R"({"interstitialDelay": 3})");
    CountInterstitials();
    PlayToFirstPuzzle();
    AnswerWrong();
    EXPECT_TRUE(Shown("UI/Continue"));
    EXPECT_TRUE(Shown("UI/Play")) << "the gameplay screen stays under the continue screen";
    EXPECT_EQ(TextOf("UI/Continue/Count"), "5");

    std::vector<std::pair<std::string, double>> ticks;
    const double begin = world.time();
    // An index into the list of raised events; EventsSince(mark) later returns just what the
    // countdown caused, without the events of starting and playing.
    const size_t mark = raised.size();
    // The menu is due at 8 seconds, so two more seconds are watched to catch a count that fails to
    // stop.
    while (world.time() < begin + 10) {
        // The label has to be read before the step, so that a change is recorded with the time of
        // the very frame that made it.
        const std::string before = TextOf("UI/Continue/Count");
        Step();
        if (TextOf("UI/Continue/Count") != before)
            ticks.emplace_back(TextOf("UI/Continue/Count"), world.time());
    }
    // Under the interstitial the count goes on below zero until the menu stops it.
    ASSERT_EQ(ticks.size(), 8u) << "counting stops once the menu is back";
    // The list holds eight entries to match the ASSERT above, which ends the test before the loop
    // could read past the end.
    const char* expected[] = {"4", "3", "2", "1", "0", "-1", "-2", "-3"};
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].first, expected[i]);
        // Tick 0 (\"4\") falls at 1 second, tick 4 (\"0\") at 5 seconds and tick 7 (\"-3\") at 8
        // seconds, the moment the menu returns.
        EXPECT_DOUBLE_EQ(ticks[i].second - begin, 1.0 + static_cast<double>(i)) << "tick " << i;
    }
    EXPECT_EQ(interstitials, 1);
    EXPECT_EQ(EventsSince(mark), (std::vector<std::string>{"OnLevelReset", "OnLevelLoad", "OnLevelPostload",
                                                           "OnMainMenuLoaded"}));
    // Five seconds of counting plus three of interstitial: the menu waits for the ad to close.
    EXPECT_DOUBLE_EQ(TimesOf("OnMainMenuLoaded").back(), begin + 5 + 3);
    EXPECT_TRUE(Shown("UI/Menu"));
    EXPECT_TRUE(Hidden("UI/Continue"));
    EXPECT_EQ(Level()->CurrentPuzzle(), 0) << "the level is reloaded from its start";
}

// Two transitions near each other: whichever asks first gets its interstitial and its sequence;
// the other is ignored while that interstitial is up.
struct RaceCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    double at;        // seconds after the wrong answer's countdown began
    bool pickLevel;   // a level pick instead of a restart
    bool endsOnMenu;  // the countdown's return to the menu won
};

// WithParamInterface adds just the parameter, since the fixture already derives from the
// GoogleTest base class; TestWithParam would bring in a second one.
class TransitionRaceTest : public ContinueTest, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(TransitionRaceTest, OnlyTheFirstTransitionRuns) {
    const RaceCase& c = GetParam();
    StartGame(2, R"({"interstitialDelay": 3})");
    CountInterstitials();
    PlayToFirstPuzzle();
    AnswerWrong();
    const double begin = world.time();
    while (world.time() < begin + c.at) Step();
    // Taken before the competing request. The winner's interstitial is still up or about to open
    // here, so the whole winning sequence lands after the mark.
    const size_t mark = raised.size();
    if (c.pickLevel)
        EventSubscriptionManager::Raise(&EventSubscriptionManager::OnSelectLevel, 1);
    else
        Conductor()->ResetLevel();
    while (world.time() < begin + 12) Step();

    // With the restart at 4.5 its ad covers 4.5 to 7.5, and the zero at 5 is ignored. With a
    // request at 5.5 the countdown's ad already covers 5 to 8, so the request is dropped. Twelve
    // seconds leave room for a wrongly queued second transition to show.
    EXPECT_EQ(interstitials, 1);
    const std::vector<std::string> events = EventsSince(mark);
    const auto count = [&](const char* e) { return std::count(events.begin(), events.end(), e); };
    EXPECT_EQ(count("OnLevelReset"), 1);
    EXPECT_EQ(count("OnMainMenuLoaded"), c.endsOnMenu ? 1 : 0);
    EXPECT_EQ(count("OnPlayLevel"), c.endsOnMenu ? 0 : 1);
    EXPECT_TRUE(Shown(c.endsOnMenu ? "UI/Menu" : "UI/Play"));
    // Still 0 after the level pick too: the pick of level 1 was dropped, not postponed.
    EXPECT_EQ(Level()->CurrentLevel(), 0);
    EXPECT_FALSE(Conductor()->TransitionPending());
}

INSTANTIATE_TEST_SUITE_P(
    Race, TransitionRaceTest,
    ::testing::Values(RaceCase{"RestartJustBeforeTheCountRunsOut", 4.5, false, false},
                      RaceCase{"RestartJustAfterTheCountRanOut", 5.5, false, true},
                      RaceCase{"LevelPickUnderTheCountdownsInterstitial", 5.5, true, true}),
    [](const ::testing::TestParamInfo<RaceCase>& p) { return std::string(p.param.name); });

TEST_F(ContinueTest, RingFillsAtEachTickAndALongFrameCountsOneSecond) {
    StartGame();
    UIContinueManager* countdown = UIContinueManager::Instance();
    // Started directly, without a wrong answer, so frame 0 of the count is known exactly.
    countdown->BeginCountdown();
    EXPECT_EQ(Ring()->fillAmount(), 0.f) << "empty at the start";
    Step();
    EXPECT_FLOAT_EQ(Ring()->fillAmount(), 1 - kDt) << "nearly full on the next frame";
    // Frame 32 of 64, hence half full; the 32 frames after it complete the second and bring the
    // first tick.
    Step(31);
    EXPECT_FLOAT_EQ(Ring()->fillAmount(), 0.5f);
    Step(32);
    EXPECT_EQ(TextOf("UI/Continue/Count"), "4");
    EXPECT_FLOAT_EQ(Ring()->fillAmount(), 1.f) << "full right after a tick";

    // One frame of 2.5 seconds takes the count from 4 to 3, not to 2: a frame ticks at most once,
    // and the surplus is not carried over.
    world.Step(2.5f);
    EXPECT_EQ(TextOf("UI/Continue/Count"), "3") << "the rest of a long frame is dropped";
    EXPECT_EQ(countdown->RemainingSeconds(), 3);
}

TEST_F(ContinueTest, ContinuingStopsTheCountAndTheNextWrongAnswerRestartsIt) {
    StartGame(2, R"({"rewardedReadiness": "always"})");
    PlayToFirstPuzzle();
    AnswerWrong();
    EXPECT_TRUE(Obj("UI/Continue/Free")->activeSelf()) << "a video is ready: the free continue shows";
    // 100 frames are a little over one and a half seconds, so the count is under way when the
    // video continue is asked for.
    Step(100);
    Conductor()->ResetPuzzleVideo();
    ASSERT_TRUE(RunUntil("OnPuzzleReset"));
    EXPECT_FALSE(UIContinueManager::Instance()->DoingCountdown());
    EXPECT_TRUE(Hidden("UI/Continue"));
    EXPECT_TRUE(Shown("UI/Play"));
    // Read after the reset, so the check does not depend on which second the count stopped at. The
    // 200 frames that follow exceed three seconds and would show several ticks if it still ran.
    const std::string frozen = TextOf("UI/Continue/Count");
    Step(200);
    EXPECT_EQ(TextOf("UI/Continue/Count"), frozen);
    AnswerWrong();
    EXPECT_EQ(TextOf("UI/Continue/Count"), "5");
}

TEST_F(ContinueTest, WithoutAReadyVideoTheFreeContinueStaysHidden) {
    StartGame(2, R"({"rewardedReadiness": "never"})");
    PlayToFirstPuzzle();
    AnswerWrong();
    EXPECT_EQ(engine::GameObject::Find("UI/Continue/Free"), nullptr);
    // Makes a video ready while the countdown is already running; one second later the button must
    // still be hidden.
    app->SetRewardedReadiness(sdk::RewardedReadiness{sdk::RewardedReadiness::Mode::Always});
    Step(64);
    EXPECT_EQ(engine::GameObject::Find("UI/Continue/Free"), nullptr) << "decided when the countdown began";
}

class ProgressTest : public ScreensFixture {
protected:
    engine::Color ColorOf(int i) { return Get<engine::Image>("UI/Play/Chunk" + std::to_string(i))->color(); }
    bool Active(int i) {
        // Find returns null for an inactive object, so a non-null result means the segment is
        // shown.
        engine::GameObject* c = engine::GameObject::Find("UI/Play/Chunk" + std::to_string(i));
        return c != nullptr;
    }
    const engine::Color white{1, 1, 1, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 1};
};

TEST_F(ProgressTest, SegmentsFollowRightWrongRetryAndReset) {
    // Three puzzles against a bar of eight segments: 0 to 2 are shown and 3 to 7 stay hidden.
    WriteLevel("L1", {"A", "A", "A"});
    StartGame();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Active(i), i < 3) << "segment " << i;

    PlayToFirstPuzzle();
    EXPECT_EQ(ColorOf(0), white) << "the opening walk stays off the bar";
    Buttons()->OptionA();
    EXPECT_EQ(ColorOf(0), white) << "not yet at the press";
    ASSERT_TRUE(RunUntil("OnAnimationCorrectDelayEnd"));
    EXPECT_EQ(ColorOf(0), green);
    ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));

    Buttons()->OptionB();
    ASSERT_TRUE(RunUntil("OnAnimationIncorrectDelayEnd"));
    EXPECT_EQ(ColorOf(1), red);
    ASSERT_TRUE(RunUntil("OnAnimationIncorrectFinished"));
    // The segment is checked with no step in between, so the retry has to clear it within this
    // call.
    Conductor()->ResetPuzzle();
    EXPECT_EQ(ColorOf(1), white) << "the retried segment is cleared";

    // A level reset whitens every segment, the hidden ones too.
    engine::Image* hidden =
        Obj("UI/Play")->transform().GetChild(5)->gameObject().GetComponent<engine::Image>();
    // Find cannot reach an inactive segment, so it was fetched by child index; putting another
    // child ahead of the segments would shift that index. Painted red first, because a segment
    // that was white already would prove nothing.
    hidden->SetColor(red);
    Conductor()->ResetLevel();
    ASSERT_TRUE(RunUntil("OnLevelReset"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ColorOf(i), white);
    EXPECT_EQ(hidden->color(), white);
}

TEST_F(ProgressTest, ASegmentOutsideTheListsIsSkippedWithAWarning) {
    WriteLevel("L1", std::vector<std::string>(9, "A"));  // one more puzzle than the bar has segments
    engine::LogCapture log;
    StartGame();
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "only 8 segments"));
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Active(i));
    // A second capture, opened after the start, keeps the start-up warning out of the zero count
    // checked below.
    engine::LogCapture later;
    PlayToFirstPuzzle();
    for (int p = 0; p < 8; ++p) {
        Buttons()->OptionA();
        ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    }
    EXPECT_EQ(later.Count(engine::LogLevel::Warning), 0);
    Buttons()->OptionA();  // puzzle 9 has no segment
    ASSERT_TRUE(RunUntil("OnAnimationCorrectDelayEnd"));
    // Segments count from 0, so the ninth puzzle asks for index 8. The eight real segments must
    // keep their green.
    EXPECT_TRUE(later.Has(engine::LogLevel::Warning, "segment 8 is outside"));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ColorOf(i), green);
}

}  // namespace
