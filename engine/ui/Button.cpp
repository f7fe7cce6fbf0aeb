#include "engine/ui/Button.h"

namespace engine {

void Button::Press() {
    if (!IsInteractable()) return;
    InvokeAll(m_OnClick);
    // Listeners run even when a bound call made the button non-interactable: the press was taken.
    onClick();
}

}  // namespace engine
