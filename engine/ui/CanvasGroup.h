#pragma once
// Alpha and input switches for a whole UI subtree. What a child gets is combined over every
// enabled group at and above it: alphas multiply, interactable and blocks-raycasts must hold
// in all of them. A group with ignoreParentGroups stops the climb at its own object.

#include "engine/scene/Component.h"

namespace engine {

class CanvasGroup final : public Component {
public:
    template <class V>
    void Fields(V& v) {
        v("m_Alpha", m_Alpha);
        v("m_Interactable", m_Interactable);
        v("m_BlocksRaycasts", m_BlocksRaycasts);
        v("m_IgnoreParentGroups", m_IgnoreParentGroups);
    }

    float alpha() const { return m_Alpha; }
    // Alpha limited to [0, 1] (NaN reads 0).
    void SetAlpha(float alpha);
    bool interactable() const { return m_Interactable; }
    // Buttons and toggles below refresh their disabled tint at once.
    void SetInteractable(bool interactable);
    bool blocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { m_BlocksRaycasts = blocks; }
    bool ignoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore);

    // What the groups at and above an object allow.
    struct State {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
        const CanvasGroup* refusesInteraction = nullptr;  // the first group (from below) that does
        const CanvasGroup* refusesRaycasts = nullptr;
    };
    // Combines the enabled groups at and above `t`.
    static State Resolve(const Transform& t);

    // Enabling or disabling the group changes what the selectables below show.
    void OnEnable() override { RefreshSelectables(); }
    void OnDisable() override { RefreshSelectables(); }

private:
    void RefreshSelectables();

    float m_Alpha = 1;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

}  // namespace engine
