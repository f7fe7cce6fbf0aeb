#pragma once
// Reactions and helpers that drive animation state machines from game events: fire a named
// trigger, play a designer's action clip through a prop's placeholder state, play per-level
// per-stage clips through placeholder states named after the events, and a small trigger
// adapter for the restorer reaction.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorOverrideController.h"
#include "engine/content/AssetRef.h"
#include "engine/scene/Behaviour.h"
#include "game/reactions/AnimationEventDelegate.h"

// Fires `triggerName` on `anim` as the only pending trigger: every trigger parameter is reset
// first, so an earlier trigger not yet taken cannot fire after this one. A name the state
// machine lacks fires nothing (the others are reset all the same). Null `anim` does nothing.
void FireExclusiveTrigger(engine::Animator* anim, std::string_view triggerName);

// Fires one named trigger of a state machine; sends it back to idle on resets and level starts.
class DelegateTriggerAnimator : public AnimationEventDelegate {
public:
    void Awake() override;
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override;
    void TriggerAnim(std::string_view triggerName);
    void DescribeContent(ReactionContentRules& rules) const override;

    // "Animator trigger properties"
    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("anim", anim);
        v("trigger", trigger);
        v("useCharacterAnimator", useCharacterAnimator);
    }

    engine::Animator* Anim() const { return anim.Get(); }

private:
    engine::Ref<engine::Animator> anim;  // the own object's when unset
    std::string trigger;
    bool useCharacterAnimator = false;  // the main character's state machine instead
};

// Plays a designer's clip as a prop's action: the clip goes into the placeholder action state
// ("Dummy_Action") of an override layer over the prop's state machine; resets return to idle.
class PropAnimationMgr : public AnimationEventDelegate {
public:
    void Awake() override;
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override;
    void TriggerAnim(std::string_view triggerName);
    void DescribeContent(ReactionContentRules& rules) const override;

    // "Prop animation properties"
    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("anim", anim);
        v("actionClip", actionClip);
        v("idleClip", idleClip);
    }

    static constexpr const char* kIdleClip = "Dummy_Idle";
    static constexpr const char* kActionClip = "Dummy_Action";

private:
    void ReturnToIdle();

    engine::Ref<engine::Animator> anim;  // the own object's when unset
    engine::AssetRef<engine::AnimationClip> actionClip;
    engine::AssetRef<engine::AnimationClip> idleClip;  // none keeps the machine's own idle clip
    // Made once when created; the backup is what resets go back to: the plain controller, or
    // with an idle clip the layer itself (so the action clip set on it later stays there).
    std::shared_ptr<engine::AnimatorOverrideController> overrideController;
    engine::AssetRef<engine::RuntimeAnimatorController> backupController;
};

// Per level and stage, plays a clip at an outcome event through the placeholder state named
// after the event ("CorrectStart", ...), reached by the trigger "to" + that name.
class SimpleAnimatorEventDelegate : public engine::Behaviour {
public:
    struct AnimatorTriggerPerEvent {
        // [level, stage] as the level manager counts them (stage 0 is the opening walk).
        std::pair<int32_t, int32_t> level_Puzzle{0, 0};
        GameEventType eventType = GameEventType::CorrectStart;
        engine::AssetRef<engine::AnimationClip> clip;

        template <class V>
        void Fields(V& v) {
            v("level_Puzzle", level_Puzzle);
            v("eventType", eventType);
            v("clip", clip);
        }
    };

    void OnEnable() override;
    void OnDisable() override;

    void CorrectStart() { ExecuteTrigger(GameEventType::CorrectStart); }
    void IncorrectStart() { ExecuteTrigger(GameEventType::IncorrectStart); }
    void CorrectDelayEnd() { ExecuteTrigger(GameEventType::CorrectDelayEnd); }
    void CorrectFinished() { ExecuteTrigger(GameEventType::CorrectFinish); }
    void IncorrectConclusion() { ExecuteTrigger(GameEventType::IncorrectConclusion); }
    void ResetMe() { ExecuteTrigger(GameEventType::Reset); }

    void ExecuteTrigger(GameEventType et);
    static std::string_view EventTypeToStateName(GameEventType et);
    void TriggerAnim(std::string_view triggerName);

    template <class V>
    void Fields(V& v) {
        v("triggers", triggers);
        v("anim", anim);
    }

protected:
    // Made at every enable, over whatever controller is current then.
    std::shared_ptr<engine::AnimatorOverrideController> animatorOverrideController;

private:
    void Subscribe(bool add);

    std::vector<AnimatorTriggerPerEvent> triggers;
    engine::Ref<engine::Animator> anim;  // the own object's when unset
};

// Fires a named trigger on its state machine, for the restorer reaction.
class AnimatorInterface : public engine::Behaviour {
public:
    void Awake() override;
    void TriggerAnim(std::string_view s);

    template <class V>
    void Fields(V& v) {
        v("anim", anim);
    }

    engine::Ref<engine::Animator> anim;  // the own object's when unset
};
