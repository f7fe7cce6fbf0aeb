/*
 * Builds rotation, object, camera and projection matrices, and inverts and multiplies them. LookAt
 * goes through TRS, which starts from Rotate and then fills in scale and position on the
 * column-major array. The projection builders and TryInverse compute in double and narrow each
 * result to float at the end. Bad projection parameters end in a logged warning and identity,
 * while a failed inversion is reported only by its return value.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>
#include <numbers>
#include <string>

#include "engine/runtime/Log.h"

namespace engine {

// The products below give a pure rotation only for a unit quaternion, hence the normalizing; a
// zero quaternion becomes identity. A 90 degree turn about y has y = w = 0.7071, so yy = wy = 0.5,
// r(0, 2) = 1 and r(2, 2) = 0: +z lands on +x.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& rotation) {
    const Quaternion q = rotation.normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r = identity;
    r(0, 0) = 1 - 2 * (yy + zz);
    r(0, 1) = 2 * (xy - wz);
    r(0, 2) = 2 * (xz + wy);
    r(1, 0) = 2 * (xy + wz);
    r(1, 1) = 1 - 2 * (xx + zz);
    r(1, 2) = 2 * (yz - wx);
    r(2, 0) = 2 * (xz - wy);
    r(2, 1) = 2 * (yz + wx);
    r(2, 2) = 1 - 2 * (xx + yy);
    return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& q, const Vector3& s) {
    Matrix4x4 r = Rotate(q);
    const float scale[3] = {s.x, s.y, s.z};
    // Scaling column c by scale[c] equals Rotate(q) * Scale(s) without a full product. The
    // position goes in afterwards, so it stays unscaled.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) r.m[c * 4 + row] *= scale[c];
    r.m[12] = pos.x;
    r.m[13] = pos.y;
    r.m[14] = pos.z;
    return r;
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    // When `from` and `to` nearly coincide, LookRotation falls back to identity and the result is
    // a plain translation.
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    // Negating the range test also rejects a NaN angle, which fails both comparisons. Near greater
    // than far is accepted and reverses depth.
    if (!(fovYDegrees > 0.0f && fovYDegrees < 180.0f) || !std::isfinite(aspect) || aspect == 0.0f ||
        !std::isfinite(zNear) || !std::isfinite(zFar) || zNear == zFar) {
        Log::Warning("Matrix4x4::Perspective: degenerate fov " + std::to_string(fovYDegrees) + ", aspect " +
                     std::to_string(aspect) + ", near " + std::to_string(zNear) + ", far " +
                     std::to_string(zFar) + "; using identity");
        return identity;
    }
    // Half the angle in radians, hence 360 rather than 180: 90 degrees gives tan(45) and f = 1.
    const double f = 1.0 / std::tan(double(fovYDegrees) * (std::numbers::pi / 360.0));
    const double n = zNear, fa = zFar;
    Matrix4x4 r;
    r(0, 0) = detail::NarrowToFloat(f / aspect);
    r(1, 1) = detail::NarrowToFloat(f);
    // With near 1 and far 3 these are -2 and -3. At z = -1, clip z is -1 and w is 1, giving depth
    // -1; at z = -3 both are 3, giving 1.
    r(2, 2) = detail::NarrowToFloat((fa + n) / (n - fa));
    r(2, 3) = detail::NarrowToFloat(2.0 * fa * n / (n - fa));
    // Makes w equal to -z for the perspective divide; r(3, 3) must stay 0, so r starts from zeros,
    // not identity.
    r(3, 2) = -1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    // Widened before subtracting, so large bounds of opposite sign don't overflow. Infinite or NaN
    // bounds make a difference non-finite and are caught below.
    const double w = double(right) - left, h = double(top) - bottom, d = double(zFar) - zNear;
    if (!(w != 0.0 && h != 0.0 && d != 0.0 && std::isfinite(w) && std::isfinite(h) && std::isfinite(d))) {
        Log::Warning("Matrix4x4::Ortho: degenerate box (width " + std::to_string(w) + ", height " +
                     std::to_string(h) + ", depth " + std::to_string(d) + "); using identity");
        return identity;
    }
    Matrix4x4 r = identity;
    // Left 0 and right 800 give scale 0.0025 and offset -1, so x = 0 maps to -1 and x = 800 to 1.
    r(0, 0) = detail::NarrowToFloat(2.0 / w);
    r(1, 1) = detail::NarrowToFloat(2.0 / h);
    r(2, 2) = detail::NarrowToFloat(-2.0 / d);
    r(0, 3) = detail::NarrowToFloat(-(double(right) + left) / w);
    r(1, 3) = detail::NarrowToFloat(-(double(top) + bottom) / h);
    r(2, 3) = detail::NarrowToFloat(-(double(zFar) + zNear) / d);
    return r;
}

bool Matrix4x4::TryInverse(Matrix4x4& out) const {
    // Cofactor expansion in double; the layout is irrelevant since inverse(M^T) = inverse(M)^T.
    double a[16], inv[16];
    for (int i = 0; i < 16; ++i) a[i] = m[i];
    // These are signed 3x3 minors stored already transposed, so dividing by the determinant is all
    // that remains.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses four minors computed above. In double, a uniform scale of 1e-20 gives 1e-60, which
    // would underflow to 0 in float.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double k = 1.0 / det;
    Matrix4x4 r;
    for (int i = 0; i < 16; ++i) {
        // An element past the float range becomes infinite here, which the next check turns into
        // failure.
        const float v = detail::NarrowToFloat(inv[i] * k);
        if (!std::isfinite(v)) return false;  // too close to singular for float
        r.m[i] = v;
    }
    // Written only after every element passed, so a failure leaves `out` alone; inverse() relies
    // on this to return zero.
    out = r;
    return true;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            // Column c of the result is `a` applied to column c of `b`. Translate by 1 times Scale
            // by 2 takes x = 3 to 7, not 8.
            for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

}  // namespace engine
