#pragma once
// Rotation as a unit quaternion. Angles in degrees; Euler angles are applied Z, then X, then Y
// (Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward)).
// Every operation returns finite values for finite input: degenerate input (zero vectors, zero
// quaternions, opposite directions) falls back to identity or an arbitrary valid choice.
#include <cmath>

#include "engine/math/Vector3.h"

namespace engine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    // Identity by default, so a default rotation is usable as is.
    constexpr Quaternion() = default;
    constexpr Quaternion(float _x, float _y, float _z, float _w) : x(_x), y(_y), z(_z), w(_w) {}

    static const Quaternion identity;

    // Rotation by ez degrees about forward, then ex about right, then ey about up.
    static Quaternion Euler(float ex, float ey, float ez);
    static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
    // Euler angles (x, y, z) of this rotation, each in [0, 360). Near x = 90 or 270 the z part is
    // folded into y and z reads 0.
    Vector3 eulerAngles() const;

    // Rotation by `angle` degrees about `axis` (any length); identity for a zero axis.
    static Quaternion AngleAxis(float angle, const Vector3& axis);
    // Rotation that turns forward onto `forward` and up as close to `up` as possible. A zero forward
    // gives identity; an up parallel to forward (or zero) is replaced so the result stays valid.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up) {
        return LookRotation(forward, up, identity);
    }
    // As above, but a zero forward gives `fallback` (typically the current rotation).
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up, const Quaternion& fallback);
    // Shortest rotation that turns direction `from` onto `to`; identity if either is zero.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);

    // Spherical interpolation along the shorter arc, t limited to [0, 1]; the result is normalized.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Slerp for any t.
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalized linear interpolation along the shorter arc, t limited to [0, 1]; cheaper than Slerp.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Lerp for any t.
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // `from` turned towards `to` by at most maxDegreesDelta, without overshooting.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

    // Angle in degrees, [0, 180], of the rotation taking a to b.
    static float Angle(const Quaternion& a, const Quaternion& b);
    // 4D dot product.
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Inverse rotation (conjugate over squared norm); identity for a zero quaternion.
    static Quaternion Inverse(const Quaternion& q) {
        const double n = double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
        if (!(n > 1e-30)) return identity;  // below that the rotation is noise and 1/n may overflow
        return {float(-q.x / n), float(-q.y / n), float(-q.z / n), float(q.w / n)};
    }
    // Unit-length copy; identity for a zero quaternion.
    static Quaternion Normalize(const Quaternion& q);
    Quaternion normalized() const { return Normalize(*this); }
    // Normalizes in place (see Normalize).
    void Normalize() { *this = Normalize(*this); }

    // Composition: (a * b) applies b first, then a.
    friend constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // `v` rotated by q (q is assumed unit length).
    friend constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
        const Vector3 u{q.x, q.y, q.z};
        const Vector3 t = 2.0f * Vector3::Cross(u, v);
        return v + q.w * t + Vector3::Cross(u, t);
    }
    // Same rotation within about 0.16 degrees (q and -q are equal).
    friend bool operator==(const Quaternion& a, const Quaternion& b) {
        return std::fabs(Dot(a, b)) > 1.0f - 1e-6f;
    }
};

inline constexpr Quaternion Quaternion::identity{0, 0, 0, 1};

}  // namespace engine
