// Screen switches through the flow, the rate-us popup, the cameras and the level grid.
#include <gtest/gtest.h>

#include "engine/anim/PlayableDirector.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Log.h"
#include "engine/ui/RectTransform.h"
#include "game/core/LevelCameraTrackManager.h"
#include "game/ui/LevelSelect.h"
#include "game/ui/UIScreensManager.h"
#include "tests/game/ui/ScreensFixture.h"

using namespace quillo_test;
using ESM = EventSubscriptionManager;

namespace {

// Plays a staged game from the outside and checks what the player would see: which screens are
// shown, which cameras are on, what the level grid holds and what the store keeps. A test writes
// its level files if it needs them, calls StartGame, then moves the game on with the conductor,
// the buttons or a raised event. Changes that take time are waited for with RunUntil and the name
// of an event, and later checks rely on that event having come. The camera track test needs no
// level; it builds its own stage object and calls the switcher directly.
class ScreensTest : public ScreensFixture {
protected:
    // The named object must exist and carry a Camera, because the result is dereferenced directly.
    bool CamOn(const std::string& name) { return Get<engine::Camera>(name)->enabled(); }
};

// One full round in a single test, since each stage starts from the screens and cameras the one
// before left behind: menu, level list, play, a wrong answer, the finish screen, the menu again
// and a new play.
TEST_F(ScreensTest, ScreensAndCamerasFollowLoadPlayEndAndExit) {
    StartGame();
    EXPECT_TRUE(Shown("UI/Menu"));
    // The name is streamed into the failure text, as the line number is the same for all six
    // screens.
    for (const char* s : {"UI/Levels", "UI/Play", "UI/Continue", "UI/Finish", "UI/Settings", "UI/RateUs"})
        EXPECT_TRUE(Hidden(s)) << s;
    EXPECT_TRUE(CamOn("HomeCam"));
    EXPECT_FALSE(CamOn("GameCam"));

    UIScreensManager::Instance()->ShowLevelSelection();
    EXPECT_TRUE(Hidden("UI/Menu"));
    EXPECT_TRUE(Shown("UI/Levels"));
    PlayToFirstPuzzle();
    EXPECT_TRUE(Hidden("UI/Levels"));
    EXPECT_TRUE(Shown("UI/Play"));
    EXPECT_FALSE(CamOn("HomeCam"));
    EXPECT_FALSE(CamOn("WinCam"));
    EXPECT_TRUE(CamOn("GameCam"));

    Buttons()->OptionA();
    // The wait has to come before the next answer, which is meant for the second puzzle. ASSERT
    // ends the test here if the event never comes, because the later checks would then mean
    // nothing.
    ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    AnswerWrongWith(&PuzzleButtonsManager::OptionA);  // the second puzzle wants B
    ASSERT_TRUE(Shown("UI/Continue"));
    // Continue lies over the play screen and does not replace it, so both are shown at once.
    EXPECT_TRUE(Shown("UI/Play"));
    // The wrong answer is cleared first; then B solves the second puzzle and the level ends.
    Conductor()->ResetPuzzle();
    Buttons()->OptionB();
    ASSERT_TRUE(RunUntil("OnLevelEnd"));
    EXPECT_TRUE(Hidden("UI/Play"));
    EXPECT_TRUE(Shown("UI/Finish"));
    EXPECT_TRUE(CamOn("WinCam"));
    EXPECT_FALSE(CamOn("GameCam"));
    EXPECT_FALSE(CamOn("HomeCam"));

    Conductor()->ExitLevel();
    ASSERT_TRUE(RunUntil("OnMainMenuLoaded"));
    EXPECT_TRUE(Shown("UI/Menu"));
    EXPECT_TRUE(Hidden("UI/Finish"));
    EXPECT_TRUE(CamOn("HomeCam"));
    EXPECT_TRUE(CamOn("WinCam")) << "the victory camera stays on until the next play";
    // No frame is run between this call and the check, so the victory camera must go off inside
    // PlayLevel.
    Conductor()->PlayLevel();
    EXPECT_FALSE(CamOn("WinCam"));
}

class RateUsTest : public ScreensFixture {
protected:
    // Four one-puzzle levels; the SDK starts at `level`.
    void Start(int level) {
        // The level files are written first so that they exist when the game starts.
        WriteLevelsOfA(4);
        // The index counts from 0: Start(3) passes {"currentLevel": 3}, which is the fourth level.
        StartGame(4, R"({"currentLevel": )" + std::to_string(level) + "}");
    }
    void FinishCurrent() {
        PlayToFirstPuzzle();
        FinishLevelWithA();
    }
    // Back to the menu, then the level picked in the grid.
    void FinishFromTheGrid(int level) {
        // The level is picked by raising the event itself, not by pressing a grid button, so the
        // button's lock plays no part. A failed ASSERT_TRUE in here only leaves this helper; the
        // calling test goes on to its own checks.
        Conductor()->ExitLevel();
        ASSERT_TRUE(RunUntil("OnMainMenuLoaded"));
        ESM::Raise(&ESM::OnSelectLevel, level);
        ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
        FinishLevelWithA();
    }
};

// Finishes level index 3 three times. The popup comes the first time, comes again after "later"
// and stays away after the player agreed to rate.
TEST_F(RateUsTest, ShowsAtTheEndOfTheFourthLevelUntilThePlayerRates) {
    Start(3);
    FinishCurrent();
    EXPECT_TRUE(Shown("UI/RateUs"));
    UIScreensManager::Instance()->ShowRate(false);  // later
    EXPECT_TRUE(Hidden("UI/RateUs"));
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(store->GetInt("RateUs", -1), 0);

    // The same level again from the grid: the popup comes back.
    FinishFromTheGrid(3);
    EXPECT_TRUE(Shown("UI/RateUs"));
    UIScreensManager::Instance()->WillRate();
    EXPECT_TRUE(Hidden("UI/RateUs"));
    EXPECT_EQ(store->GetInt("RateUs"), 1);

    FinishFromTheGrid(3);
    // Shows that the level really ended, so the hidden popup below is not just a level still
    // running.
    EXPECT_TRUE(Shown("UI/Finish"));
    EXPECT_TRUE(Hidden("UI/RateUs"));
    UIScreensManager::Instance()->ShowRate(true);
    EXPECT_TRUE(Hidden("UI/RateUs")) << "showing is refused once the player chose to rate";
}

TEST_F(RateUsTest, ARatingFromAnEarlierRunKeepsThePopupAway) {
    store->SetInt("RateUs", 1);  // what the store holds after a restart
    Start(3);
    FinishCurrent();
    EXPECT_TRUE(Hidden("UI/RateUs"));
    EXPECT_EQ(store->GetInt("RateUs"), 1);
}

// Index 2 is the third level, right before the one that brings the popup up.
TEST_F(RateUsTest, OtherLevelsNeverShowIt) {
    Start(2);
    FinishCurrent();
    EXPECT_TRUE(Shown("UI/Finish"));
    EXPECT_TRUE(Hidden("UI/RateUs"));
}

struct GridCase {
    int levels;
    // Expected sizeDelta.y of the grid, which grows by 180 per started row of five: 12 levels make
    // 3 rows and 540, 10 make 2 rows and 360, none gives 0.
    float height;
};

// GoogleTest finds this overload by argument type and uses it to print the parameter; without it
// the struct would appear as raw bytes.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.levels << " levels"; }

class GridTest : public ScreensFixture, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridTest, OneButtonPerLevelInRowsOfFive) {
    const GridCase c = GetParam();
    WriteLevelsOfA(c.levels);
    StartGame(c.levels);
    Step();
    engine::GameObject* grid = engine::GameObject::Find("UI/Levels/Grid");
    ASSERT_NE(grid, nullptr);
    // ASSERT, because the loop below fetches children by index and needs that many to exist. With
    // 0 levels the loop does not run and only the count and the height are checked.
    ASSERT_EQ(grid->transform().childCount(), c.levels);
    for (int i = 0; i < c.levels; ++i) {
        engine::GameObject& b = grid->transform().GetChild(i)->gameObject();
        // The index to load counts from 0 and the label from 1, so the first button loads 0 and
        // reads "1".
        EXPECT_EQ(b.GetComponent<ButtonLevelLoad>()->LevelToLoad(), i);
        EXPECT_EQ(b.GetComponentInChildren<engine::Text>()->text(), std::to_string(i + 1));
        EXPECT_EQ(b.transform().localScale(), (engine::Vector3{1, 1, 1}));
    }
    EXPECT_FLOAT_EQ(grid->GetComponent<engine::RectTransform>()->sizeDelta().y, c.height);
}

INSTANTIATE_TEST_SUITE_P(Levels, GridTest, ::testing::Values(GridCase{12, 540}, GridCase{10, 360}, GridCase{0, 0}));

struct LockCase {
    // Also serves as the test's name suffix through the generator at the instantiation, so it must
    // be unique and hold only characters GoogleTest accepts in a test name.
    const char* name;
    std::string sdk;
    int open;  // levels 0 .. open-1 are playable
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class LockTest : public ScreensFixture, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockTest, ButtonsOpenWhatTheSdkCountsAsReachable) {
    const LockCase c = GetParam();
    WriteLevelsOfA(5);
    StartGame(5, c.sdk);
    Step();
    engine::GameObject* grid = engine::GameObject::Find("UI/Levels/Grid");
    ASSERT_EQ(grid->transform().childCount(), 5);
    for (int i = 0; i < 5; ++i) {
        engine::GameObject& b = grid->transform().GetChild(i)->gameObject();
        const bool locked = i >= c.open;
        EXPECT_EQ(b.GetComponent<ButtonLevelLoad>()->IsLocked(), locked) << "level " << i;
        EXPECT_EQ(engine::GameObject::Find("UI/Levels/Grid/LevelButton" + std::to_string(i + 1) + "/Lock")
                      ->GetComponent<engine::Image>()
                      ->enabled(),
                  locked);
        const size_t mark = raised.size();
        b.GetComponent<ButtonLevelLoad>()->LoadLevel();
        if (locked) EXPECT_TRUE(EventsSince(mark).empty()) << "a locked level raises nothing";
        else EXPECT_EQ(EventsSince(mark).front(), "OnSelectLevel");
        if (!locked) break;  // one open press is enough; it starts that level
    }
}

INSTANTIATE_TEST_SUITE_P(Progress, LockTest,
                         ::testing::Values(LockCase{"fresh", "{}", 1},
                                           LockCase{"partly", R"({"playedLevels": [0, 1, 2]})", 4},
                                           LockCase{"fully", R"({"playedLevels": [0, 1, 2, 3, 4]})", 5}),
                         [](const ::testing::TestParamInfo<LockCase>& p) { return std::string(p.param.name); });

TEST_F(ScreensTest, LocksAreRecomputedWhenALevelIsLeft) {
    WriteLevelsOfA(3);
    StartGame(3);
    Step();
    // The pointer is taken before play and read again after it, so the test expects this same
    // button to change its state, not a rebuilt one.
    auto* second = engine::GameObject::Find("UI/Levels/Grid/LevelButton2")->GetComponent<ButtonLevelLoad>();
    EXPECT_TRUE(second->IsLocked());
    EXPECT_EQ(TextOf("UI/Play/Label"), "Level 1");
    PlayToFirstPuzzle();
    FinishLevelWithA();
    // Finishing level 1 is what makes level 2 reachable; the lock and the label are read again
    // only once the next level has started to play.
    Conductor()->NextLevel();
    ASSERT_TRUE(RunUntil("OnPlayLevel"));
    EXPECT_FALSE(second->IsLocked());
    EXPECT_EQ(TextOf("UI/Play/Label"), "Level 2");
}

// The camera track switcher of a staged level.
class CameraTrackTest : public ScreensFixture {};

TEST_F(CameraTrackTest, PlaysTheChosenTimelineOnceAndWarnsForBadIndices) {
    // The camera track sits at index 1 here, behind Props. One.json has a single track, so index 1
    // does not exist there.
    Write("Timelines/Two.json", R"({"type": "TimelineAsset", "m_Duration": 4, "m_Tracks": [
        {"m_Name": "Props", "m_Type": "Activation"}, {"m_Name": "Camera", "m_Type": "Camera"}]})");
    Write("Timelines/One.json", R"({"type": "TimelineAsset", "m_Duration": 4, "m_Tracks": [
        {"m_Name": "Camera", "m_Type": "Camera"}]})");
    StartGame();
    engine::GameObject* stage = engine::GameObject::Create("Stage");
    auto* director = stage->AddComponent<engine::PlayableDirector>();
    auto* tracks = stage->AddComponent<LevelCameraTrackManager>();
    tracks->dir = director;
    // Slots 0 and 1 load the same file, so the clock going back to 0 on SetTrack(1) follows from
    // the new index and not from different content.
    tracks->levelTimelines = {engine::Resources::Load<engine::TimelineAsset>("Timelines/Two"),
                              engine::Resources::Load<engine::TimelineAsset>("Timelines/Two"),
                              engine::Resources::Load<engine::TimelineAsset>("Timelines/One")};
    tracks->SetTrack(0);
    EXPECT_EQ(tracks->CurrentIndex(), 0);
    const engine::TrackAsset* cameraTrack = director->playableAsset()->GetOutputTrack(1);
    EXPECT_EQ(director->GetGenericBinding(cameraTrack), engine::GameObject::Find("GameCam"));
    Step(32);
    const double t = director->time();
    // The clock must have moved, or the two time checks below would pass without proving anything.
    ASSERT_GT(t, 0);
    tracks->SetTrack(0);
    EXPECT_EQ(director->time(), t) << "the running timeline is not restarted";
    tracks->SetTrack(1);
    EXPECT_EQ(director->time(), 0);

    // Created only now, so the count covers just the three calls below: 5 is past the end, -2 is
    // negative, and 2 is a valid slot whose timeline lacks the track.
    engine::LogCapture log;
    tracks->SetTrack(5);
    tracks->SetTrack(-2);
    tracks->SetTrack(2);  // no second track
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3);
    // The refused calls leave the last good index in place, even the one whose slot exists.
    EXPECT_EQ(tracks->CurrentIndex(), 1);
}

}  // namespace
