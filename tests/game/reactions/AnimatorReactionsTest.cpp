// The reactions that drive state machines: the exclusive trigger, the trigger reaction's idle
// resets, the prop's placeholder action clip and its backup controller, and the per-level clips
// keyed by level and stage.
#include <gtest/gtest.h>

#include "engine/anim/AnimatorOverrideController.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "game/core/GameplayConductor.h"
#include "game/core/LevelManager.h"
#include "game/reactions/AnimatorReactions.h"
#include "game/reactions/CharacterPartsReference.h"
#include "game/ui/PuzzleButtonsManager.h"
#include "tests/game/GameFixture.h"

using namespace quillo_test;
using engine::GameObject;
using ESM = EventSubscriptionManager;

namespace {

// Writes one-second clips and two state machines, builds small props from inline JSON, raises game
// events and reads back which triggers are pending and which clips are overridden. The machines
// list states and triggers but no transitions, so nothing uses up a trigger: it stays pending
// until a reaction clears it, and that makes it a record of what ran last. Clips are told apart by
// name.
class AnimatorReactionTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        for (const char* clip : {"Dummy_Idle", "Dummy_Action", "Wave", "Rest", "CorrectStart",
                                 "CorrectFinish", "IncorrectStart", "Idle", "Hop", "Skip", "Bow"})
            Write(std::string("Anim/") + clip + ".json", R"({"type": "AnimationClip", "m_Length": 1})");
        // This machine has two triggers for going idle because the reactions differ:
        // DelegateTriggerAnimator sets toIdle, PropAnimationMgr sets goToIdle. The two Dummy clips
        // are the placeholders that overrides are looked up by.
        Write("Anim/Prop.json", R"({"type": "AnimatorController", "m_Parameters": [
            {"m_Name": "goToAction", "m_Type": "Trigger"}, {"m_Name": "goToIdle", "m_Type": "Trigger"},
            {"m_Name": "wave", "m_Type": "Trigger"}, {"m_Name": "toIdle", "m_Type": "Trigger"}],
            "m_States": [{"m_Name": "Idle", "m_Clip": "Anim/Dummy_Idle"},
                         {"m_Name": "Action", "m_Clip": "Anim/Dummy_Action"}]})");
        // The triggers are the event type with "to" in front, and each state's clip has the
        // state's name, so an override for an outcome is found under the outcome's own name.
        Write("Anim/Staged.json", R"({"type": "AnimatorController", "m_Parameters": [
            {"m_Name": "toCorrectStart", "m_Type": "Trigger"}, {"m_Name": "toCorrectFinish", "m_Type": "Trigger"},
            {"m_Name": "toIncorrectStart", "m_Type": "Trigger"}, {"m_Name": "toIdle", "m_Type": "Trigger"}],
            "m_States": [{"m_Name": "Idle", "m_Clip": "Anim/Idle"},
                         {"m_Name": "CorrectStart", "m_Clip": "Anim/CorrectStart"},
                         {"m_Name": "CorrectFinish", "m_Clip": "Anim/CorrectFinish"},
                         {"m_Name": "IncorrectStart", "m_Clip": "Anim/IncorrectStart"}]})");
    }
    // The argument must be a complete JSON object, as it is pasted in as the template's root. The
    // counter gives each call its own path (Props/A0, Props/A1), so a later prop never replaces an
    // earlier one's file.
    GameObject* Make(const std::string& root) {
        const std::string path = "Props/A" + std::to_string(m_Made++);
        Write(path + ".json", R"({"type": "Template", "root": )" + root + "}");
        return Spawn(path);
    }
    // The triggers pending on `a`, in parameter order.
    static std::vector<std::string> Pending(const engine::Animator* a) {
        // The whole list is returned so that comparing it with a single name also proves that no
        // other trigger is left set.
        std::vector<std::string> out;
        for (const auto& p : a->parameters())
            if (p.type() == engine::AnimatorControllerParameterType::Trigger && a->GetBool(p.name()))
                out.push_back(p.name());
        return out;
    }
    // Null means the machine still runs on its plain controller, with no override layer.
    static const engine::AnimatorOverrideController* Layer(const engine::Animator* a) {
        return dynamic_cast<const engine::AnimatorOverrideController*>(a->runtimeAnimatorController().Get());
    }
    // No layer and no override for the clip both give an empty string. Tests that care about the
    // difference check Layer first.
    static std::string OverrideOf(const engine::Animator* a, const char* base) {
        const auto* layer = Layer(a);
        const auto clip = layer ? layer->GetOverride(std::string_view(base)) : nullptr;
        return clip ? clip->name() : "";
    }
    void Fire(ESM::Event event = &ESM::OnAnimationCorrectDelayEnd) {
        ESM::Raise(event);
        Step();
    }
    using Strings = std::vector<std::string>;

private:
    int m_Made = 0;
};

TEST_F(AnimatorReactionTest, ATriggerFiresAloneAndOnlyTheResetFlagSendsItBackToIdle) {
    StartGame();
    // Three props share the trigger and differ in one setting each: Flag has the defaults (stage
    // 0, reset on), Keep has reset off, Other belongs to stage 1.
    GameObject* set = Make(R"({"name": "Set", "children": [
        {"name": "Flag", "components": [{"type": "Animator", "m_Controller": "Anim/Prop"},
            {"type": "DelegateTriggerAnimator", "trigger": "wave"}]},
        {"name": "Keep", "components": [{"type": "Animator", "m_Controller": "Anim/Prop"},
            {"type": "DelegateTriggerAnimator", "trigger": "wave", "isResetComponent": false}]},
        {"name": "Other", "components": [{"type": "Animator", "m_Controller": "Anim/Prop"},
            {"type": "DelegateTriggerAnimator", "trigger": "wave", "puzzleNumber": 1}]}]})");
    auto anim = [](const char* path) { return GameObject::Find(path)->GetComponent<engine::Animator>(); };
    auto reaction = [](const char* path) {
        return GameObject::Find(path)->GetComponent<DelegateTriggerAnimator>();
    };
    // A different trigger is left pending on all three first. Where it is still there after the
    // event, the reaction did not act.
    for (auto* a : set->GetComponentsInChildren<engine::Animator>()) a->SetTrigger("goToAction");
    Fire();
    EXPECT_EQ(Pending(anim("Set/Flag")), Strings{"wave"}) << "the pending goToAction was cleared first";
    EXPECT_EQ(Pending(anim("Set/Other")), Strings{"goToAction"}) << "not its stage";

    // The capture has to exist before the resets, since the "returning to idle" line is logged
    // during them.
    engine::LogCapture log;
    for (const char* r : {"Set/Flag", "Set/Keep", "Set/Other"}) reaction(r)->ResetMe();
    EXPECT_EQ(Pending(anim("Set/Flag")), Strings{"toIdle"});
    EXPECT_TRUE(log.Has(engine::LogLevel::Info, "Flag returning to idle"));
    EXPECT_EQ(Pending(anim("Set/Keep")), Strings{"wave"}) << "no reset flag: never sent to idle";
    EXPECT_EQ(Pending(anim("Set/Other")), Strings{"goToAction"}) << "a reset at another stage";
    // Flag is left out because its reset has already sent it to idle. Other ignored ResetMe at
    // stage 0 but does answer a level start.
    for (const char* r : {"Set/Keep", "Set/Other"}) reaction(r)->StartLevel();
    EXPECT_EQ(Pending(anim("Set/Keep")), Strings{"wave"});
    EXPECT_EQ(Pending(anim("Set/Other")), Strings{"toIdle"}) << "a level start, whatever the stage";

    // The hero's machine instead of an own one; none at all is reported by name.
    GameObject* hero = GameObject::Create("Hero");
    // The hero stays inactive while it is put together, so its animator and controller are in
    // place before it wakes.
    hero->SetActive(false);
    auto* parts = hero->AddComponent<CharacterPartsReference>();
    auto* heroAnim = hero->AddComponent<engine::Animator>();
    heroAnim->SetRuntimeAnimatorController(engine::Resources::Load<engine::AnimatorController>("Anim/Prop"));
    parts->charAnimator = heroAnim;
    hero->SetActive(true);
    Make(R"({"name": "Cue", "components": [{"type": "DelegateTriggerAnimator", "trigger": "wave",
                                             "useCharacterAnimator": true}]})");
    Make(R"({"name": "Mute", "components": [{"type": "DelegateTriggerAnimator", "trigger": "wave"}]})");
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "The Animator Trigger Delegate on Mute has no animator!"));
    // Cue has no Animator of its own, so this one can only have come from the hero's parts.
    EXPECT_EQ(GameObject::Find("Cue")->GetComponent<DelegateTriggerAnimator>()->Anim(), heroAnim);
    // Mute is in the scene too and gets the same event; with no machine to drive it has to let it
    // pass.
    Fire();
    EXPECT_EQ(Pending(heroAnim), Strings{"wave"});
}

TEST_F(AnimatorReactionTest, APropPlaysItsActionThroughOneLayerAndEveryResetReturnsTheBackup) {
    StartGame();
    Make(R"({"name": "Set", "children": [
        {"name": "Plain", "components": [{"type": "Animator", "m_Controller": "Anim/Prop"},
            {"type": "PropAnimationMgr", "actionClip": "Anim/Wave", "puzzleNumber": 1}]},
        {"name": "Idling", "components": [{"type": "Animator", "m_Controller": "Anim/Prop"},
            {"type": "PropAnimationMgr", "actionClip": "Anim/Wave", "idleClip": "Anim/Rest", "puzzleNumber": 1}]}]})");
    auto* plain = GameObject::Find("Set/Plain")->GetComponent<engine::Animator>();
    auto* idling = GameObject::Find("Set/Idling")->GetComponent<engine::Animator>();
    // Kept as a pointer, because the reset must bring back this very controller and not an equal
    // one.
    const auto* original = plain->runtimeAnimatorController().Get();
    EXPECT_EQ(Layer(plain), nullptr) << "without an idle clip the machine keeps its controller";
    ASSERT_NE(Layer(idling), nullptr);
    EXPECT_EQ(OverrideOf(idling, "Dummy_Idle"), "Rest");
    const auto* idleLayer = Layer(idling);

    Fire();
    EXPECT_TRUE(Pending(plain).empty()) << "stage 0 is not theirs";
    // Finishing an animation moves the stage from 0 to 1, the puzzleNumber of both props.
    LevelManager::Instance()->OnAnimationFinished();  // stage 1, where both act
    Fire();
    for (auto* a : {plain, idling}) {
        EXPECT_EQ(OverrideOf(a, "Dummy_Action"), "Wave");
        EXPECT_EQ(Pending(a), Strings{"goToAction"});
    }
    // Plain had no layer until this action; the one it has now is remembered to check that it is
    // used again.
    const auto* actionLayer = Layer(plain);
    EXPECT_EQ(Layer(idling), idleLayer) << "made once, when created";

    // Any reset, at any stage: the backup comes back and the machine goes to idle.
    LevelManager::Instance()->ResetCurrentPuzzle();
    // The stage is back at 0 while both props are set to 1, and the reset still works on them.
    // DelegateTriggerAnimator, in contrast, ignores a reset at another stage.
    for (auto* r : world.FindObjectsOfType<PropAnimationMgr>()) r->ResetMe();
    EXPECT_EQ(plain->runtimeAnimatorController().Get(), original);
    EXPECT_EQ(Layer(idling), idleLayer) << "with an idle clip the layer is the backup";
    EXPECT_EQ(OverrideOf(idling, "Dummy_Action"), "Wave") << "so the action clip stays in it";
    // A single pending trigger also shows that goToAction from the action was cleared.
    for (auto* a : {plain, idling}) EXPECT_EQ(Pending(a), Strings{"goToIdle"});
    // From 0 the stage goes to 1 again, so the next event is theirs once more.
    LevelManager::Instance()->OnAnimationFinished();
    Fire();
    EXPECT_EQ(Layer(plain), actionLayer) << "the same layer plays the action again";

    engine::LogCapture log;
    Make(R"({"name": "Bare", "components": [{"type": "PropAnimationMgr", "actionClip": "Anim/Wave"}]})");
    EXPECT_TRUE(
        log.Has(engine::LogLevel::Warning, "Prop animator manager for Bare has no animator assigned!"));
    // The call goes to all three managers directly, whatever the stage; the one without an
    // animator must get through it without touching a machine.
    for (auto* r : world.FindObjectsOfType<PropAnimationMgr>()) r->Execute();  // the bare one does nothing
}

TEST_F(AnimatorReactionTest, PerLevelClipsPlayByLevelAndStageAndAFinishedOutcomeCountsTheStageItEnded) {
    StartGame();
    // L1 is level 0: the walk, then puzzle 1 (wants A) and puzzle 2 (wants B).
    Make(R"({"name": "Fox", "components": [{"type": "Animator", "m_Controller": "Anim/Staged"},
        {"type": "SimpleAnimatorEventDelegate", "triggers": [
            {"level_Puzzle": [0, 0], "eventType": "CorrectFinish", "clip": "Anim/Hop"},
            {"level_Puzzle": [0, 1], "eventType": "CorrectStart", "clip": "Anim/Skip"},
            {"level_Puzzle": [0, 1], "eventType": "CorrectStart", "clip": "Anim/Bow"},
            {"level_Puzzle": [0, 1], "eventType": "IncorrectStart", "clip": "Anim/Skip"},
            {"level_Puzzle": [1, 1], "eventType": "CorrectStart", "clip": "Anim/Hop"},
            {"level_Puzzle": [0, 1], "eventType": "PremiumStart", "clip": "Anim/Hop"}]}]})");
    // Each row pairs a level and a stage with an event type. Besides the rows that play, there is
    // one for another level ([1, 1]) and one for PremiumStart, which this machine has no trigger
    // or state for.
    auto* fox = GameObject::Find("Fox")->GetComponent<engine::Animator>();
    ASSERT_NE(Layer(fox), nullptr) << "a layer over the machine when enabled";
    auto* conductor = world.FindObjectOfType<GameplayConductor>();
    conductor->PlayLevel();
    ASSERT_TRUE(RunUntil("OnAnimationCorrectFinished"));
    // The stage has already moved on when the finish is handled, so the row for the walk, [0, 0],
    // is matched by 1 - 1 = 0 and not by the current stage.
    EXPECT_EQ(LevelManager::Instance()->CurrentPuzzle(), 1);
    EXPECT_EQ(OverrideOf(fox, "CorrectFinish"), "Hop") << "the walk's row: stage 1 - 1";
    EXPECT_EQ(Pending(fox), Strings{"toCorrectFinish"});

    PuzzleButtonsManager::Instance()->OptionB();  // wrong: taken from the press itself
    // Nothing steps the game between the press and this check, so the trigger was set inside the
    // press itself. It also replaced the pending toCorrectFinish.
    EXPECT_EQ(Pending(fox), Strings{"toIncorrectStart"});
    // Skip appears in a CorrectStart row too. Overrides are kept per outcome, so the same clip can
    // serve both without conflict.
    EXPECT_EQ(OverrideOf(fox, "IncorrectStart"), "Skip");
    ASSERT_TRUE(RunUntil("OnAnimationIncorrectFinished"));
    conductor->ResetPuzzle();
    EXPECT_EQ(Pending(fox), Strings{"toIdle"});

    PuzzleButtonsManager::Instance()->OptionA();
    // Skip is applied first and Bow second, to the same CorrectStart clip, so Bow is what remains.
    // The [1, 1] row would give Hop, but it is for level 1.
    EXPECT_EQ(OverrideOf(fox, "CorrectStart"), "Bow") << "both rows apply; the later one's clip stays";
    EXPECT_EQ(Pending(fox), Strings{"toCorrectStart"});
    ASSERT_TRUE(RunUntil("OnAnimationCorrectFinished"));
    // The stage that ended is 1, and the one CorrectFinish row is for stage 0. With no match
    // nothing is cleared or set, so the trigger from the start of the answer is still pending.
    EXPECT_EQ(Pending(fox), Strings{"toCorrectStart"}) << "no row for stage 1's finish";
}

}  // namespace
