#pragma once
// The arc of a hop or a lob: a straight line from start to end with a bump of `height` on top.
#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

class MathParabola {
public:
    // The point at fraction `t` of the way. The line's fraction is clamped to [0, 1]; the bump
    // is not, so a last frame past the end dips just below the line before the final snap.
    static engine::Vector3 Parabola(const engine::Vector3& start, const engine::Vector3& end, float height,
                                    float t) {
        const engine::Vector3 mid = engine::Vector3::Lerp(start, end, t);
        const float bump = (-4.f * height) * t * t + (4.f * height) * t;
        return {mid.x, bump + engine::Mathf::Lerp(start.y, end.y, t), mid.z};
    }
};
