/*
 * Lets GoogleTest show the engine's vectors, quaternions and colors as component lists, and
 * supplies checks that report both values when they fail. The PrintTo overloads must stay in
 * namespace engine, because GoogleTest finds them through the namespace of their argument.
 */
#pragma once
// Printing and tolerance checks for the math types in test failures.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

inline void PrintTo(const Vector3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

inline bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Componentwise |a - b| <= tol.
inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tol = 1e-5f) {
    // A comparison with NaN is false, so a NaN component ends up in the failure branch.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << ::testing::PrintToString(a) << " vs "
                                         << ::testing::PrintToString(b) << " (tolerance " << tol << ")";
}

// Same rotation within `degrees`.
inline ::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b,
                                               float degrees = 1e-3f) {
    // Compares by angle, not by component, because q and -q have opposite components but are the
    // same rotation.
    const float angle = Quaternion::Angle(a, b);
    // A NaN angle fails this test too and is reported as a difference.
    if (angle <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b) << " differ by " << angle
           << " degrees";
}

}  // namespace engine
