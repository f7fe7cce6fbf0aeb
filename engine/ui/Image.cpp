/*
 * Decides which points of a filled image show and where a sprite sits in its rectangle. FillCovers
 * tests one point at a time against a horizontal bar or an angular sweep, and GetDrawRect fits the
 * sprite's aspect. Fill settings are checked again when used, since loading or a change of method
 * can bypass the setters' limits.
 */
#include "engine/ui/Image.h"

#include <cmath>
#include <string>

#include "engine/math/Mathf.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {
int OriginCount(Image::FillMethod m) { return m == Image::FillMethod::Horizontal ? 2 : 4; }
}  // namespace

void Image::SetFillOrigin(int origin) {
    if (origin < 0 || origin >= OriginCount(m_FillMethod)) {
        Log::Warning("Image '" + GetName() + "': fill origin " + std::to_string(origin) +
                     " does not exist for its fill method; kept " + std::to_string(m_FillOrigin));
        return;
    }
    m_FillOrigin = origin;
}

void Image::SetFillAmount(float amount) { m_FillAmount = amount > 0 ? Mathf::Clamp01(amount) : 0.f; }

bool Image::FillCovers(const Vector2& uv) const {
    // Written as a negated test so that NaN coordinates are refused too.
    if (!(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1)) return false;
    if (m_Type == Type::Simple) return true;
    // A value loaded from a file is not limited by the setter.
    const float fill = m_FillAmount > 0 ? Mathf::Clamp01(m_FillAmount) : 0.f;
    if (fill <= 0) return false;
    if (fill >= 1) return true;
    // An origin left over from another method falls back to 0, which keeps the kStart index in
    // range.
    const int origin = (m_FillOrigin >= 0 && m_FillOrigin < OriginCount(m_FillMethod)) ? m_FillOrigin : 0;
    if (m_FillMethod == FillMethod::Horizontal) {
        return origin == static_cast<int>(OriginHorizontal::Left) ? uv.x <= fill : uv.x >= 1 - fill;
    }
    // Radial: the sweep starts at the middle of the origin edge and turns round the centre.
    static constexpr Vector2 kStart[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const Vector2 o = kStart[origin];
    const double px = double(uv.x) - 0.5, py = double(uv.y) - 0.5;
    // Cross and dot products give the counter-clockwise angle from the start direction. From the
    // bottom origin, uv (1, 0.5) is at 90 degrees, so a clockwise sweep reaches it at 270, a fill
    // of 0.75.
    double ccw = std::atan2(o.x * py - o.y * px, o.x * px + o.y * py) * (180.0 / 3.14159265358979323846);
    if (ccw < 0) ccw += 360;
    // The fmod turns 360 into 0, so points on the start line show first in a clockwise sweep too.
    const double swept = m_FillClockwise ? std::fmod(360 - ccw, 360.0) : ccw;
    return swept <= double(fill) * 360;
}

Rect Image::GetDrawRect(const Rect& rect, const Vector2& pivot) const {
    const Texture* sprite = m_Sprite.Get();
    if (!m_PreserveAspect || !sprite || sprite->width() <= 0 || sprite->height() <= 0 || rect.width == 0 ||
        rect.height == 0)
        return rect;
    const float spriteAspect = float(sprite->width()) / float(sprite->height());
    const float rectAspect = rect.width / rect.height;
    Rect r = rect;
    if (std::fabs(rectAspect) > spriteAspect) {
        // Too wide: narrow it, keeping the pivot's place.
        r.width = std::copysign(std::fabs(rect.height) * spriteAspect, rect.width);
        r.x = rect.x + (rect.width - r.width) * pivot.x;
    } else {
        r.height = std::copysign(std::fabs(rect.width) / spriteAspect, rect.height);
        r.y = rect.y + (rect.height - r.height) * pivot.y;
    }
    return r;
}

}  // namespace engine
