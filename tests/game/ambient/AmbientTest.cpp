// Designers' idle motions and helpers, built from content as a level would carry them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/VirtualCamera.h"
#include "engine/content/Resources.h"
#include "engine/render/LineRenderer.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/ambient/AmbientBehaviours.h"
#include "tests/game/GameFixture.h"

using namespace quillo_test;
using engine::Vector3;

namespace {

class AmbientTest : public GameFixture {
protected:
    // An object "Thing" carrying `components` (a JSON list), instantiated now.
    engine::GameObject* Make(const std::string& components, const std::string& name = "Thing") {
        // The text goes in unchecked right after the components key, so a caller may close the
        // list and add more keys of the root object, as the line test does with id and children.
        Write("Props/" + name + ".json", R"({"type": "Template", "root": {"name": ")" + name +
                                             R"(", "components": )" + components + "}}");
        return Spawn("Props/" + name);
    }
    // Where the object's +Z axis points. Checking this vector avoids comparing angles that differ
    // by whole turns.
    static Vector3 Forward(const engine::GameObject* go) {
        return go->transform().rotation() * Vector3{0, 0, 1};
    }
    void StepFor(float seconds) {
        // The small margin keeps rounding in the summed time from adding a frame: 0.5 s is 32
        // frames of 1/64 s.
        for (float t = 0; t < seconds - 1e-6f; t += kDt) Step();
    }
};

TEST_F(AmbientTest, SineWaveSwingsByItsAmplitudeAndStopsWhereItIs) {
    engine::GameObject* go =
        Make(R"([{"type": "SineWaveAnimation", "moveInY": true, "frequencyY": 2, "amplitudeY": 0.5}])");
    // Both start beyond the far end of the swing, so the first sample replaces them.
    float lo = 1, hi = -1;
    // With a frequency of 2 the offset follows the sine of twice the time, which repeats every pi
    // seconds, so both peaks are sampled.
    for (int i = 0; i < 201; ++i) {  // a little over one cycle of pi seconds
        Step();
        lo = std::min(lo, go->transform().localPosition().y);
        hi = std::max(hi, go->transform().localPosition().y);
    }
    EXPECT_NEAR(lo, -0.5f, 0.01f);
    EXPECT_NEAR(hi, 0.5f, 0.01f);
    // Only moveInY is set, so the other axes must stay exactly where they were, with no tolerance.
    EXPECT_EQ(go->transform().localPosition().x, 0.f);
    go->GetComponent<SineWaveAnimation>()->StopMovement();
    const float held = go->transform().localPosition().y;
    Step(16);
    EXPECT_EQ(go->transform().localPosition().y, held) << "stopping leaves it at its offset";
}

TEST_F(AmbientTest, RotateOnSpawnTurnsTheWholeAngleAndKeepsItsSign) {
    engine::GameObject* twice = Make(
        R"([{"type": "RotateOnSpawn", "yAxis": true, "startRotation": 0, "endRotation": 720, "duration": 2}])",
        "Twice");
    engine::GameObject* back = Make(
        R"([{"type": "RotateOnSpawn", "yAxis": true, "startRotation": 0, "endRotation": -90, "duration": 1}])",
        "Back");
    // 720 degrees in 2 s makes 180 after 0.5 s, so forward is -Z. Start and end are the same
    // orientation, so a blend between the two rotations would not turn at all and would fail here.
    StepFor(0.5f);  // a quarter of the way: 180 degrees
    EXPECT_NEAR(Forward(twice).z, -1, 1e-3f);
    // 2.5 s in all is past both durations, so this also shows that the objects hold their end
    // angle. Turning by +90 instead of -90 would leave Back with an x of +1.
    StepFor(2);
    EXPECT_NEAR(Forward(twice).z, 1, 1e-3f) << "two whole turns end at the starting heading";
    EXPECT_NEAR(Forward(back).x, -1, 1e-3f) << "a negative angle turns the other way";
}

TEST_F(AmbientTest, BobbingFollowsItsCurveOnceAPeriodAndAZeroPeriodHolds) {
    engine::GameObject* go = Make(R"([{"type": "MoveUpDownOverLifetime", "m_MovementMagnitude": 0.5,
        "m_LoopTime": 2, "m_Curve": [[0, 0], [0.5, 1], [1, 0]]}])");
    // Half of the 2 s loop reads the curve at 0.5, where it is 1, and 1 times the magnitude of 0.5
    // gives the height.
    StepFor(1);
    EXPECT_NEAR(go->transform().localPosition().y, 0.5f, 0.02f) << "the top, half way through the loop";
    StepFor(1);
    EXPECT_NEAR(go->transform().localPosition().y, 0.f, 0.02f);

    engine::LogCapture log;
    // This curve is 1 throughout, so a height taken from it would not pass for standing still.
    engine::GameObject* still = Make(R"([{"type": "MoveUpDownOverLifetime", "m_LoopTime": 0,
        "m_Curve": [[0, 1], [1, 1]]}])",
                                     "Still");
    StepFor(1);
    EXPECT_EQ(still->transform().localPosition(), (Vector3{0, 0, 0}));
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "loop time"));
}

TEST_F(AmbientTest, SelfDestroyFpsAndFollowing) {
    Make(R"([{"type": "SelfDestroyOnTime"}])", "Short");
    // 127 frames are 1.984 s, one frame short of the limit, which pins the removal to the exact
    // frame.
    Step(127);
    EXPECT_NE(engine::GameObject::Find("Short"), nullptr);
    Step();  // two seconds summed
    EXPECT_EQ(engine::GameObject::Find("Short"), nullptr);

    Write("Props/Fps.json", R"({"type": "Template", "root": {"name": "Fps", "id": "fps", "components": [
        {"type": "Text"}, {"type": "ShowFPSAux", "display_Text": "#fps:Text"}]}})");
    engine::GameObject* fps = Spawn("Props/Fps");
    // Steps the world by a chosen frame time instead of the fixture's own, so the expected text is
    // a round number.
    world.Step(1.f / 60);
    EXPECT_EQ(fps->GetComponent<engine::Text>()->text(), "60 FPS");
    // A rate taken as one over the frame time has no value here, and 0 has to be shown instead.
    world.Step(0);
    EXPECT_EQ(fps->GetComponent<engine::Text>()->text(), "0 FPS") << "a frame of no time";

    engine::GameObject* lone = Make(R"([{"type": "FollowObject", "followPosition": true}])", "Lone");
    Step();
    // Only the component goes; the object that carried it stays, as the last line checks.
    EXPECT_EQ(lone->GetComponent<FollowObject>(), nullptr) << "nothing to follow: it removes itself";
    EXPECT_NE(engine::GameObject::Find("Lone"), nullptr);
}

TEST_F(AmbientTest, TheCameraLooksAtTheNamedPartUnlessTheSceneSetATarget) {
    engine::GameObject* hero = engine::GameObject::Create("Hero");
    // Hero is kept inactive until head is assigned, and is activated before the cameras are
    // spawned, so the helpers find a complete set of parts.
    hero->SetActive(false);
    auto* parts = hero->AddComponent<CharacterPartsReference>();
    parts->head = &engine::GameObject::Create("Head", &hero->transform())->transform();
    hero->SetActive(true);
    // Free has no target and takes the head. Set already looks at Other and must keep it. The
    // helper of None names no body part, so that camera stays without a target.
    Write("Props/Cams.json", R"({"type": "Template", "root": {"name": "Cams", "children": [
        {"name": "Free", "id": "free", "components": [{"type": "VirtualCamera"}]},
        {"name": "Set", "id": "set", "components": [{"type": "VirtualCamera", "m_LookAt": "#other:Transform"}]},
        {"name": "None", "id": "none", "components": [{"type": "VirtualCamera"}]},
        {"name": "Other", "id": "other"},
        {"name": "A", "components": [{"type": "AssignPlayerToCameraLookAt", "vcam": "#free:VirtualCamera", "bodyPart": "Head"}]},
        {"name": "B", "components": [{"type": "AssignPlayerToCameraLookAt", "vcam": "#set:VirtualCamera", "bodyPart": "Head"}]},
        {"name": "C", "components": [{"type": "AssignPlayerToCameraLookAt", "vcam": "#none:VirtualCamera"}]}]}})");
    Spawn("Props/Cams");
    auto lookAt = [](const char* cam) {
        const engine::Transform* t = engine::GameObject::Find(std::string("Cams/") + cam)
                                         ->GetComponent<engine::VirtualCamera>()
                                         ->lookAt();
        // No target reads as an empty name, which lets the three cameras be compared the same way.
        return t ? t->gameObject().name() : "";
    };
    EXPECT_EQ(lookAt("Free"), "Head");
    EXPECT_EQ(lookAt("Set"), "Other");
    EXPECT_EQ(lookAt("None"), "");
}

TEST_F(AmbientTest, MissingScenePiecesAreSaidOnceNamingTheHelper) {
    // The fixture's world has no main camera, no body-part registry and no main light.
    struct Case {
        const char* name;
        const char* components;
        const char* says;
    };
    // Each case spawns one helper that needs something the world does not have, and expects a
    // message with both the component type and the object's name, so that a designer can find it.
    for (
        const Case& c :
        {Case{"Looker", R"([{"type": "LookAtCamera"}])",
              "LookAtCamera on 'Looker': no object tagged \"MainCamera\""},
         Case{"Shown", R"([{"type": "MainCharacterVisibility"}])",
              "MainCharacterVisibility on 'Shown': no body-part registry"},
         Case{
             "Cam",
             R"([{"type": "VirtualCamera"}, {"type": "AssignPlayerToCameraLookAt", "vcam": "Cam", "bodyPart": "Head"}])",
             "AssignPlayerToCameraLookAt on 'Cam': no body-part registry"},
         Case{"Sky", R"([{"type": "ColorBackgroundManager"}])",
              "ColorBackgroundManager on 'Sky': no light tagged \"MainLight\""}}) {
        // A new capture for each case keeps the warnings of earlier objects, which are still in
        // the world, out of the count.
        engine::LogCapture log;
        Make(c.components, c.name);
        // Several frames, because a helper that warned on every update would be counted more than
        // once.
        Step(3);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, c.says), 1) << c.components;
    }
}

TEST_F(AmbientTest, ALineSkipsNodesThatWereDestroyed) {
    // The string closes the component list itself and goes on with the id and children of the root
    // object. The renderer is referred to through that id.
    engine::GameObject* line = Make(
        R"([{"type": "LineRenderer"}, {"type": "LineRendererPositions", "lineRenderer": "#line:LineRenderer",
        "nodes": ["#a:Transform", "#b:Transform", "#c:Transform"]}], "id": "line", "children": [
        {"name": "A", "id": "a", "position": [1, 0, 0]}, {"name": "B", "id": "b", "position": [2, 0, 0]},
        {"name": "C", "id": "c", "position": [3, 0, 0]}])",
        "Rope");
    Step();
    auto* renderer = line->GetComponent<engine::LineRenderer>();
    ASSERT_EQ(renderer->positionCount(), 3);
    // B is the middle node, so the line has to close the gap: C moves from index 2 to 1 and the
    // count drops to 2, with no stale or zero point left between.
    engine::Object::Destroy(engine::GameObject::Find("Rope/B"));
    Step(2);
    ASSERT_EQ(renderer->positionCount(), 2);
    EXPECT_EQ(renderer->GetPosition(0), (Vector3{1, 0, 0}));
    EXPECT_EQ(renderer->GetPosition(1), (Vector3{3, 0, 0}));
}

}  // namespace
