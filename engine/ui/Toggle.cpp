/*
 * Holds the on/off state and mirrors it in the check graphic's enabled flag.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    if (m_IsOn == on) return;
    m_IsOn = on;
    // State and graphic are updated before the callbacks, so handlers see the new value and
    // setting it again from one ends at once.
    ShowState();
    InvokeAll(m_OnValueChanged, on);
    onValueChanged(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    m_IsOn = on;
    ShowState();
}

void Toggle::SetGraphic(Graphic* graphic) {
    m_Graphic = graphic;
    ShowState();
}

void Toggle::Press() {
    if (IsInteractable()) SetIsOn(!m_IsOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowState();
}

void Toggle::ShowState() {
    if (Graphic* g = m_Graphic.Get()) g->SetEnabled(m_IsOn);
}

}  // namespace engine
