/*
 * Turns hub events into animator triggers. The two AnimationEventDelegate kinds get their delayed
 * Execute and their resets from the base class, while SimpleAnimatorEventDelegate subscribes to
 * the hub itself and picks its clips by level and stage. Clips go into named placeholders of an
 * override layer built over the animator's controller, and a clip is put there before the trigger
 * that plays it. Each TriggerAnim ends in FireExclusiveTrigger, so a newer trigger replaces one
 * still pending on the same animator.
 */
#include "game/reactions/AnimatorReactions.h"

#include <algorithm>

#include "engine/runtime/Log.h"
#include "game/core/LevelManager.h"
#include "game/reactions/CharacterPartsReference.h"

using Hub = EventSubscriptionManager;

namespace {

// The pointer converts to one of its const base type that shares ownership, so the layer is passed
// on rather than cloned.
engine::AssetRef<engine::RuntimeAnimatorController> AsController(
    const std::shared_ptr<engine::AnimatorOverrideController>& layer) {
    return engine::AssetRef<engine::RuntimeAnimatorController>(
        std::shared_ptr<const engine::RuntimeAnimatorController>(layer));
}

}  // namespace

void FireExclusiveTrigger(engine::Animator* anim, std::string_view triggerName) {
    if (!anim) return;
    for (const engine::AnimatorControllerParameter& p : anim->parameters())
        if (p.type() == engine::AnimatorControllerParameterType::Trigger) anim->ResetTrigger(p.nameHash());
    anim->SetTrigger(triggerName);
}

// ---------------------------------------------------------------- trigger reaction

void DelegateTriggerAnimator::Awake() {
    // The character's animator replaces whatever the level set in anim; if the registry does not
    // exist yet, anim stays as it was.
    if (useCharacterAnimator) {
        if (CharacterPartsReference* parts = CharacterPartsReference::Instance()) anim = parts->charAnimator;
    } else if (!anim) {
        anim = GetComponent<engine::Animator>();
    }
    if (!anim)
        engine::Log::Warning("The Animator Trigger Delegate on " + gameObject().name() + " has no animator!");
}

void DelegateTriggerAnimator::Execute() { TriggerAnim(trigger); }

void DelegateTriggerAnimator::ResetMe() {
    // The base calls this for both level and puzzle resets, so the stage check keeps reactions of
    // other stages from sending a shared animator to idle. StartLevel has no such check.
    if (!isResetComponent || !IsCurrentStage() || !anim) return;
    engine::Log::Info(anim->gameObject().name() + " returning to idle");
    TriggerAnim("toIdle");
}

void DelegateTriggerAnimator::StartLevel() {
    if (isResetComponent) TriggerAnim("toIdle");
}

void DelegateTriggerAnimator::TriggerAnim(std::string_view triggerName) {
    FireExclusiveTrigger(anim.Get(), triggerName);
}

void DelegateTriggerAnimator::DescribeContent(ReactionContentRules& rules) const {
    if (useCharacterAnimator) return;  // the character's machine is not in the level file
    // With true, the second entry names the field that holds the trigger; with false it is the
    // trigger itself.
    rules.triggers.push_back({"anim", "trigger", true});
    if (isResetComponent) rules.triggers.push_back({"anim", "toIdle", false});
}

// ---------------------------------------------------------------- prop action clip

void PropAnimationMgr::Awake() {
    if (!anim) anim = GetComponent<engine::Animator>();
    engine::Animator* a = anim.Get();
    // Returning here leaves overrideController null, which is what makes Execute and ReturnToIdle
    // do nothing.
    if (!a || !a->runtimeAnimatorController()) {
        engine::Log::Warning("Prop animator manager for " + gameObject().name() +
                             " has no animator assigned!");
        return;
    }
    // The plain controller is kept first, as the layer's base. With an idle clip the layer then
    // becomes the backup, because going back to the plain controller on a reset would lose that
    // clip.
    backupController = a->runtimeAnimatorController();
    overrideController = std::make_shared<engine::AnimatorOverrideController>(backupController);
    if (idleClip) {
        overrideController->SetOverride(kIdleClip, idleClip);
        a->SetRuntimeAnimatorController(AsController(overrideController));
        backupController = AsController(overrideController);
    }
}

void PropAnimationMgr::Execute() {
    engine::Animator* a = anim.Get();
    if (!a || !overrideController) return;
    // The clip goes in before the trigger, so the action state already holds it when entered. The
    // controller is set again because a reset may have put the plain one back.
    overrideController->SetOverride(kActionClip, actionClip);
    a->SetRuntimeAnimatorController(AsController(overrideController));
    TriggerAnim("goToAction");
}

void PropAnimationMgr::ReturnToIdle() {
    engine::Animator* a = anim.Get();
    if (!a || !overrideController) return;
    // The controller is swapped first, so the trigger is set on the one that will play idle.
    a->SetRuntimeAnimatorController(backupController);
    TriggerAnim("goToIdle");
}

// Every reset goes back to idle, whatever the stage.
void PropAnimationMgr::ResetMe() { ReturnToIdle(); }
void PropAnimationMgr::StartLevel() { ReturnToIdle(); }

void PropAnimationMgr::TriggerAnim(std::string_view triggerName) {
    FireExclusiveTrigger(anim.Get(), triggerName);
}

void PropAnimationMgr::DescribeContent(ReactionContentRules& rules) const {
    rules.required.push_back("actionClip");
    rules.triggers.push_back({"anim", "goToAction", false});
    rules.triggers.push_back({"anim", "goToIdle", false});
}

// ---------------------------------------------------------------- per-level clips

void SimpleAnimatorEventDelegate::Subscribe(bool add) {
    Hub* hub = Hub::Instance();
    if (!hub) return;
    // One list serves both adding and removing, so each event added here is also removed on
    // disable.
    auto apply = [&](AUX::VoidDelegate& event, void (SimpleAnimatorEventDelegate::*handler)()) {
        if (add)
            event += {this, handler};
        else
            event -= {this, handler};
    };
    apply(hub->OnAnimationCorrectStart, &SimpleAnimatorEventDelegate::CorrectStart);
    // The wrong answer is taken from the press itself, not from the start of its animation.
    apply(hub->OnIncorrectButtonPressed, &SimpleAnimatorEventDelegate::IncorrectStart);
    apply(hub->OnAnimationCorrectDelayEnd, &SimpleAnimatorEventDelegate::CorrectDelayEnd);
    apply(hub->OnAnimationCorrectFinished, &SimpleAnimatorEventDelegate::CorrectFinished);
    apply(hub->OnAnimationIncorrectDelayEnd, &SimpleAnimatorEventDelegate::IncorrectConclusion);
    apply(hub->OnLevelReset, &SimpleAnimatorEventDelegate::ResetMe);
    apply(hub->OnPuzzleReset, &SimpleAnimatorEventDelegate::ResetMe);
}

void SimpleAnimatorEventDelegate::OnEnable() {
    Subscribe(true);
    if (!anim) anim = GetComponent<engine::Animator>();
    engine::Animator* a = anim.Get();
    if (!a || !a->runtimeAnimatorController()) return;
    animatorOverrideController =
        std::make_shared<engine::AnimatorOverrideController>(a->runtimeAnimatorController());
    a->SetRuntimeAnimatorController(AsController(animatorOverrideController));
}

void SimpleAnimatorEventDelegate::OnDisable() { Subscribe(false); }

std::string_view SimpleAnimatorEventDelegate::EventTypeToStateName(GameEventType et) {
    switch (et) {
        case GameEventType::CorrectStart:
            return "CorrectStart";
        case GameEventType::IncorrectStart:
            return "IncorrectStart";
        case GameEventType::IncorrectConclusion:
            return "IncorrectConclusion";
        case GameEventType::CorrectDelayEnd:
            return "CorrectDelayEnd";
        case GameEventType::CorrectFinish:
            return "CorrectFinish";
        case GameEventType::Reset:
            return "Idle";
        default:
            return "";
    }
}

void SimpleAnimatorEventDelegate::ExecuteTrigger(GameEventType et) {
    if (et == GameEventType::Reset) {
        TriggerAnim("toIdle");
        return;
    }
    const LevelManager* level = LevelManager::Instance();
    if (!level) return;
    // Example: the correct outcome of stage 3 finishes when the manager already says 4, so 4 - 1 =
    // 3 finds the rows written for stage 3. A stage of 0 stays 0.
    std::pair<int32_t, int32_t> key{level->CurrentLevel(), level->CurrentPuzzle()};
    // The level manager has already moved on when the correct outcome finishes.
    if (et == GameEventType::CorrectFinish) key.second = std::max(0, key.second - 1);
    for (const AnimatorTriggerPerEvent& row : triggers) {
        // The loop goes on after a match: with two rows for the same level, stage and event, the
        // later one's clip is set last.
        if (row.level_Puzzle != key || row.eventType != et) continue;
        const std::string_view name = EventTypeToStateName(et);
        if (animatorOverrideController) animatorOverrideController->SetOverride(name, row.clip);
        TriggerAnim("to" + std::string(name));
    }
}

void SimpleAnimatorEventDelegate::TriggerAnim(std::string_view triggerName) {
    FireExclusiveTrigger(anim.Get(), triggerName);
}

// ---------------------------------------------------------------- adapter

void AnimatorInterface::Awake() {
    // With neither a set reference nor an Animator on this object, anim stays null and TriggerAnim
    // does nothing.
    if (!anim) anim = GetComponent<engine::Animator>();
}

void AnimatorInterface::TriggerAnim(std::string_view s) { FireExclusiveTrigger(anim.Get(), s); }
