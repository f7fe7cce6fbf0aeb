#pragma once
// 3D vector of floats. Left-handed frame: +X right, +Y up, +Z forward.
#include <cmath>
#include <numbers>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

namespace engine {

struct Vector3 {
    float x = 0, y = 0, z = 0;

    // Shorter than this counts as no direction (normalized gives zero).
    static constexpr float kEpsilon = 1e-5f;

    constexpr Vector3() = default;
    constexpr Vector3(float _x, float _y, float _z = 0) : x(_x), y(_y), z(_z) {}
    // Lifts a 2D vector onto the plane z = _z.
    explicit constexpr Vector3(const Vector2& v, float _z = 0) : x(v.x), y(v.y), z(_z) {}

    static const Vector3 zero, one, up, down, left, right, forward, back;

    // The x and y components.
    constexpr Vector2 xy() const { return {x, y}; }

    // Length; computed in double so large components do not overflow.
    float magnitude() const {
        return detail::NarrowToFloat(std::sqrt(double(x) * x + double(y) * y + double(z) * z));
    }
    // Squared length.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    // Unit vector in the same direction; zero for vectors shorter than kEpsilon.
    Vector3 normalized() const {
        const double m = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
        if (!(m > kEpsilon)) return {0, 0, 0};
        return {float(x / m), float(y / m), float(z / m)};
    }
    // Normalizes in place (see normalized).
    void Normalize() { *this = normalized(); }

    // Dot product.
    static constexpr float Dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    // Cross product, usual formula: Cross(right, up) == forward.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Componentwise product.
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    // Componentwise minimum / maximum.
    static Vector3 Min(const Vector3& a, const Vector3& b) {
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    }
    static Vector3 Max(const Vector3& a, const Vector3& b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    }
    // Distance between two points.
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    // `v` shortened to at most maxLength (direction kept).
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        const float m = v.magnitude();
        if (m <= maxLength || m == 0.0f) return v;
        return v * (maxLength / m);
    }
    // Linear interpolation with t limited to [0, 1].
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Linear interpolation for any t; exact at both ends.
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {Mathf::LerpUnclamped(a.x, b.x, t), Mathf::LerpUnclamped(a.y, b.y, t),
                Mathf::LerpUnclamped(a.z, b.z, t)};
    }
    // Spherical interpolation with t limited to [0, 1]: the direction turns by t of the angle
    // between a and b while the length goes linearly from |a| to |b|. Opposite inputs turn about
    // some perpendicular axis; a zero input takes the other's direction.
    static Vector3 Slerp(const Vector3& a, const Vector3& b, float t) {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Slerp for any t (keeps turning past b; the length extrapolates linearly).
    static Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t);
    // `current` moved towards `target` by at most `maxDistance` without overshooting.
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
        const double dx = double(target.x) - current.x, dy = double(target.y) - current.y,
                     dz = double(target.z) - current.z;
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d <= maxDistance || d == 0.0) return target;
        const double k = maxDistance / d;
        return {detail::NarrowToFloat(current.x + dx * k), detail::NarrowToFloat(current.y + dy * k),
                detail::NarrowToFloat(current.z + dz * k)};
    }
    // Unsigned angle between two directions in degrees, [0, 180]; 0 if either is zero.
    static float Angle(const Vector3& from, const Vector3& to) {
        const double ax = from.x, ay = from.y, az = from.z, bx = to.x, by = to.y, bz = to.z;
        const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
        const double cross = std::sqrt(cx * cx + cy * cy + cz * cz);
        return float(std::atan2(cross, ax * bx + ay * by + az * bz) * (180.0 / std::numbers::pi));
    }
    // True when the two are closer than kEpsilon.
    static bool Approximately(const Vector3& a, const Vector3& b) {
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz < kEpsilon * kEpsilon;
    }

    // Componentwise arithmetic; division follows IEEE float rules (x / 0 is infinite).
    constexpr Vector3& operator+=(const Vector3& o) { return *this = {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3& operator-=(const Vector3& o) { return *this = {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3& operator*=(float d) { return *this = {x * d, y * d, z * d}; }
    constexpr Vector3& operator/=(float d) { return *this = {x / d, y / d, z / d}; }

    friend constexpr Vector3 operator+(Vector3 a, const Vector3& b) { return a += b; }
    friend constexpr Vector3 operator-(Vector3 a, const Vector3& b) { return a -= b; }
    friend constexpr Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3 operator*(Vector3 a, float d) { return a *= d; }
    friend constexpr Vector3 operator*(float d, Vector3 a) { return a *= d; }
    friend constexpr Vector3 operator/(Vector3 a, float d) { return a /= d; }
    // Equal within kEpsilon (see Approximately).
    friend bool operator==(const Vector3& a, const Vector3& b) { return Approximately(a, b); }
};

inline constexpr Vector3 Vector3::zero{0, 0, 0};
inline constexpr Vector3 Vector3::one{1, 1, 1};
inline constexpr Vector3 Vector3::up{0, 1, 0};
inline constexpr Vector3 Vector3::down{0, -1, 0};
inline constexpr Vector3 Vector3::left{-1, 0, 0};
inline constexpr Vector3 Vector3::right{1, 0, 0};
inline constexpr Vector3 Vector3::forward{0, 0, 1};
inline constexpr Vector3 Vector3::back{0, 0, -1};

}  // namespace engine
