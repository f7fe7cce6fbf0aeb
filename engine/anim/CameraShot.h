#pragma once
// What a camera shows: where it stands, where it looks and how wide.
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

struct CameraShot {
    Vector3 position{0, 0, 0};
    Quaternion rotation{};
    float fieldOfView = 60;  // vertical, degrees

    // Blend from `a` (t = 0) to `b` (t = 1), t limited to [0, 1].
    static CameraShot Lerp(const CameraShot& a, const CameraShot& b, float t) {
        return {Vector3::Lerp(a.position, b.position, t), Quaternion::Slerp(a.rotation, b.rotation, t),
                Mathf::Lerp(a.fieldOfView, b.fieldOfView, t)};
    }
};

}  // namespace engine
