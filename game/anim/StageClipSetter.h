#pragma once
// Per-stage clips for the character's one animation state machine: its generic states (walk,
// idle, correct, wrong, premium) play the clips the level's AnimationData gives for the current
// stage, written into a clip-override layer over the machine's own controller and applied in
// one step; the hub's outcome events drive the machine by triggers. Two generations share the
// mechanism: `StageClipSetter` (bool parameters and its own trigger names) and
// `n_StageClipSetter` (one trigger per transition), the one level loading initializes.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/scene/Behaviour.h"
#include "game/core/LevelData.h"

// (base clip, override clip) pairs of an override layer, addressed by the base clip's name.
class AnimationClipOverrides {
public:
    AnimationClipOverrides() = default;
    explicit AnimationClipOverrides(int capacity) { m_Pairs.reserve(capacity > 0 ? capacity : 0); }

    // The override of the first pair whose base clip is called `name` (exact); null when none is.
    engine::AssetRef<engine::AnimationClip> Get(std::string_view name) const;
    // Replaces the override of the first pair whose base clip is called `name`; no such pair,
    // no change.
    void Set(std::string_view name, engine::AssetRef<engine::AnimationClip> clip);

    std::vector<engine::AnimationClipPair>& pairs() { return m_Pairs; }
    const std::vector<engine::AnimationClipPair>& pairs() const { return m_Pairs; }

private:
    std::vector<engine::AnimationClipPair> m_Pairs;
};

// What both generations share. A kind gives its six slot names and its nine handlers.
class StageClipSetterBase : public engine::Behaviour {
public:
    // Keeps `animData` as the level's stage clips and applies stage 0.
    void InitializeAnimations(engine::AssetRef<AnimationData> animData);
    // Applies the level manager's current stage (called by name, half a second after a walk).
    void SetAnimationClipsInvoke();

    virtual void CorrectStart() {}
    virtual void CorrectDelayEnd() {}
    virtual void CorrectFinished() {}
    virtual void IncorrectStart() {}
    virtual void IncorrectConclusion() {}
    virtual void LevelReset() {}
    virtual void PuzzleReset() {}
    virtual void LevelLoad() {}
    virtual void PremiumButtonPressed() {}

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The layer installed over the machine's controller (null without an animator).
    const engine::AnimatorOverrideController* overrideLayer() const { return overrideController.get(); }
    const AnimationData* stageClips() const { return puzzleClips.Get(); }

protected:
    // Slot names in the order the stage's clips are written: wait, correct, incorrect start,
    // incorrect conclusion, premium, walk.
    using Slots = std::array<std::string_view, 6>;
    virtual Slots SlotNames() const = 0;

    void SetAnimationStatesForPuzzle(int puzzleNumber);
    // Resets every trigger of the machine, then sets `triggerName`: only the newest is pending.
    void TriggerAnim(std::string_view triggerName);
    void SetBool(std::string_view name, bool value);
    // The level manager's current stage, -1 without one.
    static int CurrentStage();

    std::shared_ptr<engine::AnimatorOverrideController> overrideController;
    AnimationClipOverrides overrides;

private:
    void Subscribe(bool add);

    engine::Ref<engine::Animator> anim;
    engine::AssetRef<AnimationData> puzzleClips;
};

enum class AnimationClipEnum : int32_t {
    Walk = 0,
    Correct = 1,
    Incorrect = 2,
    IncorrectConclusion = 3,
    Premium = 4,
    Wait = 5
};

class StageClipSetter : public StageClipSetterBase {
public:
    // The slots a stage writes its clips into (SlotNames reads them).
    std::map<AnimationClipEnum, std::string> clipNames = {
        {AnimationClipEnum::Correct, "Correct"},
        {AnimationClipEnum::Incorrect, "Incorrect"},
        {AnimationClipEnum::IncorrectConclusion, "IncorrectConclusion"},
        {AnimationClipEnum::Premium, "Premium"},
        {AnimationClipEnum::Wait, "Wait"},
        {AnimationClipEnum::Walk, "Walk"}};

    void CorrectStart() override;
    void CorrectDelayEnd() override;
    void CorrectFinished() override;
    void IncorrectStart() override;
    void IncorrectConclusion() override;
    void LevelReset() override;
    void PuzzleReset() override;
    void LevelLoad() override;
    void PremiumButtonPressed() override;

    template <class V>
    void Fields(V&) {}

protected:
    Slots SlotNames() const override;
};

enum class n_AnimationClipEnum : int32_t {
    Walk = 0,
    CorrectStart = 1,
    IncorrectStart = 2,
    IncorrectConclusion = 3,
    Premium = 4,
    Idle = 5
};

class n_StageClipSetter : public StageClipSetterBase {
public:
    // Filled for content and tools; the slots written are fixed (SlotNames).
    std::map<n_AnimationClipEnum, std::string> clipNames = {
        {n_AnimationClipEnum::CorrectStart, "CorrectStart"},
        {n_AnimationClipEnum::IncorrectStart, "IncorrectStart"},
        {n_AnimationClipEnum::IncorrectConclusion, "IncorrectConclusion"},
        {n_AnimationClipEnum::Premium, "PremiumStart"},
        {n_AnimationClipEnum::Idle, "Idle"},
        {n_AnimationClipEnum::Walk, "Walk"}};

    void CorrectStart() override;
    void CorrectDelayEnd() override;
    void CorrectFinished() override;
    void IncorrectStart() override;
    void IncorrectConclusion() override;
    void LevelReset() override;
    void PuzzleReset() override;
    void LevelLoad() override;
    void PremiumButtonPressed() override;

    bool IsPremium() const { return isPremium; }

    template <class V>
    void Fields(V&) {}

protected:
    Slots SlotNames() const override;

private:
    bool isPremium = false;
};
