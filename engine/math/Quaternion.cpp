#include "engine/math/Quaternion.h"

#include <cmath>
#include <numbers>

#include "engine/math/Vector3d.h"

namespace engine {
namespace {

using detail::Vector3d;

constexpr double kDeg2Rad = std::numbers::pi / 180.0;
constexpr double kRad2Deg = 180.0 / std::numbers::pi;
// Below this cos(x) the y and z axes line up (x = +-90) and only y - z or y + z is defined.
constexpr double kGimbalCos = 1e-6;

// Work in double so that degenerate inputs round cleanly before going back to float.
struct Qd {
    double x, y, z, w;
};

Qd Mul(const Qd& a, const Qd& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

double Dot4(const Qd& a, const Qd& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Qd Normalized(const Qd& q) {
    const double n = std::sqrt(Dot4(q, q));
    if (!(n > 0.0)) return {0, 0, 0, 1};
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

Qd Unit(const Quaternion& q) { return Normalized({q.x, q.y, q.z, q.w}); }

Quaternion ToFloat(const Qd& q) { return {float(q.x), float(q.y), float(q.z), float(q.w)}; }

// Half the angle in radians, reduced first so large angles keep their precision.
double HalfAngle(float degrees) { return std::fmod(double(degrees), 360.0) * (0.5 * kDeg2Rad); }

// Radians to degrees in [0, 360); values that round up to 360 in float read 0.
float WrapDegrees(double radians) {
    double d = std::fmod(radians * kRad2Deg, 360.0);
    if (d < 0.0) d += 360.0;
    const float f = float(d);
    return (f >= 360.0f || f == 0.0f) ? 0.0f : f;
}

// Shortest rotation from unit a to unit b.
Qd FromTo(const Vector3d& a, const Vector3d& b) {
    const double d = Dot(a, b);
    if (d < -1.0 + 1e-12) {
        // Opposite: a half turn about any perpendicular axis does it.
        const Vector3d axis = detail::AnyPerpendicular(a);
        return {axis.x, axis.y, axis.z, 0.0};
    }
    const Vector3d c = Cross(a, b);
    return Normalized({c.x, c.y, c.z, 1.0 + d});
}

// Rotation whose matrix has the orthonormal columns r, u, f.
Qd FromBasis(const Vector3d& r, const Vector3d& u, const Vector3d& f) {
    const double m00 = r.x, m10 = r.y, m20 = r.z;
    const double m01 = u.x, m11 = u.y, m21 = u.z;
    const double m02 = f.x, m12 = f.y, m22 = f.z;
    const double trace = m00 + m11 + m22;
    Qd q;
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
    }
    return Normalized(q);
}

}  // namespace

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    const double hx = HalfAngle(ex), hy = HalfAngle(ey), hz = HalfAngle(ez);
    const Qd qx{std::sin(hx), 0, 0, std::cos(hx)};
    const Qd qy{0, std::sin(hy), 0, std::cos(hy)};
    const Qd qz{0, 0, std::sin(hz), std::cos(hz)};
    return ToFloat(Mul(Mul(qy, qx), qz));
}

Vector3 Quaternion::eulerAngles() const {
    // Rotation matrix of Ry * Rx * Rz: m12 = -sin x, (m10, m11) = cos x * (sin z, cos z),
    // (m02, m22) = cos x * (sin y, cos y).
    const Qd q = Unit(*this);
    const double m00 = 1.0 - 2.0 * (q.y * q.y + q.z * q.z);
    const double m02 = 2.0 * (q.x * q.z + q.w * q.y);
    const double m10 = 2.0 * (q.x * q.y + q.w * q.z);
    const double m11 = 1.0 - 2.0 * (q.x * q.x + q.z * q.z);
    const double m12 = 2.0 * (q.y * q.z - q.w * q.x);
    const double m20 = 2.0 * (q.x * q.z - q.w * q.y);
    const double m22 = 1.0 - 2.0 * (q.x * q.x + q.y * q.y);
    const double cosX = std::hypot(m10, m11);
    const double ax = std::atan2(-m12, cosX);
    double ay, az;
    if (cosX > kGimbalCos) {
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Gimbal lock: put the whole turn about the vertical into y.
        ay = std::atan2(-m20, m00);
        az = 0.0;
    }
    return {WrapDegrees(ax), WrapDegrees(ay), WrapDegrees(az)};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
    const Vector3d a(axis);
    const double len = a.Length();
    if (!(len > 0.0)) return identity;
    const double half = HalfAngle(angle);
    const double s = std::sin(half) / len;
    return ToFloat({a.x * s, a.y * s, a.z * s, std::cos(half)});
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up, const Quaternion& fallback) {
    const Vector3d f0(forward);
    const double fl = f0.Length();
    if (!(fl >= Vector3::kEpsilon)) return fallback;
    const Vector3d f = f0 * (1.0 / fl);
    const Vector3d u(up);
    const Vector3d r = Cross(u, f);
    const double rl = r.Length();
    if (!(rl > 1e-6 * u.Length())) {
        // Up is zero or along forward: no roll is preferred, so take the shortest turn.
        return ToFloat(FromTo({0, 0, 1}, f));
    }
    const Vector3d right = r * (1.0 / rl);
    return ToFloat(FromBasis(right, Cross(f, right), f));
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3d a(from), b(to);
    const double la = a.Length(), lb = b.Length();
    if (!(la >= Vector3::kEpsilon) || !(lb >= Vector3::kEpsilon)) return identity;
    return ToFloat(FromTo(a * (1.0 / la), b * (1.0 / lb)));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const Qd qa = Unit(a);
    Qd qb = Unit(b);
    double d = Dot4(qa, qb);
    if (d < 0.0) {  // q and -q are the same rotation; go the short way
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
        d = -d;
    }
    double wa = 1.0 - t, wb = t;
    if (d < 1.0 - 1e-10) {  // nearer than that, the linear blend is exact enough and sin(theta) ~ 0
        const double theta = std::acos(d);
        const double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return ToFloat(Normalized(
        {qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb, qa.w * wa + qb.w * wb}));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const Qd qa = Unit(a), qb = Unit(b);
    const double wa = 1.0 - t, wb = Dot4(qa, qb) < 0.0 ? -double(t) : double(t);
    return ToFloat(Normalized(
        {qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb, qa.w * wa + qb.w * wb}));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegreesDelta / angle));
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // Angle of the relative rotation; atan2 keeps small angles accurate where acos(dot) would not.
    const Qd qa = Unit(a), qb = Unit(b);
    const Qd r = Mul({-qa.x, -qa.y, -qa.z, qa.w}, qb);
    const double v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return float(2.0 * std::atan2(v, std::fabs(r.w)) * kRad2Deg);
}

Quaternion Quaternion::Normalize(const Quaternion& q) { return ToFloat(Unit(q)); }

}  // namespace engine
