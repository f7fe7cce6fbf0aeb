/*
 * Turns one vector towards another by a fraction of the angle between them while the length
 * changes linearly, working in double and rounding to float only in the result.
 */
#include "engine/math/Vector3.h"

#include <cmath>

#include "engine/math/Vector3d.h"

namespace engine {

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    using detail::Vector3d;
    const Vector3d da(a), db(b);
    const double la = da.Length(), lb = db.Length();
    const double length = la + (lb - la) * double(t);
    if (la < kEpsilon && lb < kEpsilon) return LerpUnclamped(a, b, t);
    // With one end near zero there is no angle to turn through: a zero a and a b of length 4 at t
    // = 0.25 give length 1 along b.
    if (la < kEpsilon) return (db * (length / lb)).ToFloat();
    if (lb < kEpsilon) return (da * (length / la)).ToFloat();

    const Vector3d ua = da * (1.0 / la), ub = db * (1.0 / lb);
    const Vector3d c = detail::Cross(ua, ub);
    const double s = c.Length(), d = detail::Dot(ua, ub);
    const double angle = std::atan2(s, d);  // pi when opposite
    Vector3d perp;                          // unit, across ua towards ub
    if (s > 1e-9) {
        // Already of unit length, since both factors are unit and perpendicular: ua = +X and ub =
        // +Y give +Z x +X = +Y.
        perp = detail::Cross(c * (1.0 / s), ua);
    } else if (d > 0) {
        return (ua * length).ToFloat();
    } else {
        // Exactly opposite: every perpendicular is a shortest way round; pick a stable one.
        perp = detail::Cross(detail::AnyPerpendicular(ua), ua);
    }
    const double turned = angle * double(t);
    return ((ua * std::cos(turned) + perp * std::sin(turned)) * length).ToFloat();
}

}  // namespace engine
