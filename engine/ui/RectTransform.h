#pragma once
// The UI placement of an object, kept next to its Transform: anchors in the parent's
// rectangle, a pivot, a position from the anchors and a size beyond them. The local scale
// is the Transform's. Rotation is not part of UI layout (hit tests are axis-aligned).
//
// Coordinates: a screen-space canvas spans the screen divided by its scale factor, origin
// at the lower-left corner, y up; screen rectangles are in pixels with the same origin.
// An object under a canvas without a RectTransform fills its parent's rectangle.
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;

class RectTransform final : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    template <class V>
    void Fields(V& v) {
        v("m_AnchorMin", m_AnchorMin);  // fractions of the parent's rectangle
        v("m_AnchorMax", m_AnchorMax);
        v("m_AnchoredPosition", m_AnchoredPosition);  // pivot from the anchor point, canvas units
        v("m_SizeDelta", m_SizeDelta);                // size beyond the anchored span
        v("m_Pivot", m_Pivot);                        // fraction of its own rectangle
    }

    const Vector2& anchorMin() const { return m_AnchorMin; }
    const Vector2& anchorMax() const { return m_AnchorMax; }
    const Vector2& anchoredPosition() const { return m_AnchoredPosition; }
    const Vector2& sizeDelta() const { return m_SizeDelta; }
    const Vector2& pivot() const { return m_Pivot; }
    void SetAnchorMin(const Vector2& v) { m_AnchorMin = v; }
    void SetAnchorMax(const Vector2& v) { m_AnchorMax = v; }
    void SetAnchoredPosition(const Vector2& v) { m_AnchoredPosition = v; }
    void SetSizeDelta(const Vector2& v) { m_SizeDelta = v; }
    void SetPivot(const Vector2& v) { m_Pivot = v; }
    // Changes the size delta so the rectangle is `size` long along `axis` with the current
    // anchors, in a parent laid out for `screenSize`.
    void SetSizeWithCurrentAnchors(Axis axis, float size, const Vector2& screenSize);
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in its own space (origin at the pivot, before its scale), laid out for a
    // screen of `screenSize` pixels.
    Rect GetLocalRect(const Vector2& screenSize) const;
    // The rectangle in the units of its root canvas, scales of the chain applied.
    Rect GetCanvasRect(const Vector2& screenSize) const;
    // The rectangle in screen pixels for a screen-space canvas (the canvas rectangle for a
    // world-space one, which needs a camera to reach the screen).
    Rect GetScreenRect(const Vector2& screenSize) const;
    // The same for the current screen size (Canvas::ScreenSize).
    Rect GetScreenRect() const;

    // The top-most canvas at or above this object, or null.
    Canvas* rootCanvas() const;

private:
    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_AnchoredPosition{0, 0};
    Vector2 m_SizeDelta{100, 100};
    Vector2 m_Pivot{0.5f, 0.5f};
};

// Where an object's UI rectangle is: `local` in its own space and the map from its space to
// the root canvas units (canvas = offset + scale * local, per axis).
struct UiLayout {
    Rect local;
    Vector2 offset{0, 0};
    Vector2 scale{1, 1};
    Canvas* canvas = nullptr;  // the root canvas, null when there is none above
    // `local` in root canvas units.
    Rect CanvasRect() const;
};

// The frame a root canvas gives its children.
UiLayout CanvasUiFrame(Canvas& canvas, const Vector2& screenSize);
// `rt` (the RectTransform of `t`) placed in its parent's frame: the one step of the layout that
// ComputeUiLayout repeats down the chain and the renderer applies down the tree.
UiLayout ChildUiFrame(const UiLayout& parent, const RectTransform& rt, const Transform& t);

// Lays out `t` (with or without a RectTransform) for a screen of `screenSize` pixels. With no
// canvas above, the screen itself is the outermost rectangle.
UiLayout ComputeUiLayout(const Transform& t, const Vector2& screenSize);
// `t`'s rectangle in screen pixels (see RectTransform::GetScreenRect).
Rect ComputeScreenRect(const Transform& t, const Vector2& screenSize);

}  // namespace engine
