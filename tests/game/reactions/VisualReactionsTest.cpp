// The visual-state reactions as level files make them: each kind's action, its restore on a
// reset while its stage is current, and its set-up at level start, with the timed restores.
#include <gtest/gtest.h>

#include "engine/anim/PlayableDirector.h"
#include "engine/content/Registry.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "game/audio/AudioManager.h"
#include "game/core/GameplayConductor.h"
#include "game/core/LevelManager.h"
#include "game/reactions/CharacterPartsReference.h"
#include "game/reactions/VisualReactions.h"
#include "game/ui/PuzzleButtonsManager.h"
#include "tests/engine/audio/AudioTestUtil.h"
#include "tests/game/GameFixture.h"

using namespace quillo_test;
using engine::Color;
using engine::GameObject;
using engine::Vector3;
using ESM = EventSubscriptionManager;

namespace {

class VisualReactionTest : public GameFixture {
protected:
    // A copy of a template whose root object is `root` (JSON).
    GameObject* Make(const std::string& root) {
        // A number in the path gives each call a file of its own, so a second template in a test
        // neither overwrites the first nor meets one already loaded under its name.
        const std::string path = "Props/T" + std::to_string(m_Made++);
        Write(path + ".json", R"({"type": "Template", "root": )" + root + "}");
        return Spawn(path);
    }
    template <class T>
    T* Reaction(GameObject* root) {
        // The argument true takes in inactive objects too. One match is returned, so a tree with
        // several reactions of one kind must first be narrowed to the right child, as the callers
        // do with Find.
        return root->GetComponentInChildren<T>(true);
    }
    // Raises `event` at the current stage and steps the frame in which Execute runs.
    void Fire(ESM::Event event = &ESM::OnAnimationCorrectDelayEnd) {
        // Raises through the hub itself, without playing an outcome, so the stage stays as it was.
        // Execute is deferred to the step that follows.
        ESM::Raise(event);
        Step();
    }
    // There are 64 steps to a second. Adding 0.5 before the cut rounds to the nearest step: 2 -
    // 1.0 / 64 seconds gives 127.5, cut to 127 steps.
    void StepSeconds(double s) { Step(static_cast<int>(s * 64 + 0.5)); }
    // The stage after the current one, as the end of a correct outcome moves it on.
    void NextStage() { LevelManager::Instance()->OnAnimationFinished(); }
    // An inactive object and a destroyed one both give false, so a caller cannot tell them apart
    // by this alone.
    static bool Active(const char* path) {
        GameObject* go = engine::GameObject::Find(path);
        return go != nullptr;  // Find sees active objects only
    }
    GameplayConductor* Conductor() { return world.FindObjectOfType<GameplayConductor>(); }
    PuzzleButtonsManager* Buttons() { return PuzzleButtonsManager::Instance(); }

private:
    int m_Made = 0;
};

TEST_F(VisualReactionTest, ToggleFlipsItsObjectForItsTimeAndResetsToStartActiveAtItsStage) {
    StartGame();
    GameObject* root = Make(R"({"name": "Set", "children": [
        {"name": "Lamp", "tag": "Glow"},
        {"name": "Switch", "components": [{"type": "DelegateToggleObject", "objectTag": "Glow",
                                           "toggledTime": 2, "startActive": true}]}]})");
    auto* toggle = Reaction<DelegateToggleObject>(root);
    GameObject* lamp = GameObject::Find("Set/Lamp");
    // Called by hand, since playing the level would also run the walk and move the stage on.
    toggle->StartLevel();  // found by its tag, then set to startActive
    ASSERT_EQ(toggle->ToggledObject(), lamp);
    lamp->SetActive(false);  // hidden when the reaction fires: it shows for 2 s
    // The flip goes by the state at the moment Execute runs, so the hidden lamp is shown, whatever
    // startActive says.
    Fire();
    EXPECT_TRUE(lamp->activeSelf());
    // Execute ran in the step inside Fire. 127 steps later 1/64 s of the 2 s is left, and the next
    // step brings the flip back, so the time is checked to a single step.
    StepSeconds(2 - 1.0 / 64);
    EXPECT_TRUE(lamp->activeSelf());
    Step();
    EXPECT_FALSE(lamp->activeSelf()) << "hidden again 2 s after it was shown";

    // A reset at its stage sets startActive whatever the state; at another stage it does nothing.
    toggle->ResetMe();
    EXPECT_TRUE(lamp->activeSelf());
    lamp->SetActive(false);
    // Stage 1 is current from here and the switch belongs to stage 0, so the restore is skipped
    // and the lamp keeps the state just given to it.
    NextStage();
    toggle->ResetMe();
    EXPECT_FALSE(lamp->activeSelf());

    // The hero's body takes precedence over the tag.
    GameObject* hero = GameObject::Create("Hero");
    // Inactive until mesh is set, so the registry does not come alive with an empty reference.
    hero->SetActive(false);
    auto* parts = hero->AddComponent<CharacterPartsReference>();
    parts->mesh = &GameObject::Create("Body", &hero->transform())->transform();
    hero->SetActive(true);
    toggle->toggleTheMainCharacter = true;
    toggle->startActive = false;
    // The object is looked up again at a level start, so the change of toggleTheMainCharacter
    // takes effect here. startActive is now false, and the body is hidden at once.
    toggle->StartLevel();
    EXPECT_EQ(toggle->ToggledObject(), &parts->mesh->gameObject());
    EXPECT_FALSE(parts->mesh->gameObject().activeSelf());
}

TEST_F(VisualReactionTest, LightAndSkyColoursHoldUntilAResetAtTheirStageAndLevelStartsOnlyRetakeTheColour) {
    StartGame();
    Make(R"({"name": "Set", "children": [
        {"name": "Sun", "tag": "MainLight", "components": [{"type": "Light", "m_Color": [1, 1, 1, 1]}]},
        {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera", "m_BackgroundColor": [0, 0, 1, 1]}]},
        {"name": "Dusk", "components": [
            {"type": "DelegateLightColor", "m_newLightColor": [1, 0.5, 0, 1]},
            {"type": "DelegateSkyboxColor", "m_newColor": [0.5, 0, 0.5, 1]}]},
        {"name": "Flash", "components": [
            {"type": "DelegateLightColor", "puzzleNumber": 1, "activeTime": 1, "m_newLightColor": [0, 1, 0, 1]}]}]})");
    auto* light = GameObject::Find("Set/Sun")->GetComponent<engine::Light>();
    auto* camera = GameObject::Find("Set/Eye")->GetComponent<engine::Camera>();
    auto* dusk = GameObject::Find("Set/Dusk");
    // The level start takes the present white and blue as the colours to restore. It must come
    // before the first Fire, or the reactions would remember their own new colours.
    for (auto* r : dusk->GetComponents<AnimationEventDelegate>()) r->StartLevel();
    Reaction<DelegateLightColor>(GameObject::Find("Set/Flash"))->StartLevel();
    const Color white{1, 1, 1, 1}, blue{0, 0, 1, 1}, orange{1, 0.5f, 0, 1}, purple{0.5f, 0, 0.5f, 1};

    Fire();
    // Long enough to expose a timer that treats an active time of 0 as a short one rather than as
    // none.
    StepSeconds(10);
    EXPECT_EQ(light->GetColor(), orange) << "activeTime 0: no timed restore";
    EXPECT_EQ(camera->backgroundColor(), purple);
    for (auto* r : dusk->GetComponents<AnimationEventDelegate>()) r->ResetMe();
    EXPECT_EQ(light->GetColor(), white);
    EXPECT_EQ(camera->backgroundColor(), blue);

    Fire();
    // This level start comes while the reactions' colours still show, so orange and purple replace
    // white and blue as the ones to restore. A reset after it therefore changes nothing.
    for (auto* r : dusk->GetComponents<AnimationEventDelegate>()) r->StartLevel();
    EXPECT_EQ(light->GetColor(), orange) << "a level start does not restore";
    for (auto* r : dusk->GetComponents<AnimationEventDelegate>()) r->ResetMe();
    EXPECT_EQ(light->GetColor(), orange) << "it took the colour of that moment as the one to restore";
    EXPECT_EQ(camera->backgroundColor(), purple);

    // With an active time the colour comes back by itself; the other stage's reaction stays put.
    light->SetColor(white);
    Reaction<DelegateLightColor>(GameObject::Find("Set/Flash"))->StartLevel();
    // Moves to stage 1, where Flash acts and Dusk, at stage 0, does not; the event is the same for
    // both.
    NextStage();
    Fire();
    EXPECT_EQ(light->GetColor(), (Color{0, 1, 0, 1}));
    // 64 steps after the one in which Execute ran, the active time of 1 s is over and the
    // remembered white returns without a reset.
    StepSeconds(1);
    EXPECT_EQ(light->GetColor(), white);
}

TEST_F(VisualReactionTest, ParticlesPlayForTheirTimeAndAPauseResumesOnTheTimerOrOnAReset) {
    StartGame();
    GameObject* root = Make(R"({"name": "Set", "children": [
        {"name": "Sparks", "components": [{"type": "ParticleSystem", "m_PlayOnAwake": false},
                                          {"type": "DelegatePlayParticles", "playTime": 1}]},
        {"name": "Smoke", "id": "smoke", "components": [{"type": "ParticleSystem"}]},
        {"name": "Pause", "components": [{"type": "DelegateStopParticles", "particle": "#smoke:ParticleSystem",
                                          "timer": 1.5}]},
        {"name": "Halt", "components": [{"type": "DelegateStopParticles", "particle": "#smoke:ParticleSystem",
                                         "eventType": "IncorrectConclusion"}]},
        {"name": "HaltForGood", "components": [{"type": "DelegateStopParticles", "particle": "#smoke:ParticleSystem",
                                                "eventType": "IncorrectStart", "isResetComponent": false}]}]})");
    Step();  // the first frame fills the emitter from the own object
    auto* sparks = GameObject::Find("Set/Sparks")->GetComponent<engine::ParticleSystem>();
    auto* smoke = GameObject::Find("Set/Smoke")->GetComponent<engine::ParticleSystem>();
    // Playing on awake is off and the level start does not set the particles going, so they wait
    // for Execute.
    Reaction<DelegatePlayParticles>(root)->StartLevel();
    EXPECT_FALSE(sparks->isEmitting());

    // One event starts the sparks and stops the smoke. 63 steps on, the sparks still run; 32 more
    // make 95 steps, past their 1 s but 1/64 s short of the 1.5 s pause; the last step is the 96th
    // and brings the smoke back.
    Fire();
    EXPECT_TRUE(sparks->isEmitting());
    EXPECT_FALSE(smoke->isEmitting());
    StepSeconds(1 - 1.0 / 64);
    EXPECT_TRUE(sparks->isEmitting());
    StepSeconds(0.5);
    EXPECT_FALSE(sparks->isEmitting()) << "stopped after its play time";
    EXPECT_FALSE(smoke->isEmitting());
    Step();
    EXPECT_TRUE(smoke->isEmitting()) << "the pause ends 1.5 s after the stop";

    // Without a timer it stays stopped until a reset at its stage, with the reset flag only.
    auto* halt = Reaction<DelegateStopParticles>(GameObject::Find("Set/Halt"));
    auto* forGood = Reaction<DelegateStopParticles>(GameObject::Find("Set/HaltForGood"));
    // This event is the one behind IncorrectConclusion, so only Halt acts. HaltForGood listens for
    // IncorrectStart, which this test does not raise; it is here for its restores alone.
    Fire(&ESM::OnAnimationIncorrectDelayEnd);
    StepSeconds(5);
    EXPECT_FALSE(smoke->isEmitting());
    // With isResetComponent false the restore does nothing, although its stage is current.
    forGood->ResetMe();
    EXPECT_FALSE(smoke->isEmitting());
    halt->ResetMe();
    EXPECT_TRUE(smoke->isEmitting());
    smoke->Stop();
    // The level start obeys the same flag: HaltForGood leaves the smoke stopped, Halt plays it
    // again.
    forGood->StartLevel();
    EXPECT_FALSE(smoke->isEmitting());
    halt->StartLevel();
    EXPECT_TRUE(smoke->isEmitting());
}

TEST_F(VisualReactionTest, ExplosionAndGravityReleaseHeldBodiesAndTheRestoreHoldsThemWhereTheyWere) {
    StartGame();
    GameObject* root = Make(R"({"name": "Set", "children": [
        {"name": "Crate", "id": "crate", "position": [1, 1, 0], "rotation": [0, 30, 0]},
        {"name": "Plank", "id": "plank", "position": [-1, 1, 0], "components": [{"type": "Rigidbody"}]},
        {"name": "Bomb", "position": [0, 1, 0], "components": [
            {"type": "DelegateExplosion", "affectedObjects": ["#crate", "#plank"], "explosionForce": 500,
             "explosionRadius": 5}]},
        {"name": "Apple", "position": [3, 4, 0], "components": [{"type": "DelegateApplyGravity"}]}]})");
    auto* crate = GameObject::Find("Set/Crate");
    auto* apple = GameObject::Find("Set/Apple");
    // The template gives the plank a Rigidbody but not the crate. The explosion adds the missing
    // one when it is set up, before it ever executes.
    auto* crateBody = crate->GetComponent<engine::Rigidbody>();
    ASSERT_NE(crateBody, nullptr) << "a body is added where there is none";
    EXPECT_TRUE(crateBody->isKinematic());
    EXPECT_FALSE(crateBody->useGravity());
    ASSERT_NE(apple->GetComponent<engine::Rigidbody>(), nullptr);
    // A body that was not held would have dropped visibly in a second of simulation.
    StepSeconds(1);
    EXPECT_EQ(apple->transform().position(), (Vector3{3, 4, 0})) << "held until released";

    Fire();
    StepSeconds(0.5);
    // The crate starts at x = 1 and the plank at x = -1 with the bomb between them at 0, so the
    // push must carry them in opposite directions, each by more than half a unit.
    EXPECT_GT(crate->transform().position().x, 1.5f) << "pushed away from the bomb";
    EXPECT_LT(GameObject::Find("Set/Plank")->transform().position().x, -1.5f);
    EXPECT_LT(apple->transform().position().y, 3.f) << "falls";

    // Turned by hand, so that the check of the rotation does not depend on how far the blast
    // happened to spin the crate.
    crate->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    for (auto* r : root->GetComponentsInChildren<AnimationEventDelegate>()) r->ResetMe();
    // The bodies get half a second after the restore. A leftover velocity, or gravity still on,
    // would move them off the exact positions compared below.
    StepSeconds(0.5);
    EXPECT_TRUE(crateBody->isKinematic());
    EXPECT_EQ(crate->transform().position(), (Vector3{1, 1, 0}));
    // The angle goes through a quaternion and back, so it is compared with a tolerance, unlike the
    // positions.
    EXPECT_NEAR(crate->transform().eulerAngles().y, 30, 1e-3);
    EXPECT_EQ(apple->transform().position(), (Vector3{3, 4, 0}));
}

TEST_F(VisualReactionTest, DestroyGoesTwiceTheDelayAfterItsEventAndNeverOutlivesItsParts) {
    StartGame();
    Make(R"({"name": "Set", "children": [
        {"name": "Vase", "id": "vase"},
        {"name": "Breaker", "components": [{"type": "DelegateDestroyObject", "delay": 1, "objectToDestroy": "#vase"}]},
        {"name": "Cup", "id": "cup"},
        {"name": "Late", "components": [{"type": "DelegateDestroyObject", "delay": 0.5, "objectToDestroy": "#cup",
                                         "eventType": "IncorrectConclusion"}]}]})");
    // The delay counts twice: it first holds back Execute, and the routine that Execute starts
    // then waits for it again. For a delay of 1 the vase goes at 2 s, which is the 128th step.
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    StepSeconds(2 - 1.0 / 64);
    EXPECT_TRUE(Active("Set/Vase"));
    Step();
    EXPECT_FALSE(Active("Set/Vase")) << "2 s after the event for a delay of 1";

    // The reaction gone before its routine ends: the cup stays. An object gone first: no harm.
    ESM::Raise(&ESM::OnAnimationIncorrectDelayEnd);
    // For a delay of 0.5 Execute runs at 0.5 s and the cup would go at 1 s. At 0.75 s the reaction
    // is destroyed between the two, and its routine ends with it.
    StepSeconds(0.75);
    engine::Object::Destroy(GameObject::Find("Set/Late"));
    StepSeconds(2);
    EXPECT_TRUE(Active("Set/Cup"));
    auto* handover = GameObject::Find("Set/Breaker")->GetComponent<DelegateDestroyObject>();
    GameObject* copy = GameObject::Create("Copy");
    handover->SetObjectToDestroy(&copy->transform());
    // Calling Execute directly skips the first delay. The copy is destroyed before the routine's
    // own wait of 1 s is over, so the routine finds its target gone and the accessor reads null.
    handover->Execute();
    engine::Object::Destroy(copy);
    StepSeconds(2);
    EXPECT_EQ(handover->ObjectToDestroy(), nullptr);
}

TEST_F(VisualReactionTest, OneShotPlaysItsSourcesOwnClipOnlyWhenBothWereLeftUnset) {
    StartGame();
    GameObject* own =
        Make(R"({"name": "Own", "components": [{"type": "AudioSource"}, {"type": "DelegatePlayOneShot"}]})");
    // Names its source in the template, so the source counts as given and its clip is not taken
    // over. The unset clip then means silence, even though the source holds one.
    GameObject* given = Make(R"({"name": "Given", "id": "g", "components": [{"type": "AudioSource"},
        {"type": "DelegatePlayOneShot", "aSource": "#g:AudioSource"}]})");
    // One second of sound at 48000 samples per second, so it is still playing when it is checked a
    // step after it began.
    const auto clip = engine::test::MakeClip("pop", 1, 48000, std::vector<float>(48000, 0.5f));
    own->GetComponent<engine::AudioSource>()->SetClip(clip);
    given->GetComponent<engine::AudioSource>()->SetClip(clip);
    Step();  // first frame: the unset source and clip are filled from the own object
    Fire();
    EXPECT_TRUE(own->GetComponent<engine::AudioSource>()->isPlaying());
    EXPECT_FALSE(given->GetComponent<engine::AudioSource>()->isPlaying())
        << "a designer's source without a clip";

    // Muted sounds silence it too; unmuted it plays again.
    auto* audio = Make(R"({"name": "Audio", "components": [{"type": "AudioManager"}, {"type": "AudioSources"}]})")
                      ->GetComponent<AudioManager>();
    // Stopped by hand, or the clip from before could still be playing and hide whether the muted
    // shot made a sound.
    own->GetComponent<engine::AudioSource>()->Stop();
    audio->SetMuteSFX(true);
    Fire();
    EXPECT_FALSE(own->GetComponent<engine::AudioSource>()->isPlaying());
    audio->SetMuteSFX(false);
    Fire();
    EXPECT_TRUE(own->GetComponent<engine::AudioSource>()->isPlaying());
}

TEST_F(VisualReactionTest, DialogueAsksTheQuestionUntilAChoiceAndAgainAfterAResetAndTimedLinesClose) {
    Write("Data/Ask.json",
          R"({"type": "LanguageData", "m_Languages": ["Which one?"], "m_DiagBoxSize": [2, 1, 1]})");
    Write("Data/Aha.json",
          R"({"type": "LanguageData", "m_Languages": ["Aha!"], "m_DiagBoxSize": [1, 1, 1]})");
    StartGame();
    Make(R"({"name": "Talk", "children": [
        {"name": "Bubble", "id": "bubble", "components": [{"type": "Canvas", "m_RenderMode": "WorldSpace"},
            {"type": "RectTransform"}, {"type": "Text"},
            {"type": "DialogueBox", "m_ObjectRect": "#bubble:RectTransform", "m_Text": "#bubble:Text"}]},
        {"name": "Question", "components": [{"type": "DelegateDialogue", "puzzleNumber": 1,
            "eventType": "PostCorrectFinished", "m_TextDialogue": "Data/Ask", "m_DialogBox": "#bubble:DialogueBox",
            "m_IsButtonChoiceDialog": true}]},
        {"name": "Bubble2", "id": "bubble2", "components": [{"type": "Canvas", "m_RenderMode": "WorldSpace"},
            {"type": "RectTransform"}, {"type": "Text"},
            {"type": "DialogueBox", "m_ObjectRect": "#bubble2:RectTransform", "m_Text": "#bubble2:Text"}]},
        {"name": "Remark", "components": [{"type": "DelegateDialogue", "puzzleNumber": 1, "delay": 0.25,
            "eventType": "CorrectStart", "m_TextDialogue": "Data/Aha", "m_DialogBox": "#bubble2:DialogueBox",
            "m_DialogDuration": 3}]},
        {"name": "Late", "components": [{"type": "DelegateDialogue", "puzzleNumber": 1, "delay": 3,
            "eventType": "CorrectStart", "m_TextDialogue": "Data/Aha", "m_DialogBox": "#bubble:DialogueBox"}]}]})");
    // The box is shown and hidden by its scale: m_DiagBoxSize is the full size and zero is hidden.
    // Looking the object up each time works because a bubble at scale zero stays active.
    auto scale = [](const char* b = "Talk/Bubble") { return GameObject::Find(b)->transform().localScale(); };
    auto text = [](const char* b) { return GameObject::Find(b)->GetComponent<engine::Text>()->text(); };

    Conductor()->PlayLevel();
    ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    // The box takes 2 s to grow, so after 3 s its scale has settled at the 2, 1, 1 of the data.
    StepSeconds(3);
    EXPECT_EQ(text("Talk/Bubble"), "Which one?");
    EXPECT_EQ(scale(), (Vector3{2, 1, 1}));
    StepSeconds(5);
    EXPECT_EQ(scale(), (Vector3{2, 1, 1})) << "the question stays up";
    Buttons()->OptionB();
    ASSERT_TRUE(RunUntil("OnAnimationIncorrectFinished"));  // 2.5 s on: the 2 s hide is over
    EXPECT_EQ(scale(), (Vector3{0, 0, 0})) << "hidden at the choice";
    Conductor()->ResetPuzzle();
    StepSeconds(3);
    EXPECT_EQ(scale(), (Vector3{2, 1, 1})) << "asked again after the reset";

    Buttons()->OptionA();
    StepSeconds(2.5);  // shown 0.25 s after the press, grown in 2 s
    EXPECT_EQ(text("Talk/Bubble2"), "Aha!");
    EXPECT_EQ(scale("Talk/Bubble2"), (Vector3{1, 1, 1}));
    // Now 3 s after the press. The 3 s of m_DialogDuration count from the showing at 0.25 s, so
    // the line has until 3.25 s; after 2 s of shrinking it is gone by 5.25 s, before the check at
    // 6 s.
    StepSeconds(0.5);
    EXPECT_EQ(scale("Talk/Bubble2"), (Vector3{1, 1, 1}));
    StepSeconds(3);
    EXPECT_EQ(scale("Talk/Bubble2"), (Vector3{0, 0, 0})) << "a timed line closes itself 3 s after it showed";
    // Late was due 3 s after the press, after the outcome had moved the stage on: it shows nothing.
    EXPECT_EQ(LevelManager::Instance()->CurrentPuzzle(), 2);
    // The choice hid the question, and Late shares its bubble: had Late acted at 3 s, the bubble
    // would be at full size again by now and its text would read Aha!
    EXPECT_EQ(scale(), (Vector3{0, 0, 0}));
    EXPECT_EQ(text("Talk/Bubble"), "Which one?");
}

TEST_F(VisualReactionTest, ResetterPutsBackStateTransformAndAnimatorAtItsStageAndAtEveryLevelStart) {
    StartGame();
    // Idle is the only state and has no transitions, so no trigger is consumed and each stays
    // readable after it is set.
    Write("Anim/Door.json", R"({"type": "AnimatorController", "m_Parameters": [
        {"m_Name": "Open", "m_Type": "Trigger"}, {"m_Name": "Shut", "m_Type": "Trigger"}],
        "m_States": [{"m_Name": "Idle"}]})");
    Make(R"({"name": "Set", "children": [
        {"name": "Door", "id": "door", "position": [1, 2, 3], "scale": [1, 2, 1],
         "components": [{"type": "Animator", "m_Controller": "Anim/Door"}, {"type": "AnimatorInterface"}]},
        {"name": "Sign", "id": "sign"},
        {"name": "Fix", "components": [{"type": "DelegateResetter", "puzzleNumber": 1, "activeStatusObject": "#sign",
            "resettableTransform": "#door", "resettableAnimator": "#door:AnimatorInterface",
            "animResetTrigger": "Shut"}]}]})");
    GameObject* door = GameObject::Find("Set/Door");
    GameObject* sign = GameObject::Find("Set/Sign");
    auto* anim = door->GetComponent<engine::Animator>();
    auto* fix = Reaction<DelegateResetter>(GameObject::Find("Set/Fix"));
    // Disturbs what the resetter looks after. No level start is called before the first use, so
    // the pose to restore must have been taken when the template was made.
    auto mess = [&] {
        sign->SetActive(false);
        door->transform().SetPosition({9, 9, 9});
        door->transform().SetLocalScale({3, 3, 3});
        anim->SetTrigger("Open");
    };
    mess();
    fix->ResetMe();  // stage 0: not its stage
    EXPECT_FALSE(sign->activeSelf());
    NextStage();
    fix->ResetMe();
    EXPECT_TRUE(sign->activeSelf());
    EXPECT_EQ(door->transform().position(), (Vector3{1, 2, 3}));
    EXPECT_EQ(door->transform().localScale(), (Vector3{1, 2, 1}));
    // GetBool reads whether a trigger is still pending. Open was left pending by the mess, so the
    // reset has to clear it as well as set Shut; otherwise both would be pending at once.
    EXPECT_FALSE(anim->GetBool("Open")) << "the reset trigger is fired alone";
    EXPECT_TRUE(anim->GetBool("Shut"));
    // Displaced again, so that StartLevel has something to put back.
    mess();
    LevelManager::Instance()->ResetCurrentPuzzle();
    fix->StartLevel();
    EXPECT_TRUE(sign->activeSelf());
    EXPECT_EQ(door->transform().position(), (Vector3{1, 2, 3}));
}

TEST_F(VisualReactionTest, CameraTrackSwitchesOnItsEventResetAndLevelStartAndWarnsWithoutAManager) {
    withScreens = true;
    Write("Timelines/Cam.json", R"({"type": "TimelineAsset", "m_Duration": 4, "m_Tracks": [
        {"m_Name": "Props", "m_Type": "Activation"}, {"m_Name": "Camera", "m_Type": "Camera"}]})");
    StartGame();
    Make(R"({"name": "Set", "id": "set", "components": [{"type": "PlayableDirector"},
        {"type": "LevelCameraTrackManager", "dir": "#set:PlayableDirector",
         "levelTimelines": ["Timelines/Cam", "Timelines/Cam", "Timelines/Cam"]},
        {"type": "DelegateCameraTimelineSetter", "camLevelManager": "#set:LevelCameraTrackManager",
         "timelineIndex": 2, "startIndex": 1, "resetIndex": 0}],
        "children": [{"name": "Stray", "components": [{"type": "DelegateCameraTimelineSetter"}]}]})");
    auto* tracks = GameObject::Find("Set")->GetComponent<LevelCameraTrackManager>();
    auto* setter = GameObject::Find("Set")->GetComponent<DelegateCameraTimelineSetter>();
    // The three indexes differ, 1 for the start, 2 for the event and 0 for the reset, so each
    // check shows the effect of the call just before it.
    setter->StartLevel();
    EXPECT_EQ(tracks->CurrentIndex(), 1);
    engine::LogCapture log;
    // Both setters hear the event. The stray one has no camLevelManager and logs a warning, and
    // the other still switches.
    Fire();
    EXPECT_EQ(tracks->CurrentIndex(), 2);
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "Stray")) << "the stray setter names its object";
    // The stage is still 0, the setter's own, so the reset takes effect.
    setter->ResetMe();
    EXPECT_EQ(tracks->CurrentIndex(), 0);
}

}  // namespace
