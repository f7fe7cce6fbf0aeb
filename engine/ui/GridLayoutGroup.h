#pragma once
// Places the active children of a rectangle in rows of fixed-size cells, left to right and
// top to bottom, every frame after Update (so children added during the frame are placed
// before it is drawn).
#include "engine/math/Vector2.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class GridLayoutGroup final : public Behaviour {
public:
    template <class V>
    void Fields(V& v) {
        v("m_CellSize", m_CellSize);          // canvas units
        v("m_Spacing", m_Spacing);            // between cells
        v("m_Padding", m_Padding);            // from the top-left corner
        v("m_ConstraintCount", m_ConstraintCount);  // cells per row
    }

    void LateUpdate() override { Layout(); }
    // Places the children now: child k at row k / count, column k % count, anchored at the
    // top-left corner with the cell size.
    void Layout();

    const Vector2& cellSize() const { return m_CellSize; }
    int constraintCount() const { return m_ConstraintCount; }

private:
    Vector2 m_CellSize{100, 100};
    Vector2 m_Spacing{0, 0};
    Vector2 m_Padding{0, 0};
    int m_ConstraintCount = 5;
};

}  // namespace engine
