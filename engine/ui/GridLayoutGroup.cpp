/*
 * Lays out child rectangles as a grid by overwriting their anchors, pivot, size and position on
 * each pass, so values set on them elsewhere do not last.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void GridLayoutGroup::Layout() {
    // A count of zero or less means one column, which also keeps the division by perRow valid.
    const int perRow = m_ConstraintCount > 0 ? m_ConstraintCount : 1;
    int k = 0;
    Transform& parent = gameObject().transform();
    for (int i = 0; i < parent.childCount(); ++i) {
        GameObject& child = parent.GetChild(i)->gameObject();
        if (!child.activeSelf()) continue;
        RectTransform* rt = child.GetComponent<RectTransform>();
        if (!rt) continue;
        const float col = static_cast<float>(k % perRow);
        const float row = static_cast<float>(k / perRow);
        rt->SetAnchorMin({0, 1});
        rt->SetAnchorMax({0, 1});
        rt->SetPivot({0, 1});
        rt->SetSizeDelta(m_CellSize);
        // With the default settings, k = 7 gives column 2, row 1 and position (200, -100); y is
        // negative because rows go down from the top anchor.
        rt->SetAnchoredPosition({m_Padding.x + col * (m_CellSize.x + m_Spacing.x),
                                 -(m_Padding.y + row * (m_CellSize.y + m_Spacing.y))});
        ++k;
    }
}

}  // namespace engine
