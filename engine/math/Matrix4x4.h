#pragma once
// 4x4 float matrix, column-major (element (row, col) is m[col * 4 + row]) so it uploads to GL as is.
// Points are columns: M * p, and (A * B) applies B first.
#include <cassert>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Matrix4x4 {
    float m[16] = {};

    static const Matrix4x4 zero, identity;

    // Element at (row, col), both in 0..3.
    float operator()(int row, int col) const { return m[Index(row, col)]; }
    float& operator()(int row, int col) { return m[Index(row, col)]; }

    // Translation by t.
    static Matrix4x4 Translate(const Vector3& t) {
        Matrix4x4 r = identity;
        r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
        return r;
    }
    // Rotation by q (normalized first).
    static Matrix4x4 Rotate(const Quaternion& q);
    // Scaling along the axes by s.
    static Matrix4x4 Scale(const Vector3& s) {
        Matrix4x4 r = identity;
        r.m[0] = s.x, r.m[5] = s.y, r.m[10] = s.z;
        return r;
    }
    // Scales by s, then rotates by q, then moves by pos (an object-to-parent transform).
    static Matrix4x4 TRS(const Vector3& pos, const Quaternion& q, const Vector3& s);
    // Object-to-world transform of something at `from` facing `to` (LookRotation with `up`).
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up = Vector3::up);
    // OpenGL perspective projection: eye looks down -z, clip z in [-w, w]. A camera's view matrix for
    // it is Scale(1, 1, -1) * cameraToWorld.inverse(), since our world looks down +z. Degenerate
    // parameters log a warning and give identity.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    // OpenGL orthographic projection (as glOrtho); degenerate parameters log a warning and give identity.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

    // Inverse into `out`; false (and `out` untouched) when the matrix is singular.
    bool TryInverse(Matrix4x4& out) const;
    // Inverse, or the zero matrix when singular.
    Matrix4x4 inverse() const {
        Matrix4x4 r = zero;
        TryInverse(r);
        return r;
    }
    // Rows and columns swapped.
    Matrix4x4 transpose() const {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) r.m[c * 4 + row] = m[row * 4 + c];
        return r;
    }

    // Point transformed with the projective divide (skipped when w is 0).
    Vector3 MultiplyPoint(const Vector3& p) const {
        const Vector3 v = MultiplyPoint3x4(p);
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        return w != 0.0f ? v / w : v;
    }
    // Point transformed by an affine matrix (bottom row ignored).
    Vector3 MultiplyPoint3x4(const Vector3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Direction transformed by the upper 3x3 part (no translation).
    Vector3 MultiplyVector(const Vector3& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    // Matrix product: (a * b) applies b first.
    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);

private:
    // Masked so a bad index stays inside the array even with assertions off.
    static int Index(int row, int col) {
        assert(row >= 0 && row < 4 && col >= 0 && col < 4);
        return (col & 3) * 4 + (row & 3);
    }
};

inline constexpr Matrix4x4 Matrix4x4::zero{};
inline constexpr Matrix4x4 Matrix4x4::identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

}  // namespace engine
