#pragma once
// Base of everything a canvas draws: a colour and whether presses stop on it. Images, raw
// images and labels derive from it.
#include "engine/math/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Behaviour {
public:
    template <class V>
    void Fields(V& v) {
        v("m_Color", m_Color);
        v("m_RaycastTarget", m_RaycastTarget);  // presses stop on it (and reach its button)
    }

    const Color& color() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    bool raycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool target) { m_RaycastTarget = target; }

    // The tint a button or toggle puts on its target graphic for its state (white: none).
    const Color& tint() const { return m_Tint; }
    void SetTint(const Color& tint) { m_Tint = tint; }
    // The colour as drawn: colour times tint, alpha also times the canvas groups' alpha.
    Color GetDisplayColor() const;

    // The rect transform on this object, or null (the graphic then fills its parent).
    RectTransform* rectTransform() const;
    // The top-most canvas above, or null when the graphic is on no canvas.
    Canvas* canvas() const;
    // Where it is on screen, in pixels, for a screen of `screenSize`.
    Rect GetScreenRect(const Vector2& screenSize) const;

protected:
    Graphic() = default;

private:
    Color m_Color = Color::white;
    bool m_RaycastTarget = true;
    Color m_Tint = Color::white;
};

}  // namespace engine
