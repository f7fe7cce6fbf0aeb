#pragma once
// An on/off switch. A press flips it; every change of state runs the calls bound in the
// scene (a call without a fixed argument gets the new state), then the listeners of
// onValueChanged with the new state. Setting the state it
// already has changes nothing and raises nothing.
#include <cstddef>  // Multicast.h needs std::max_align_t
#include <vector>

#include "engine/content/OperationCall.h"
#include "engine/runtime/Multicast.h"
#include "engine/scene/Object.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Toggle final : public Selectable {
public:
    template <class V>
    void Fields(V& v) {
        Selectable::Fields(v);
        v("m_IsOn", m_IsOn);
        v("m_Graphic", m_Graphic);  // shown (enabled) while on, e.g. a check mark
        v("m_OnValueChanged", m_OnValueChanged);
    }

    // Listeners added in code, called with the new state after the bound calls.
    Multicast<bool> onValueChanged;

    bool isOn() const { return m_IsOn; }
    // Changes the state and raises the change; nothing when the state is already `on`.
    void SetIsOn(bool on);
    // Changes the state without raising anything.
    void SetIsOnWithoutNotify(bool on);

    Graphic* graphic() const { return m_Graphic.Get(); }
    void SetGraphic(Graphic* graphic);
    const std::vector<OperationCall>& boundCalls() const { return m_OnValueChanged; }
    void SetBoundCalls(std::vector<OperationCall> calls) { m_OnValueChanged = std::move(calls); }

    // Flips the state as a player's press would; nothing when not interactable.
    void Press() override;

    // Shows the check graphic for the state loaded from the scene.
    void OnEnable() override;

private:
    void ShowState();

    bool m_IsOn = false;
    Ref<Graphic> m_Graphic;
    std::vector<OperationCall> m_OnValueChanged;
};

}  // namespace engine
