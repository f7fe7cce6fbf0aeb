/*
 * Turns anchors, pivots and sizes into rectangles by passing a UiLayout frame from the root canvas
 * down to the object asked about. A frame holds the rectangle relative to its own pivot, plus the
 * pivot's offset and the accumulated scale in canvas units. ComputeUiLayout finds the canvas and
 * starts the descent; the rectangle queries all go through it and recompute on each call. Pixels
 * come last, in ComputeScreenRect.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

UiLayout CanvasUiFrame(Canvas& canvas, const Vector2& screenSize) {
    const Vector2 size = canvas.GetCanvasSize(screenSize);
    const RectTransform* rt = canvas.GetComponent<RectTransform>();
    const Vector2 pivot = rt ? rt->pivot() : Vector2{0.5f, 0.5f};
    UiLayout f;
    f.local = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
    // Screen space keeps the origin at the lower-left corner; world space at the pivot.
    if (canvas.isScreenSpace()) f.offset = {pivot.x * size.x, pivot.y * size.y};
    f.canvas = &canvas;
    return f;
}

// Anchors are fractions of the parent's rectangle, and sizeDelta is added to the span between
// them. In a parent with x -100 and width 200, anchors 0 to 1, sizeDelta -20 and pivot 0.5 give
// width 180, the pivot at 0 and a local x of -90.
UiLayout ChildUiFrame(const UiLayout& parent, const RectTransform& rt, const Transform& t) {
    const Rect& pr = parent.local;
    const Vector2 span = rt.anchorMax() - rt.anchorMin();
    const Vector2 size = Vector2::Scale(span, pr.size()) + rt.sizeDelta();
    const Vector2 anchorPoint =
        Vector2{pr.x, pr.y} + Vector2::Scale(rt.anchorMin() + Vector2::Scale(span, rt.pivot()), pr.size());
    const Vector2 pivotPos = anchorPoint + rt.anchoredPosition();
    const Vector3& ls = t.localScale();
    UiLayout f;
    f.local = Rect(-rt.pivot().x * size.x, -rt.pivot().y * size.y, size.x, size.y);
    // The pivot position is in the parent's units, so only the parent's scale applies. The
    // object's own scale goes into `f.scale` and resizes it about its pivot.
    f.offset = parent.offset + Vector2::Scale(parent.scale, pivotPos);
    f.scale = Vector2::Scale(parent.scale, {ls.x, ls.y});
    f.canvas = parent.canvas;
    return f;
}

Rect UiLayout::CanvasRect() const {
    return Rect(offset.x + scale.x * local.x, offset.y + scale.y * local.y, scale.x * local.width,
                scale.y * local.height);
}

namespace {

// Lays out `t` from the top down: the frame of `top` (the top-most canvas, or null for the
// screen above the root) first, then each rectangle on the way down. Recursion keeps it free of
// heap allocations.
UiLayout LayOutDown(const Transform& t, const Transform* top, Canvas* canvas, const Vector2& screenSize) {
    UiLayout f;
    // A null `top` never matches, so `canvas` is dereferenced only when one was found.
    if (&t == top) return CanvasUiFrame(*canvas, screenSize);
    if (const Transform* parent = t.parent()) {
        f = LayOutDown(*parent, top, canvas, screenSize);
    } else {
        f.local = Rect(0, 0, screenSize.x, screenSize.y);
    }
    // An object without a RectTransform passes its parent's frame on unchanged.
    if (const RectTransform* rt = t.gameObject().GetComponent<RectTransform>()) f = ChildUiFrame(f, *rt, t);
    return f;
}

}  // namespace

UiLayout ComputeUiLayout(const Transform& t, const Vector2& screenSize) {
    // Layout runs down from the top-most canvas at or above `t`.
    const Transform* top = nullptr;
    Canvas* canvas = nullptr;
    // The climb goes on past the first canvas, so the last one found is the top-most.
    for (const Transform* p = &t; p; p = p->parent()) {
        if (Canvas* c = p->gameObject().GetComponent<Canvas>()) {
            canvas = c;
            top = p;
        }
    }
    return LayOutDown(t, top, canvas, screenSize);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size, const Vector2& screenSize) {
    const Transform* parent = transform().parent();
    const Vector2 parentSize = parent ? ComputeUiLayout(*parent, screenSize).local.size() : screenSize;
    if (axis == Axis::Horizontal) {
        // Inverts the size formula of ChildUiFrame: with anchors 0 to 1 in a parent 300 wide, a
        // size of 120 stores -180. The size is meant before any scale.
        m_SizeDelta.x = size - (m_AnchorMax.x - m_AnchorMin.x) * parentSize.x;
    } else {
        m_SizeDelta.y = size - (m_AnchorMax.y - m_AnchorMin.y) * parentSize.y;
    }
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    SetSizeWithCurrentAnchors(axis, size, Canvas::ScreenSize());
}

Rect RectTransform::GetLocalRect(const Vector2& screenSize) const {
    return ComputeUiLayout(transform(), screenSize).local;
}

Rect RectTransform::GetCanvasRect(const Vector2& screenSize) const {
    return ComputeUiLayout(transform(), screenSize).CanvasRect();
}

Rect ComputeScreenRect(const Transform& t, const Vector2& screenSize) {
    const UiLayout f = ComputeUiLayout(t, screenSize);
    const Rect r = f.CanvasRect();
    // Without a canvas the layout started from the screen size, so it is in pixels already; a
    // world-space result stays in canvas units.
    if (!f.canvas || !f.canvas->isScreenSpace()) return r;
    const float s = f.canvas->GetScaleFactor(screenSize);
    return Rect(r.x * s, r.y * s, r.width * s, r.height * s);
}

Rect RectTransform::GetScreenRect(const Vector2& screenSize) const {
    return ComputeScreenRect(transform(), screenSize);
}

Rect RectTransform::GetScreenRect() const { return GetScreenRect(Canvas::ScreenSize()); }

Canvas* RectTransform::rootCanvas() const { return FindRootCanvas(transform()); }

}  // namespace engine
