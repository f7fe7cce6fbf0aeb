/*
 * Turns the canvas settings and a screen size into a scale factor, a size in canvas units and
 * world points. GetCanvasSize divides the screen by GetScaleFactor, so unusable settings resolve
 * to a scale of 1. Two walks up the parent chain tell root canvases from nested ones. The screen
 * size is one static value shared by every canvas.
 */
#include "engine/ui/Canvas.h"

#include <cmath>
#include <string>

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
bool IsUsable(float f) { return std::isfinite(f) && f > 0; }
}  // namespace

float Canvas::GetScaleFactor(const Vector2& screenSize) const {
    if (!isScreenSpace()) return 1;
    if (m_ScaleMode == ScaleMode::ConstantPixelSize) return IsUsable(m_ScaleFactor) ? m_ScaleFactor : 1.f;
    const Vector2& ref = m_ReferenceResolution;
    if (!IsUsable(ref.x) || !IsUsable(ref.y) || !IsUsable(screenSize.x) || !IsUsable(screenSize.y)) return 1;
    // Blend in log space so a screen twice as wide and half as tall stays at scale 1 at 0.5.
    const double match =
        std::isfinite(m_MatchWidthOrHeight) ? std::fmin(std::fmax(m_MatchWidthOrHeight, 0.f), 1.f) : 0;
    const double logW = std::log2(double(screenSize.x) / ref.x);
    const double logH = std::log2(double(screenSize.y) / ref.y);
    // With a reference of 1080 x 1920, a 540 x 1200 screen and match 0, logW is -1 and the scale
    // 0.5, so GetCanvasSize gives 1080 x 2400.
    const double scale = std::exp2(logW + (logH - logW) * match);
    // An extreme ratio can underflow to 0 as a float; 1 keeps the division in GetCanvasSize valid.
    return IsUsable(static_cast<float>(scale)) ? static_cast<float>(scale) : 1.f;
}

Vector2 Canvas::GetCanvasSize(const Vector2& screenSize) const {
    if (!isScreenSpace()) return m_WorldSize;
    const float s = GetScaleFactor(screenSize);
    return {screenSize.x / s, screenSize.y / s};
}

Vector3 Canvas::CanvasToWorld(const Vector2& canvasPoint) const {
    return transform().TransformPoint({canvasPoint.x, canvasPoint.y, 0});
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        if (t->gameObject().GetComponent<Canvas>()) return false;
    }
    return true;
}

Canvas* FindRootCanvas(const Transform& t) {
    Canvas* found = nullptr;
    for (const Transform* p = &t; p; p = p->parent()) {
        // Climbing goes on after a hit, so the highest canvas overwrites nested ones.
        if (Canvas* c = p->gameObject().GetComponent<Canvas>()) found = c;
    }
    return found;
}

void Canvas::SetScreenSize(const Vector2& size) {
    if (!IsUsable(size.x) || !IsUsable(size.y)) {
        Log::Warning("Canvas: screen size " + std::to_string(size.x) + " x " + std::to_string(size.y) +
                     " refused; keeping the previous size");
        return;
    }
    s_ScreenSize = size;
}

}  // namespace engine
