/*
 * Keeps the target graphic's tint in step with whether the widget can be used. Setters store their
 * value and then call RefreshVisualState, which derives the state afresh from the own flag, the
 * enabled state and the canvas groups, so no visual state is stored that could go stale.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::SetInteractable(bool interactable) {
    m_Interactable = interactable;
    RefreshVisualState();
}

bool Selectable::IsInteractable() const {
    return m_Interactable && isActiveAndEnabled() && CanvasGroup::Resolve(transform()).interactable;
}

Graphic* Selectable::targetGraphic() const { return m_TargetGraphic.Get(); }

void Selectable::SetTargetGraphic(Graphic* graphic) {
    // The old target keeps no tint of ours.
    if (Graphic* old = m_TargetGraphic.Get(); old && old != graphic) old->SetTint(Color::white);
    m_TargetGraphic = graphic;
    RefreshVisualState();
}

void Selectable::SetTransition(Transition t) {
    m_Transition = t;
    if (t == Transition::None) {
        // Reset here because RefreshVisualState returns early for None and would leave the last
        // tint in place.
        if (Graphic* g = m_TargetGraphic.Get()) g->SetTint(Color::white);
    }
    RefreshVisualState();
}

void Selectable::SetColors(const ColorBlock& colors) {
    m_Colors = colors;
    RefreshVisualState();
}

void Selectable::RefreshVisualState() {
    Graphic* g = m_TargetGraphic.Get();
    if (!g || m_Transition != Transition::ColorTint) return;
    const Color& c = visualState() == VisualState::Normal ? m_Colors.m_NormalColor : m_Colors.m_DisabledColor;
    g->SetTint(c * m_Colors.m_ColorMultiplier);
}

void Selectable::Awake() {
    // A target set beforehand is kept.
    if (!m_TargetGraphic) m_TargetGraphic = GetComponent<Graphic>();
}

}  // namespace engine
