#pragma once
// A scroll view: its content rectangle (anchored at the top, taller than the view) slides up and
// down within this object's rectangle, kept so that no gap opens above or below the content.
// The wheel and scripted `scroll` lines move it; pair it with a RectMask2D to clip the content.
#include "engine/math/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollRect final : public Behaviour {
public:
    template <class V>
    void Fields(V& v) {
        v("m_Content", m_Content);  // the rectangle that moves; its pivot and anchors at the top
    }

    // Keeps the content in range when it grows or shrinks.
    void LateUpdate() override { ScrollBy(0); }
    // Moves the content up by `delta` canvas units (down for a negative one), within range.
    void ScrollBy(float delta);
    // How far the content can move: its height beyond the view's, 0 when it fits.
    float scrollRange() const;
    // How far it has moved from the top, 0 .. scrollRange().
    float scrollPosition() const;
    // Screen pixels per unit the content moves, for turning a drag into a scroll (1 when the view
    // has no height).
    float PixelsPerUnit(const Vector2& screenSize) const;
    RectTransform* content() const { return m_Content.Get(); }
    void SetContent(RectTransform* content) { m_Content = content; }

    // The top-most scroll view under `screenPoint` that takes presses there, or null.
    static ScrollRect* FindAt(const Vector2& screenPoint, const Vector2& screenSize);

private:
    Ref<RectTransform> m_Content;
};

}  // namespace engine
