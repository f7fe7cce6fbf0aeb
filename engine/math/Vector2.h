#pragma once
// 2D vector of floats: screen and UI positions, sizes, texture coordinates.
#include <cmath>
#include <numbers>

#include "engine/math/Mathf.h"

namespace engine {

struct Vector2 {
    float x = 0, y = 0;

    // Shorter than this counts as no direction (normalized gives zero).
    static constexpr float kEpsilon = 1e-5f;

    constexpr Vector2() = default;
    constexpr Vector2(float _x, float _y) : x(_x), y(_y) {}

    static const Vector2 zero, one, up, down, left, right;

    // Length; computed in double so large components do not overflow.
    float magnitude() const { return detail::NarrowToFloat(std::sqrt(double(x) * x + double(y) * y)); }
    // Squared length.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    // Unit vector in the same direction; zero for vectors shorter than kEpsilon.
    Vector2 normalized() const {
        const double m = std::sqrt(double(x) * x + double(y) * y);
        if (!(m > kEpsilon)) return {0, 0};
        return {float(x / m), float(y / m)};
    }
    // Normalizes in place (see normalized).
    void Normalize() { *this = normalized(); }

    // Dot product.
    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    // Componentwise product.
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    // Distance between two points.
    static float Distance(const Vector2& a, const Vector2& b) {
        return Vector2(a.x - b.x, a.y - b.y).magnitude();
    }
    // Linear interpolation with t limited to [0, 1].
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Linear interpolation for any t; exact at both ends.
    static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {Mathf::LerpUnclamped(a.x, b.x, t), Mathf::LerpUnclamped(a.y, b.y, t)};
    }
    // `current` moved towards `target` by at most `maxDistance` without overshooting.
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistance) {
        const double dx = double(target.x) - current.x, dy = double(target.y) - current.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d <= maxDistance || d == 0.0) return target;
        return {detail::NarrowToFloat(current.x + dx / d * maxDistance),
                detail::NarrowToFloat(current.y + dy / d * maxDistance)};
    }
    // Unsigned angle between two directions in degrees, [0, 180]; 0 if either is zero.
    static float Angle(const Vector2& from, const Vector2& to) {
        const double cross = double(from.x) * to.y - double(from.y) * to.x;
        const double dot = double(from.x) * to.x + double(from.y) * to.y;
        return float(std::atan2(std::fabs(cross), dot) * (180.0 / std::numbers::pi));
    }
    // True when the two are closer than kEpsilon.
    static bool Approximately(const Vector2& a, const Vector2& b) {
        const float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy < kEpsilon * kEpsilon;
    }

    // Componentwise arithmetic; division follows IEEE float rules (x / 0 is infinite).
    constexpr Vector2& operator+=(const Vector2& o) { return *this = {x + o.x, y + o.y}; }
    constexpr Vector2& operator-=(const Vector2& o) { return *this = {x - o.x, y - o.y}; }
    constexpr Vector2& operator*=(float d) { return *this = {x * d, y * d}; }
    constexpr Vector2& operator/=(float d) { return *this = {x / d, y / d}; }

    friend constexpr Vector2 operator+(Vector2 a, const Vector2& b) { return a += b; }
    friend constexpr Vector2 operator-(Vector2 a, const Vector2& b) { return a -= b; }
    friend constexpr Vector2 operator-(const Vector2& a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float d) { return a *= d; }
    friend constexpr Vector2 operator*(float d, Vector2 a) { return a *= d; }
    friend constexpr Vector2 operator/(Vector2 a, float d) { return a /= d; }
    // Equal within kEpsilon (see Approximately).
    friend bool operator==(const Vector2& a, const Vector2& b) { return Approximately(a, b); }
};

inline constexpr Vector2 Vector2::zero{0, 0};
inline constexpr Vector2 Vector2::one{1, 1};
inline constexpr Vector2 Vector2::up{0, 1};
inline constexpr Vector2 Vector2::down{0, -1};
inline constexpr Vector2 Vector2::left{-1, 0};
inline constexpr Vector2 Vector2::right{1, 0};

}  // namespace engine
