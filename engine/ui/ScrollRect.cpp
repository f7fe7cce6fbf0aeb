/*
 * Scrolls by rewriting the content's anchored y, which is the only scroll state; range and
 * position are derived from the current rectangles at each call. ScrollBy clamps every move, and
 * LateUpdate calls it with 0 to pull the content back after a size change.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

float ScrollRect::scrollRange() const {
    const RectTransform* view = gameObject().GetComponent<RectTransform>();
    const RectTransform* content = m_Content.Get();
    if (!view || !content) return 0;
    const Vector2& screen = Canvas::ScreenSize();
    // Content 500 high in a view 300 high can move 200; the floor of 0 also keeps the bounds of
    // the clamp in ScrollBy in order.
    return std::max(0.f, content->GetLocalRect(screen).height - view->GetLocalRect(screen).height);
}

float ScrollRect::scrollPosition() const {
    const RectTransform* content = m_Content.Get();
    return content ? content->anchoredPosition().y : 0;
}

float ScrollRect::PixelsPerUnit(const Vector2& screenSize) const {
    const RectTransform* view = gameObject().GetComponent<RectTransform>();
    if (!view) return 1;
    const float units = view->GetLocalRect(screenSize).height;
    const float pixels = view->GetScreenRect(screenSize).height;
    // A view 300 units high covering 600 pixels gives 2, so callers divide a pixel drag by this.
    return units > 0 && pixels > 0 ? pixels / units : 1.f;
}

void ScrollRect::ScrollBy(float delta) {
    RectTransform* content = m_Content.Get();
    if (!content) return;
    Vector2 p = content->anchoredPosition();
    const float y = std::clamp(p.y + delta, 0.f, scrollRange());
    // Skips the write when nothing moves, the usual outcome of the LateUpdate call.
    if (y == p.y) return;
    p.y = y;
    content->SetAnchoredPosition(p);
}

ScrollRect* ScrollRect::FindAt(const Vector2& screenPoint, const Vector2& screenSize) {
    World* w = World::Current();
    if (!w) return nullptr;
    ScrollRect* found = nullptr;
    // Later in creation order draws later, so on top.
    for (ScrollRect* s : w->FindObjectsOfType<ScrollRect>()) {
        const RectTransform* view = s->gameObject().GetComponent<RectTransform>();
        if (!view || !s->isActiveAndEnabled()) continue;
        if (!CanvasGroup::Resolve(s->transform()).blocksRaycasts) continue;
        // No early exit: a later match replaces an earlier one.
        if (view->GetScreenRect(screenSize).Contains(screenPoint)) found = s;
    }
    return found;
}

}  // namespace engine
