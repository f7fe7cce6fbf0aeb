#pragma once
// A button: a press runs the calls bound in the scene, then the listeners of onClick.
//   button->onClick += {this, &Shop::Buy};   button->onClick -= {this, &Shop::Buy};
#include <cstddef>  // Multicast.h needs std::max_align_t
#include <vector>

#include "engine/content/OperationCall.h"
#include "engine/runtime/Multicast.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button final : public Selectable {
public:
    template <class V>
    void Fields(V& v) {
        Selectable::Fields(v);
        v("m_OnClick", m_OnClick);
    }

    // Listeners added in code; called after the bound calls, in the order added.
    Multicast<> onClick;

    // The calls bound in the scene.
    const std::vector<OperationCall>& boundCalls() const { return m_OnClick; }
    void SetBoundCalls(std::vector<OperationCall> calls) { m_OnClick = std::move(calls); }

    // Clicks as a player's press would: bound calls, then listeners; nothing when not interactable.
    void Press() override;

private:
    std::vector<OperationCall> m_OnClick;
};

}  // namespace engine
