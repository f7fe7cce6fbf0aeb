/*
 * Works out UI rectangles on demand: a walk up from the object finds the top-most canvas, then
 * frames are composed back down to the object. Nothing is cached, so each query reflects the
 * current anchors, scales and screen size, at the cost of one walk per call. A frame keeps a
 * rectangle relative to its pivot plus the offset and scale into canvas units, and a child's frame
 * depends on its parent's frame alone. Local, canvas and screen rectangles are successive
 * conversions of that one result.
 */
#include "engine/ui/RectTransform.h"

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

// The frame a root canvas gives its children.
UiLayout CanvasFrame(Canvas& canvas, const Vector2& screenSize) {
    const Vector2 size = canvas.GetCanvasSize(screenSize);
    const RectTransform* rt = canvas.GetComponent<RectTransform>();
    const Vector2 pivot = rt ? rt->pivot() : Vector2{0.5f, 0.5f};
    UiLayout f;
    // The origin is the pivot: an 800x600 canvas with a centred pivot gets x -400, y -300, and in
    // screen space the offset (400, 300) puts its corner back at 0.
    f.local = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
    // Screen space keeps the origin at the lower-left corner; world space at the pivot.
    if (canvas.isScreenSpace()) f.offset = {pivot.x * size.x, pivot.y * size.y};
    f.canvas = &canvas;
    return f;
}

// Places `rt` (owned by `t`) inside the frame of its parent.
UiLayout ChildFrame(const UiLayout& parent, const RectTransform& rt, const Transform& t) {
    const Rect& pr = parent.local;
    const Vector2 span = rt.anchorMax() - rt.anchorMin();
    const Vector2 size = Vector2::Scale(span, pr.size()) + rt.sizeDelta();
    // For a default child (anchors and pivot 0.5, size 100x100) of that canvas the span is 0, the
    // anchor point is (0, 0) and CanvasRect gives (350, 250, 100, 100).
    const Vector2 anchorPoint =
        Vector2{pr.x, pr.y} + Vector2::Scale(rt.anchorMin() + Vector2::Scale(span, rt.pivot()), pr.size());
    const Vector2 pivotPos = anchorPoint + rt.anchoredPosition();
    const Vector3& ls = t.localScale();
    UiLayout f;
    f.local = Rect(-rt.pivot().x * size.x, -rt.pivot().y * size.y, size.x, size.y);
    // The parent's scale alone moves the pivot; the object's own scale acts about the pivot, so it
    // enters only through f.scale.
    f.offset = parent.offset + Vector2::Scale(parent.scale, pivotPos);
    f.scale = Vector2::Scale(parent.scale, {ls.x, ls.y});
    f.canvas = parent.canvas;
    return f;
}

}  // namespace

Rect UiLayout::CanvasRect() const {
    return Rect(offset.x + scale.x * local.x, offset.y + scale.y * local.y, scale.x * local.width,
                scale.y * local.height);
}

UiLayout ComputeUiLayout(const Transform& t, const Vector2& screenSize) {
    // The chain from `t` up to its root; layout runs down from the top-most canvas.
    std::vector<const Transform*> chain;
    size_t top = 0;
    Canvas* canvas = nullptr;
    for (const Transform* p = &t; p; p = p->parent()) {
        chain.push_back(p);
        if (Canvas* c = p->gameObject().GetComponent<Canvas>()) {
            // Overwritten at each canvas met on the way up, so the top-most one wins and nested
            // canvases are placed like ordinary children.
            canvas = c;
            top = chain.size() - 1;
        }
    }
    UiLayout f;
    size_t next = chain.size();  // index of the first transform to place (counting down)
    if (canvas) {
        f = CanvasFrame(*canvas, screenSize);
        // The canvas's own entry is already placed by CanvasFrame, so the countdown starts just
        // below it and transforms above it have no effect.
        next = top;
    } else {
        f.local = Rect(0, 0, screenSize.x, screenSize.y);
    }
    while (next-- > 0) {
        const Transform& step = *chain[next];
        // Without a RectTransform the frame passes through unchanged, and that object's local
        // scale is ignored too.
        if (const RectTransform* rt = step.gameObject().GetComponent<RectTransform>())
            f = ChildFrame(f, *rt, step);
    }
    return f;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size, const Vector2& screenSize) {
    const Transform* parent = transform().parent();
    const Vector2 parentSize = parent ? ComputeUiLayout(*parent, screenSize).local.size() : screenSize;
    if (axis == Axis::Horizontal) {
        // Inverse of the size formula in ChildFrame: for size 200 with anchors 0 to 0.5 in a
        // parent 800 wide, the delta is 200 - 400 = -200.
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
    // With no canvas the units are pixels already.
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
