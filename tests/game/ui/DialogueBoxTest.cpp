// Speech bubbles: the eased show and hide with the newest animation in charge, facing the
// camera, and the hero's bubble following the puzzles.
#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/core/GameplayConductor.h"
#include "game/ui/DialogueBox.h"
#include "game/ui/PuzzleButtonsManager.h"
#include "tests/game/GameFixture.h"

using namespace quillo_test;
using engine::Vector3;

namespace {

// Runs a bubble built from template data inside the gameplay world and watches its scale, text and
// rotation frame by frame. A show or hide is a routine that eases the scale over many frames, and
// a key of one byte marks the newest one. The first tests call the box directly to check which
// animation wins; the last one lets the level's own events drive it through the manager. The
// bubble is spawned after StartGame, and its manager begins with a hide that some tests must first
// let run out.
class DialogueTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Write("Data/Line1.json", R"({"type": "LanguageData", "m_Key": "L1", "m_Languages": ["Hungry!"],
                                    "m_DiagBoxSize": [2, 1.5, 1]})");
        Write("Data/Line2.json", R"({"type": "LanguageData", "m_Key": "L2", "m_Languages": ["Up there?"]})");
        // The lines are matched to the puzzles by position: Line1 belongs to puzzle 1 and Line2 to
        // puzzle 2. Only Line1 sets a bubble size of its own.
        Write("Data/L1_Tuning.json", R"({"type": "LevelNameAndTuningData", "m_LevelNameToLoad": "L1",
                                        "m_QuilloDialogs": ["Data/Line1", "Data/Line2"]})");
        // The references such as #bubble:Text point to components of the object with that id, so
        // the id and the names after the colon must stay in step with the component list.
        Write("Props/Bubble.json", R"({"type": "Template", "root": {"name": "Talk", "children": [
            {"name": "Bubble", "id": "bubble", "position": [0, 2, 0], "components": [
                {"type": "Canvas", "m_RenderMode": "WorldSpace"}, {"type": "RectTransform"},
                {"type": "Text", "m_Text": ""},
                {"type": "DialogueBox", "m_ObjectRect": "#bubble:RectTransform", "m_Text": "#bubble:Text"}]},
            {"name": "Manager", "components": [{"type": "DialogueBoxManager", "m_QuilloBox": "#bubble:DialogueBox"}]}
        ]}})");
    }
    DialogueBox* MakeBubble() {
        Spawn("Props/Bubble");
        return engine::GameObject::Find("Talk/Bubble")->GetComponent<DialogueBox>();
    }
    Vector3 Scale() { return engine::GameObject::Find("Talk/Bubble")->transform().localScale(); }
    std::string Line() {
        return engine::GameObject::Find("Talk/Bubble")->GetComponent<engine::Text>()->text();
    }
    GameplayConductor* Conductor() { return world.FindObjectOfType<GameplayConductor>(); }
    PuzzleButtonsManager* Buttons() { return PuzzleButtonsManager::Instance(); }
};

TEST_F(DialogueTest, ANewerAnimationTakesOverFromWhereTheOldOneGotAndOnlyItActs) {
    StartGame();
    DialogueBox* box = MakeBubble();
    Step(200);  // the manager's opening hide has run out
    ASSERT_EQ(Scale(), (Vector3{0, 0, 0}));
    box->Show("Hi", {2, 2, 2});
    Step();
    const float grown = Scale().x;
    EXPECT_GT(grown, 0.f);
    EXPECT_LT(grown, 0.2f) << "barely grown";
    box->Hide();
    float largest = 0;
    // The scale is sampled on each frame because the old show could snap the bubble large for a
    // single frame and the final check would miss it.
    for (int i = 0; i < 200; ++i) {
        Step();
        largest = std::max(largest, Scale().x);
    }
    EXPECT_LE(largest, grown) << "the show never moves or snaps it again";
    EXPECT_EQ(Scale(), (Vector3{0, 0, 0}));

    // A show eases out: over half way in a quarter of a second, exactly there after two.
    box->Show("Hi", {2, 2, 2});
    // 16 frames are a quarter of a second; with the 114 below they make 130, just over the two
    // seconds a show takes.
    Step(16);
    EXPECT_GT(Scale().x, 1.f);
    EXPECT_LT(Scale().x, 1.9f);
    Step(114);
    EXPECT_EQ(Scale(), (Vector3{2, 2, 2}));
}

TEST_F(DialogueTest, TheKeyWrapsAfter255AndTheNewestOfManyStillDecides) {
    StartGame();
    DialogueBox* box = MakeBubble();
    Step();  // the manager's opening hide is still running, under the key `start`
    // Read while the opening hide still runs, because the test needs a live routine that holds the
    // same key as the later show.
    const uint8_t start = box->AnimKey();
    // Each call moves the one-byte key on by one, so 255 hides and one show add 256, which is 0
    // modulo 256. From a start of 1, the hides end at 0 and the show takes 1 again.
    for (int i = 0; i < 255; ++i) box->Hide();
    box->Show("Hi", {3, 3, 3});  // the 256th: the key is back where it started
    EXPECT_EQ(box->AnimKey(), start);
    Step();
    const std::vector<const char*> running = box->RoutineNames();
    // The names are copied into strings because comparing const char* values would compare
    // addresses and not text. Only the show may be left: a key comparison alone could not tell it
    // from the opening hide.
    EXPECT_EQ(std::vector<std::string>(running.begin(), running.end()), std::vector<std::string>{"AnimShow"})
        << "the opening hide, with the same key again, must not shrink it meanwhile";
    Step(200);
    EXPECT_EQ(Scale(), (Vector3{3, 3, 3}));
}

TEST_F(DialogueTest, HideImmediateDuringAShowDropsToNothingAndTheShowGoesOn) {
    StartGame();
    DialogueBox* box = MakeBubble();
    Step(200);
    box->Show("Hi", {2, 2, 2});
    // 40 frames are 0.625 s, well inside the two-second show, so the drop to zero happens while
    // the routine is still alive.
    Step(40);
    box->HideImmediate();
    EXPECT_EQ(Scale(), (Vector3{0, 0, 0}));
    Step(200);
    EXPECT_EQ(Scale(), (Vector3{2, 2, 2}));
}

TEST_F(DialogueTest, TheBubbleTurnsOnlyAboutTheVerticalToFaceTheCamera) {
    StartGame();
    MakeBubble();
    engine::GameObject* eye = engine::GameObject::Create("Eye");
    eye->SetTag("MainCamera");
    eye->AddComponent<engine::Camera>();
    // Seen from the camera the bubble lies at (-10, -5, 0), as it stands at height 2. Without the
    // height that is (-10, 0, 0), which gives the expected forward of (-1, 0, 0).
    eye->transform().SetPosition({10, 7, 0});  // to the bubble's right, above it
    Step();
    const engine::Transform& t = engine::GameObject::Find("Talk/Bubble")->transform();
    const Vector3 forward = t.rotation() * Vector3{0, 0, 1};
    EXPECT_NEAR(forward.x, -1, 1e-4f) << "pointing away from the camera, face towards it";
    EXPECT_NEAR(forward.y, 0, 1e-4f);
    EXPECT_NEAR(forward.z, 0, 1e-4f);
}

TEST_F(DialogueTest, TheHerosLineShowsWhenAPuzzleIsOfferedAndGoesAtAChoice) {
    StartGame();
    MakeBubble();
    // One frame lets the manager start before the level begins to raise its events.
    Step();
    Conductor()->PlayLevel();
    ASSERT_TRUE(RunUntil("OnAnimationCorrectFinished"));  // the walk reaches puzzle 1
    EXPECT_EQ(Line(), "Hungry!");
    Step(200);
    EXPECT_EQ(Scale(), (Vector3{2, 1.5f, 1})) << "the phrase's bubble size";

    Buttons()->OptionB();                                   // wrong
    ASSERT_TRUE(RunUntil("OnAnimationIncorrectFinished"));  // 2.5 s: long enough to shrink away
    EXPECT_EQ(Scale(), (Vector3{0, 0, 0}));
    Conductor()->ResetPuzzle();  // continue: the same line again
    Step(200);
    EXPECT_EQ(Line(), "Hungry!");
    EXPECT_EQ(Scale(), (Vector3{2, 1.5f, 1}));

    Buttons()->OptionA();
    ASSERT_TRUE(RunUntil("OnAnimationCorrectFinished"));
    EXPECT_EQ(Line(), "Up there?") << "the next puzzle's line";
}

}  // namespace
