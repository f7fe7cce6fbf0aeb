// Timelines: a director playing camera, activation and animation tracks on bound objects,
// the camera brain following the bound shot or else the live virtual camera, wrap modes.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/CameraBrain.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/anim/TimelineAsset.h"
#include "engine/anim/VirtualCamera.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "tests/engine/anim/AnimTestUtil.h"
#include "tests/engine/math/MathTestUtil.h"

using namespace engine;
using engine::testing::NewClip;
using engine::testing::Share;

namespace {

// Steps a world in quarter seconds while a director plays a timeline, and checks where the camera
// brain puts the real camera. The fixture makes two virtual cameras and a timeline with an
// activation track and a camera track; PlayIntro installs the asset, binds its tracks and starts
// it. While a bound camera track drives the brain, its clips choose the shot; otherwise the
// enabled virtual camera of highest priority does. A quarter is exact in binary, so accumulated
// times can be compared without a tolerance.
constexpr float kDt = 0.25f;

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<Camera>();
        brain = cam->AddComponent<CameraBrain>();
        hero = GameObject::Create("Hero");
        prop = GameObject::Create("Prop");
        // With priority 10 against 5 this is the live camera whenever no timeline drives the
        // brain.
        front = MakeVirtualCamera("CamFront", {0, 2, -10}, 10, 40);
        front->SetLookAt(&hero->transform());
        side = MakeVirtualCamera("CamSide", {10, 2, 0}, 5, 60);
        // A yaw of -90 degrees turns forward to (-1, 0, 0), from (10, 2, 0) back towards the
        // middle of the scene.
        side->transform().SetRotation(Quaternion::Euler(0, -90, 0));

        auto t = std::make_shared<TimelineAsset>();
        t->SetName("Intro");
        // The order of AddTrack calls fixes the indices for GetOutputTrack: 0 is this track and 1
        // is the camera track.
        t->AddTrack("Props", TrackType::Activation).AddClip(0, 1);
        TrackAsset& camera = t->AddTrack("Camera", TrackType::Camera);
        camera.AddClip(0, 2).m_Camera = "CamFront";
        // AddClip takes a start and a duration. This clip covers 1 to 3 s and the one before it 0
        // to 2 s, so the timeline ends at 3 s.
        camera.AddClip(1, 2).m_Camera = "CamSide";  // blends in over [1, 2)
        timeline = t;
        director = GameObject::Create("Director")->AddComponent<PlayableDirector>();
    }
    VirtualCamera* MakeVirtualCamera(const char* name, Vector3 at, int priority, float fov) {
        auto* v = GameObject::Create(name)->AddComponent<VirtualCamera>();
        v->transform().SetPosition(at);
        v->SetPriority(priority);
        v->SetFieldOfView(fov);
        return v;
    }
    void PlayIntro() {
        // The asset goes in before the bindings, which are keyed by its tracks; switching to
        // another asset drops the old ones.
        director->SetPlayableAsset(Share(timeline));
        director->SetGenericBinding(timeline->GetOutputTrack(0), prop);
        director->SetGenericBinding(timeline->GetOutputTrack(1), brain);
        director->SetTime(0);
        director->Play();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
    Vector3 CameraAt() const { return brain->transform().position(); }

    World world;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
    GameObject* hero = nullptr;
    GameObject* prop = nullptr;
    VirtualCamera* front = nullptr;
    VirtualCamera* side = nullptr;
    std::shared_ptr<TimelineAsset> timeline;
    PlayableDirector* director = nullptr;
};

TEST_F(TimelineTest, CameraTrackMovesTheBoundCameraAndBlendsOverlaps) {
    PlayIntro();
    Steps(1);  // 0.25 s: the front shot, aimed at the hero
    EXPECT_DOUBLE_EQ(director->time(), 0.25);
    EXPECT_EQ(CameraAt(), Vector3(0, 2, -10));
    EXPECT_EQ(brain->transform().forward(), (Vector3(0, 0, 0) - Vector3(0, 2, -10)).normalized());
    EXPECT_FLOAT_EQ(brain->fieldOfView(), 40);
    EXPECT_TRUE(prop->activeSelf());
    EXPECT_TRUE(brain->isTimelineDriven());

    // The blend weight is (1.25 - 1) / (2 - 1) = 0.25, so x is 10 * 0.25 = 2.5 and z is -10 + 10 *
    // 0.25 = -7.5. At this weight the outgoing shot still counts as the active one.
    Steps(4);  // 1.25 s: a quarter into the blend towards the side shot
    EXPECT_EQ(CameraAt(), Vector3(2.5f, 2, -7.5f));
    EXPECT_EQ(brain->activeVirtualCamera(), front);
    Steps(1);  // 1.5 s: half way
    EXPECT_EQ(CameraAt(), Vector3(5, 2, -5));
    // Half way between the two fields of view: 40 + 20 * 0.5 = 50, and the value reaches the
    // Camera component itself.
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 50);
    EXPECT_FALSE(prop->activeSelf()) << "the activation clip ended at 1 s";

    Steps(4);  // 2.5 s: the side shot alone, with its own rotation
    EXPECT_EQ(CameraAt(), Vector3(10, 2, 0));
    EXPECT_EQ(brain->transform().forward(), Vector3(-1, 0, 0));
    EXPECT_EQ(brain->activeVirtualCamera(), side);

    // Fourteen steps make 3.5 s, but the time stops at 3. Holding still counts as Playing, so the
    // timeline keeps the camera until Stop.
    Steps(4);  // past the end: held on the last moment
    EXPECT_DOUBLE_EQ(director->time(), 3.0);
    EXPECT_EQ(director->state(), PlayState::Playing);
    EXPECT_EQ(CameraAt(), Vector3(10, 2, 0));

    // Stop resets the time to 0 and lets go of the brain. One more step is needed before the brain
    // moves the camera to the front shot.
    director->Stop();
    Steps(1);
    EXPECT_EQ(CameraAt(), Vector3(0, 2, -10)) << "stopped: back to the live camera of highest priority";
    EXPECT_FALSE(brain->isTimelineDriven());
    EXPECT_DOUBLE_EQ(director->time(), 0);
}

TEST_F(TimelineTest, WithoutATimelineTheBrainShowsTheHighestPriorityCamera) {
    Steps(1);
    EXPECT_EQ(brain->activeVirtualCamera(), front);
    // Priorities are compared on each step, so raising side above front's 10 takes over without
    // anything being re-enabled.
    side->SetPriority(20);
    Steps(1);
    EXPECT_EQ(CameraAt(), Vector3(10, 2, 0));
    side->SetEnabled(false);
    Steps(1);
    EXPECT_EQ(brain->activeVirtualCamera(), front);
    front->SetEnabled(false);
    // Moved by hand to a place neither virtual camera uses, so any write by the brain would show.
    brain->transform().SetPosition({1, 1, 1});
    Steps(1);
    EXPECT_EQ(CameraAt(), Vector3(1, 1, 1)) << "with no camera to follow the brain leaves the camera alone";
}

TEST_F(TimelineTest, WrapModesAtTheEnd) {
    struct Case {
        DirectorWrapMode mode;
        int steps;
        double time;
        PlayState state;
    };
    // The timeline lasts 3 s. Fourteen steps reach 3.5 s, which Hold clamps to 3 and Loop wraps to
    // 0.5. None is past the end after 13 steps, at 3.25 s, and has stopped with its time back at
    // 0.
    const Case cases[] = {
        {DirectorWrapMode::Hold, 14, 3.0, PlayState::Playing},
        {DirectorWrapMode::Loop, 14, 0.5, PlayState::Playing},
        {DirectorWrapMode::None, 13, 0.0, PlayState::Stopped},
    };
    for (const Case& c : cases) {
        // The director is shared by all cases, so each one starts from a stopped state and
        // PlayIntro sets the time to 0 again.
        director->Stop();
        director->SetExtrapolationMode(c.mode);
        PlayIntro();
        Steps(c.steps);
        EXPECT_DOUBLE_EQ(director->time(), c.time) << static_cast<int>(c.mode);
        EXPECT_EQ(director->state(), c.state) << static_cast<int>(c.mode);
    }
}

TEST_F(TimelineTest, PauseHoldsAndSwitchingAssetsDropsOldBindings) {
    PlayIntro();
    Steps(2);
    director->Pause();
    Steps(4);
    EXPECT_DOUBLE_EQ(director->time(), 0.5);
    EXPECT_TRUE(brain->isTimelineDriven()) << "a paused timeline keeps holding the camera";
    director->Resume();
    Steps(1);
    EXPECT_DOUBLE_EQ(director->time(), 0.75);

    auto other = std::make_shared<TimelineAsset>();
    other->AddTrack("Camera", TrackType::Camera).AddClip(0, 1).m_Camera = "CamSide";
    const TrackAsset* oldTrack = timeline->GetOutputTrack(1);
    director->SetPlayableAsset(Share(other));
    // The old track is still alive through the fixture's timeline, so the null comes from the
    // dropped binding and not from a lost track.
    EXPECT_EQ(director->GetGenericBinding(oldTrack), nullptr);
    EXPECT_EQ(timeline->GetOutputTrack(2), nullptr);
    Steps(1);
    EXPECT_FALSE(brain->isTimelineDriven()) << "the new camera track is not bound yet";
    // Binds the camera's GameObject, where PlayIntro binds the CameraBrain itself. Either one
    // leads the track to the brain.
    director->SetGenericBinding(other->GetOutputTrack(0), &brain->gameObject());
    Steps(1);
    EXPECT_EQ(CameraAt(), Vector3(10, 2, 0));
}

TEST_F(TimelineTest, CameraClipsFindTheirCameraAndAMissingOneIsReportedOnce) {
    auto t = std::make_shared<TimelineAsset>();
    t->SetName("Finale");
    TrackAsset& track = t->AddTrack("Camera", TrackType::Camera);
    track.AddClip(0, 1).m_Camera = "wide";  // a reference name of the director
    track.AddClip(1, 1).m_Camera = "Gone";
    track.AddClip(2, 1).m_Camera = "CamSide";
    // "wide" is not the name of any object, so the clip can only find the front camera through
    // this table. "CamSide" has no entry and is found by its object name.
    director->SetReferenceValue("wide", &front->gameObject());
    director->SetPlayableAsset(Share(t));
    director->SetGenericBinding(t->GetOutputTrack(0), brain);
    director->Play();

    LogCapture log;
    Steps(2);
    EXPECT_EQ(brain->activeVirtualCamera(), front);
    // Several steps fall inside the missing camera's clip, from 1 s to 2 s, and they still give
    // only one warning.
    Steps(4);  // 1.5 s: the missing camera
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "'Finale'") && log.Has(LogLevel::Warning, "'Gone'"));
    Steps(4);  // 2.5 s: the next clip still plays
    EXPECT_EQ(brain->activeVirtualCamera(), side);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);

    // The hero exists but has no CameraBrain. Two steps with this binding log the problem once.
    director->SetGenericBinding(t->GetOutputTrack(0), hero);  // no brain there
    Steps(2);
    EXPECT_EQ(log.Count(LogLevel::Warning, "no CameraBrain"), 1);
}

TEST_F(TimelineTest, AnimationTrackPlaysItsClipOnTheBoundObject) {
    auto clip = NewClip("DoorOpen", 2);
    clip->AddBinding("", AnimatedProperty::LocalPosition).m_X = AnimationCurve::Linear(0, 0, 2, 4);
    auto t = std::make_shared<TimelineAsset>();
    TimelineClip& c = t->AddTrack("Door", TrackType::Animation).AddClip(1, 2);
    c.m_Clip = Share(clip);
    // The clip starts this far into its own time, so its local time is director time - 1 + 0.5. At
    // 1.5 s that is 1 s and x = 2. By the end at 3 s it would be 2.5 s, which is held at the
    // clip's 2 s and gives x = 4.
    c.m_ClipIn = 0.5f;
    // The track's only clip ends at 3 s. The longer duration keeps the 3.5 s check inside the
    // timeline, in the gap after the clip.
    t->SetDuration(4);
    GameObject* door = GameObject::Create("Door");
    director->SetPlayableAsset(Share(t));
    director->SetGenericBinding(t->GetOutputTrack(0), door);
    director->Play();

    Steps(2);  // 0.5 s: before the clip
    EXPECT_FLOAT_EQ(door->transform().localPosition().x, 0);
    Steps(4);  // 1.5 s: 1 s into the clip's time
    EXPECT_FLOAT_EQ(door->transform().localPosition().x, 2);
    Steps(8);  // 3.5 s: the clip ended at 3 s, its last sample (held at the clip's end) stays
    EXPECT_FLOAT_EQ(door->transform().localPosition().x, 4);
}

}  // namespace
