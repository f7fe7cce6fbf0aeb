#pragma once
// Double-precision 3-vector used inside the math .cpp files, where float rounding would make the
// degenerate cases (opposite or near-zero vectors) noisy. Not part of the engine's public types.
#include <cmath>

#include "engine/math/Vector3.h"

namespace engine::detail {

struct Vector3d {
    double x = 0, y = 0, z = 0;

    constexpr Vector3d() = default;
    constexpr Vector3d(double _x, double _y, double _z) : x(_x), y(_y), z(_z) {}
    explicit constexpr Vector3d(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}

    // The vector rounded to float.
    Vector3 ToFloat() const { return {NarrowToFloat(x), NarrowToFloat(y), NarrowToFloat(z)}; }
    // Euclidean length.
    double Length() const { return std::sqrt(x * x + y * y + z * z); }

    friend constexpr Vector3d operator+(const Vector3d& a, const Vector3d& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr Vector3d operator-(const Vector3d& a, const Vector3d& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr Vector3d operator*(const Vector3d& a, double d) { return {a.x * d, a.y * d, a.z * d}; }
};

// Dot product.
constexpr double Dot(const Vector3d& a, const Vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Cross product with the usual formula (right x up = forward in our left-handed frame).
constexpr Vector3d Cross(const Vector3d& a, const Vector3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A unit vector perpendicular to the unit vector u. Prefers the part of +Y (then +X) across u, so a
// half turn about it from a horizontal direction stays horizontal.
inline Vector3d AnyPerpendicular(const Vector3d& u) {
    const Vector3d candidates[2] = {{0, 1, 0}, {1, 0, 0}};
    for (const Vector3d& c : candidates) {
        const Vector3d p = c - u * Dot(u, c);
        const double len = p.Length();
        if (len > 0.1) return p * (1.0 / len);
    }
    return {0, 0, 1};  // unreachable for a unit u: +Y and +X cannot both lie along it
}

}  // namespace engine::detail
