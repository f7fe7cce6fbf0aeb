/*
 * Implements one clip-override layer that takes its state machine from whatever lies at the bottom
 * of its stack. The authored override list is turned into a slot table on first use, with one
 * entry per base clip index, and both lookups and edits go through that table. Resolving a clip
 * walks the layers from this one down and stops at the first filled slot. Edits change the table
 * and leave the authored list as it was.
 */
#include "engine/anim/AnimatorOverrideController.h"

namespace engine {

namespace {
// ResolveClip returns a reference, so its "no clip" answer needs an object that outlives the call.
const AssetRef<AnimationClip> kNoClip;
}  // namespace

AnimatorOverrideController::AnimatorOverrideController(AssetRef<RuntimeAnimatorController> beneath)
    : m_Controller(std::move(beneath)) {}

const AnimatorController* AnimatorOverrideController::stateMachine() const {
    // Walk down iteratively: stacks of layers can grow deep at run time.
    const RuntimeAnimatorController* layer = m_Controller.Get();
    for (int depth = 0; layer; ++depth) {
        // Past this depth the walk gives up with null, so layers that form a loop end as "no state
        // machine" and do not hang.
        if (depth > 4096) return nullptr;  // a cycle of authored layers
        const auto* over = dynamic_cast<const AnimatorOverrideController*>(layer);
        // The first layer that is not an override answers for the whole stack.
        if (!over) return layer->stateMachine();
        layer = over->m_Controller.Get();
    }
    return nullptr;
}

const AssetRef<AnimationClip>& AnimatorOverrideController::ResolveClip(int index) const {
    // The walk starts at this layer, so its own override wins over those beneath. With slot 2
    // empty here and filled one layer down, index 2 yields the lower layer's clip; if no layer
    // fills it, the controller at the bottom answers.
    const RuntimeAnimatorController* layer = this;
    for (int depth = 0; layer; ++depth) {
        if (depth > 4096) return kNoClip;
        const auto* over = dynamic_cast<const AnimatorOverrideController*>(layer);
        if (!over) return layer->ResolveClip(index);
        const auto& slots = over->Slots();
        if (index >= 0 && index < static_cast<int>(slots.size()) && slots[static_cast<size_t>(index)]) {
            return slots[static_cast<size_t>(index)];
        }
        layer = over->m_Controller.Get();
    }
    return kNoClip;
}

const std::vector<AssetRef<AnimationClip>>& AnimatorOverrideController::Slots() const {
    if (m_SlotsBuilt) return m_Slots;
    m_SlotsBuilt = true;
    m_Slots.assign(animationClips().size(), AssetRef<AnimationClip>{});
    // Later entries win when two name the same original. Entries whose original is null or not a
    // base clip get index -1 and are dropped.
    for (const AnimationClipOverride& o : m_Overrides) {
        const int i = BaseIndex(o.m_Original.Get());
        if (i >= 0) m_Slots[static_cast<size_t>(i)] = o.m_Override;
    }
    return m_Slots;
}

int AnimatorOverrideController::BaseIndex(const AnimationClip* baseClip) const {
    if (!baseClip) return -1;
    const auto& clips = animationClips();
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].Get() == baseClip) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorOverrideController::overridesCount() const { return static_cast<int>(animationClips().size()); }

void AnimatorOverrideController::GetOverrides(std::vector<AnimationClipPair>& out) const {
    const auto& clips = animationClips();
    const auto& slots = Slots();
    out.clear();
    for (size_t i = 0; i < clips.size(); ++i) out.emplace_back(clips[i], slots[i]);
}

void AnimatorOverrideController::ApplyOverrides(const std::vector<AnimationClipPair>& overrides) {
    // The table must exist before it is written: unbuilt it is empty, and a later first build
    // would overwrite the edits.
    Slots();
    for (const AnimationClipPair& p : overrides) {
        const int i = BaseIndex(p.first.Get());
        if (i >= 0) m_Slots[static_cast<size_t>(i)] = p.second;
    }
}

AssetRef<AnimationClip> AnimatorOverrideController::GetOverride(std::string_view baseClipName) const {
    const auto& clips = animationClips();
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i] && clips[i]->name() == baseClipName) return Slots()[i];
    }
    return {};
}

bool AnimatorOverrideController::SetOverride(std::string_view baseClipName, AssetRef<AnimationClip> clip) {
    const auto& clips = animationClips();
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i] && clips[i]->name() == baseClipName) {
            // Built only once a match is found, and before the write, since m_Slots[i] needs the
            // table at full size.
            Slots();
            m_Slots[i] = std::move(clip);
            return true;
        }
    }
    return false;
}

AssetRef<AnimationClip> AnimatorOverrideController::GetOverride(const AnimationClip* baseClip) const {
    const int i = BaseIndex(baseClip);
    return i >= 0 ? Slots()[static_cast<size_t>(i)] : AssetRef<AnimationClip>{};
}

void AnimatorOverrideController::SetOverride(const AnimationClip* baseClip, AssetRef<AnimationClip> clip) {
    const int i = BaseIndex(baseClip);
    if (i < 0) return;
    Slots();
    m_Slots[static_cast<size_t>(i)] = std::move(clip);
}

}  // namespace engine
