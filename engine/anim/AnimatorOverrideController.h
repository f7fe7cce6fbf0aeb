#pragma once
// A clip-override layer: runs the state machine of the controller beneath it, with some of
// its clips replaced. Layers stack: a clip this layer does not override comes from the layer
// beneath, so changes made further down still show through.
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/AnimatorController.h"

namespace engine {

// (base clip, override clip); a null override plays the base clip.
using AnimationClipPair = std::pair<AssetRef<AnimationClip>, AssetRef<AnimationClip>>;

// An authored override entry.
struct AnimationClipOverride {
    AssetRef<AnimationClip> m_Original;
    AssetRef<AnimationClip> m_Override;

    template <class V>
    void Fields(V& v) {
        v("m_Original", m_Original);
        v("m_Override", m_Override);
    }
};

class AnimatorOverrideController : public RuntimeAnimatorController {
public:
    AnimatorOverrideController() = default;
    // A layer over `beneath` (a controller or another layer) with no overrides yet.
    explicit AnimatorOverrideController(AssetRef<RuntimeAnimatorController> beneath);

    template <class V>
    void Fields(V& v) {
        v("m_Controller", m_Controller);
        v("m_Overrides", m_Overrides);
    }

    const AnimatorController* stateMachine() const override;
    const AssetRef<AnimationClip>& ResolveClip(int index) const override;

    // The layer beneath this one.
    const AssetRef<RuntimeAnimatorController>& runtimeAnimatorController() const { return m_Controller; }

    // Number of base clips that can be overridden (the state machine's distinct clips).
    int overridesCount() const;
    // Replaces `out` with one pair per base clip, in the state machine's clip order, holding
    // this layer's override (null where this layer sets none). Reuses `out`'s storage.
    void GetOverrides(std::vector<AnimationClipPair>& out) const;
    // Sets this layer's override of each pair's base clip in one step, so an animator sees all
    // of them from its next evaluation on. Pairs whose base clip is not one of the state
    // machine's clips are ignored.
    void ApplyOverrides(const std::vector<AnimationClipPair>& overrides);

    // This layer's override of the base clip named `baseClipName` (exact name); null when that
    // clip is not overridden here or there is no such base clip.
    AssetRef<AnimationClip> GetOverride(std::string_view baseClipName) const;
    // Overrides the first base clip named `baseClipName`; false (nothing changes) when there
    // is none. A null clip removes the override.
    bool SetOverride(std::string_view baseClipName, AssetRef<AnimationClip> clip);
    // This layer's override of `baseClip`, or null.
    AssetRef<AnimationClip> GetOverride(const AnimationClip* baseClip) const;
    void SetOverride(const AnimationClip* baseClip, AssetRef<AnimationClip> clip);

private:
    // Per base clip index; built from the authored list on first use and kept in step with it.
    const std::vector<AssetRef<AnimationClip>>& Slots() const;
    int BaseIndex(const AnimationClip* baseClip) const;

    AssetRef<RuntimeAnimatorController> m_Controller;
    std::vector<AnimationClipOverride> m_Overrides;

    mutable std::vector<AssetRef<AnimationClip>> m_Slots;
    mutable bool m_SlotsBuilt = false;
};

}  // namespace engine
