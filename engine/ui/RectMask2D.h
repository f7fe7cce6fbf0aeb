#pragma once
// Clips what its children draw, and which of them take presses, to this object's rectangle
// (screen-space canvases; the rectangle is axis-aligned like every UI hit test).
#include "engine/scene/Component.h"

namespace engine {

class RectMask2D final : public Component {
public:
    template <class V>
    void Fields(V&) {}
};

}  // namespace engine
