/*
 * Resolves a graphic's drawn colour, root canvas and screen rectangle on demand from its place in
 * the hierarchy, caching none of them.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Color Graphic::GetDisplayColor() const {
    Color c = m_Color * m_Tint;
    // Colour alpha 0.8 under a group at 0.5 draws at 0.4 with a white tint.
    c.a *= CanvasGroup::Resolve(transform()).alpha;
    return c;
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return FindRootCanvas(transform()); }

Rect Graphic::GetScreenRect(const Vector2& screenSize) const {
    return ComputeScreenRect(transform(), screenSize);
}

}  // namespace engine
