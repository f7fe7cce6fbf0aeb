/*
 * Gives an animator's fixed states new clips for each stage of a level and turns hub events into
 * animator triggers and bools. Awake wraps the animator's controller in an override layer and
 * copies out its clip pairs; OnEnable binds the handlers. InitializeAnimations supplies the
 * level's clips, after which SetAnimationStatesForPuzzle edits the copied pairs and hands them
 * back to the layer. The two derived kinds differ in slot names, trigger names and how they
 * remember a premium press.
 */
#include "game/anim/StageClipSetter.h"

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/LevelManager.h"

using ESM = EventSubscriptionManager;

engine::AssetRef<engine::AnimationClip> AnimationClipOverrides::Get(std::string_view name) const {
    for (const auto& [base, clip] : m_Pairs)
        if (base && base->name() == name) return clip;
    return nullptr;
}

void AnimationClipOverrides::Set(std::string_view name, engine::AssetRef<engine::AnimationClip> clip) {
    for (auto& pair : m_Pairs) {
        if (pair.first && pair.first->name() == name) {
            pair.second = std::move(clip);
            return;
        }
    }
}

void StageClipSetterBase::Awake() {
    engine::Animator* a = GetComponent<engine::Animator>();
    if (!a || !a->runtimeAnimatorController()) {
        // Without a machine the handlers still run; they have nothing to drive.
        engine::Log::Warning(GetName() + ": no animator with a controller on '" + gameObject().name() +
                             "'; stage clips and triggers do nothing");
        return;
    }
    anim = a;
    // The layer wraps the controller the animator has now, so it is built before the call below
    // puts the layer in that controller's place.
    overrideController = std::make_shared<engine::AnimatorOverrideController>(a->runtimeAnimatorController());
    overrides = AnimationClipOverrides(overrideController->overridesCount());
    // Set only replaces the clip of an existing pair, so without this fill every stage write would
    // find no match and change nothing.
    overrideController->GetOverrides(overrides.pairs());
    a->SetRuntimeAnimatorController(engine::AssetRef<engine::RuntimeAnimatorController>(overrideController));
}

void StageClipSetterBase::Subscribe(bool add) {
    ESM* hub = ESM::Instance();
    if (!hub) return;
    using Handler = void (StageClipSetterBase::*)();
    // One table serves both directions, so each removal names the same target and method as its
    // addition. The methods are virtual, so a call through these base pointers reaches the derived
    // kind's override.
    const std::pair<ESM::Event, Handler> table[] = {
        {&ESM::OnAnimationCorrectStart, &StageClipSetterBase::CorrectStart},
        {&ESM::OnAnimationCorrectDelayEnd, &StageClipSetterBase::CorrectDelayEnd},
        {&ESM::OnAnimationCorrectFinished, &StageClipSetterBase::CorrectFinished},
        {&ESM::OnAnimationIncorrectStart, &StageClipSetterBase::IncorrectStart},
        {&ESM::OnAnimationIncorrectDelayEnd, &StageClipSetterBase::IncorrectConclusion},
        {&ESM::OnLevelReset, &StageClipSetterBase::LevelReset},
        {&ESM::OnPuzzleReset, &StageClipSetterBase::PuzzleReset},
        {&ESM::OnLevelLoad, &StageClipSetterBase::LevelLoad},
        {&ESM::OnPremiumButtonPressed, &StageClipSetterBase::PremiumButtonPressed},
    };
    for (const auto& [event, handler] : table) {
        if (add)
            (hub->*event) += {this, handler};
        else
            (hub->*event) -= {this, handler};
    }
}

void StageClipSetterBase::OnEnable() { Subscribe(true); }
void StageClipSetterBase::OnDisable() { Subscribe(false); }
void StageClipSetterBase::OnDestroy() { Subscribe(false); }

void StageClipSetterBase::InitializeAnimations(engine::AssetRef<AnimationData> animData) {
    puzzleClips = std::move(animData);
    SetAnimationStatesForPuzzle(0);
}

void StageClipSetterBase::SetAnimationClipsInvoke() { SetAnimationStatesForPuzzle(CurrentStage()); }

int StageClipSetterBase::CurrentStage() {
    LevelManager* level = LevelManager::Instance();
    return level ? level->CurrentPuzzle() : -1;
}

void StageClipSetterBase::SetAnimationStatesForPuzzle(int puzzleNumber) {
    // No clips yet, or a stage past the last one: the clips stay as they are.
    const AnimationData* data = puzzleClips.Get();
    // With three stages, 0 to 2 pass, while 3 and the -1 from CurrentStage return before anything
    // is written.
    if (!data || !overrideController || puzzleNumber < 0 ||
        static_cast<size_t>(puzzleNumber) >= data->puzzleClips.size())
        return;
    const AnimationClips& stage = data->puzzleClips[static_cast<size_t>(puzzleNumber)];
    const Slots slots = SlotNames();
    // Same order as Slots: entry i goes into the slot named by entry i, so both lists must change
    // together.
    const engine::AssetRef<engine::AnimationClip>* clips[] = {
        &stage.c_wait,    &stage.c_correct,     &stage.c_incorrectStart, &stage.c_incorrectConclusion,
        &stage.c_premium, &stage.c_walkToTarget};
    // An empty name skips just that slot. A clip the stage leaves null is still written and
    // replaces the previous stage's.
    for (size_t i = 0; i < slots.size(); ++i)
        if (!slots[i].empty()) overrides.Set(slots[i], *clips[i]);
    overrideController->ApplyOverrides(overrides.pairs());
}

void StageClipSetterBase::TriggerAnim(std::string_view triggerName) {
    engine::Animator* a = anim.Get();
    if (!a) return;
    // If "next" is still pending when "fail" arrives, it is cleared here and cannot fire a correct
    // transition after the failure. Bools such as "walkBool" keep their value.
    for (const engine::AnimatorControllerParameter& p : a->parameters())
        if (p.type() == engine::AnimatorControllerParameterType::Trigger) a->ResetTrigger(p.nameHash());
    a->SetTrigger(triggerName);
}

void StageClipSetterBase::SetBool(std::string_view name, bool value) {
    if (engine::Animator* a = anim.Get()) a->SetBool(name, value);
}

// ---------------------------------------------------------------- first generation

StageClipSetterBase::Slots StageClipSetter::SlotNames() const {
    // This generation writes through its slot names; a name taken out of the map matches no clip.
    const auto name = [this](AnimationClipEnum e) -> std::string_view {
        const auto it = clipNames.find(e);
        return it == clipNames.end() ? std::string_view() : std::string_view(it->second);
    };
    using E = AnimationClipEnum;
    // Follows the Slots order, not the enum's values: Wait (5) comes first and Walk (0) last.
    return {name(E::Wait),    name(E::Correct), name(E::Incorrect), name(E::IncorrectConclusion),
            name(E::Premium), name(E::Walk)};
}

void StageClipSetter::CorrectStart() {
    SetAnimationStatesForPuzzle(CurrentStage());
    TriggerAnim("next");
}
void StageClipSetter::CorrectDelayEnd() {
    SetBool("Premium", false);
    SetBool("walkBool", true);
}
void StageClipSetter::CorrectFinished() {
    SetBool("walkBool", false);
    TriggerAnim("wait");
    // Called by name, so the string must follow a rename of the method. The stage is read when the
    // call fires, not when it is scheduled.
    Invoke("SetAnimationClipsInvoke", 0.5f);
}
void StageClipSetter::IncorrectStart() { TriggerAnim("fail"); }
void StageClipSetter::IncorrectConclusion() { TriggerAnim("failConclusion"); }
void StageClipSetter::LevelReset() {
    // Stage 0 is given outright, so the result does not depend on whether the level manager has
    // already handled the same reset.
    SetAnimationStatesForPuzzle(0);
    TriggerAnim("ResetLevel");
}
void StageClipSetter::PuzzleReset() { TriggerAnim("ResetPuzzle"); }
void StageClipSetter::LevelLoad() { SetAnimationStatesForPuzzle(CurrentStage()); }
void StageClipSetter::PremiumButtonPressed() { SetBool("Premium", true); }

// ---------------------------------------------------------------- second generation

StageClipSetterBase::Slots n_StageClipSetter::SlotNames() const {
    static const Slots slots = {"Idle",         "CorrectStart", "IncorrectStart", "IncorrectConclusion",
                                "PremiumStart", "Walk"};
    return slots;
}

void n_StageClipSetter::CorrectStart() {
    SetAnimationStatesForPuzzle(CurrentStage());
    // A premium press must come before this event to count: isPremium is then true and
    // "toPremiumStart" is sent. The flag holds until CorrectDelayEnd or a reset.
    TriggerAnim(isPremium ? "toPremiumStart" : "toCorrectStart");
}
void n_StageClipSetter::CorrectDelayEnd() {
    isPremium = false;
    TriggerAnim("toWalk");
}
void n_StageClipSetter::CorrectFinished() {
    TriggerAnim("toIdle");
    Invoke("SetAnimationClipsInvoke", 0.5f);
}
void n_StageClipSetter::IncorrectStart() { TriggerAnim("toIncorrectStart"); }
void n_StageClipSetter::IncorrectConclusion() { TriggerAnim("toIncorrectConclusion"); }
void n_StageClipSetter::LevelReset() {
    SetAnimationStatesForPuzzle(0);
    isPremium = false;
    TriggerAnim("toIdle");
}
// Leaves the clips as they are, since the stage is unchanged; clearing isPremium keeps an earlier
// premium press from deciding the retry's CorrectStart.
void n_StageClipSetter::PuzzleReset() {
    isPremium = false;
    TriggerAnim("toIdle");
}
void n_StageClipSetter::LevelLoad() { SetAnimationStatesForPuzzle(CurrentStage()); }
void n_StageClipSetter::PremiumButtonPressed() { isPremium = true; }
