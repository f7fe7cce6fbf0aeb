/*
 * Combines the groups above an object on demand and tells the selectables below a group when one
 * of its switches flips. Resolve reads the live fields on each call and stores nothing, so a
 * setter must write its field before calling RefreshSelectables.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Selectable.h"

namespace engine {

// NaN fails `alpha > 0` and so becomes 0 before the clamp sees it.
void CanvasGroup::SetAlpha(float alpha) { m_Alpha = alpha > 0 ? Mathf::Clamp01(alpha) : 0.f; }

void CanvasGroup::SetInteractable(bool interactable) {
    if (m_Interactable == interactable) return;
    m_Interactable = interactable;
    RefreshSelectables();
}

void CanvasGroup::SetIgnoreParentGroups(bool ignore) {
    if (m_IgnoreParentGroups == ignore) return;
    m_IgnoreParentGroups = ignore;
    RefreshSelectables();
}

CanvasGroup::State CanvasGroup::Resolve(const Transform& t) {
    State s;
    for (const Transform* p = &t; p; p = p->parent()) {
        bool stop = false;
        for (Component* c : p->gameObject().components()) {
            auto* g = ComponentCast<CanvasGroup>(c);
            if (!g || !g->isActiveAndEnabled()) continue;
            s.alpha *= g->m_Alpha;
            if (!g->m_Interactable && !s.refusesInteraction) s.refusesInteraction = g;
            if (!g->m_BlocksRaycasts && !s.refusesRaycasts) s.refusesRaycasts = g;
            stop = stop || g->m_IgnoreParentGroups;
        }
        // Checked after the component loop, so another group on the same object still counts. With
        // alpha 0.5 here and 0.5 on the parent the result is 0.25, or 0.5 when this group ignores
        // its parents.
        if (stop) break;
    }
    s.interactable = s.refusesInteraction == nullptr;
    s.blocksRaycasts = s.refusesRaycasts == nullptr;
    return s;
}

void CanvasGroup::RefreshSelectables() {
    // An object going inactive (or being destroyed) takes its subtree with it: nothing to show.
    if (!gameObject().activeInHierarchy()) return;
    for (Selectable* s : gameObject().GetComponentsInChildren<Selectable>(true)) s->RefreshVisualState();
}

}  // namespace engine
