/*
 * Checks how Matrix4x4 builds transforms and projections, applies them to points and vectors, and
 * inverts them. Most expected values are points traced by hand, and whole matrices are compared
 * element by element through ExpectNearMatrix. Inputs with no usable result are covered too: a
 * singular matrix and empty projection volumes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Matrix4x4.h"
#include "engine/runtime/Log.h"
#include "tests/engine/math/MathTestUtil.h"

namespace engine {
namespace {

void ExpectNearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tol) {
    // Storage is column by column, so i % 4 is the row and i / 4 the column.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i % 4 << ", " << i / 4;
}

TEST(Matrix4x4Test, TrsScalesThenRotatesThenMoves) {
    const Vector3 pos{1, 2, 3}, scale{2, 1, 1};
    const Quaternion rot = Quaternion::Euler(0, 90, 0);
    const Matrix4x4 m = Matrix4x4::TRS(pos, rot, scale);
    // Scaling gives (2, 0, 0), the quarter turn about Y gives (0, 0, -2), and the move gives (1,
    // 2, 1). The vector below skips the move.
    EXPECT_TRUE(Near(m.MultiplyPoint({1, 0, 0}), {1, 2, 1}));
    EXPECT_TRUE(Near(m.MultiplyVector({1, 0, 0}), {0, 0, -2}));
    ExpectNearMatrix(m, Matrix4x4::Translate(pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(scale), 1e-6f);
    // Column-major, so the translation sits where GL expects it.
    EXPECT_EQ(m.m[12], 1);
    EXPECT_EQ(m.m[13], 2);
    EXPECT_EQ(m.m[14], 3);
    EXPECT_EQ(m(0, 3), 1);
}

TEST(Matrix4x4Test, InverseRoundTrip) {
    // The negative scale mirrors, and a perspective matrix has a last row other than 0, 0, 0, 1,
    // so a shortcut for plain rigid transforms would not pass.
    const Matrix4x4 cases[] = {
        Matrix4x4::TRS({1, -2, 3}, Quaternion::Euler(10, 20, 30), {1, 1, 1}),
        Matrix4x4::TRS({-5, 0.5f, 100}, Quaternion::Euler(-80, 170, 5), {2, 0.5f, -3}),
        Matrix4x4::Perspective(60, 0.5625f, 0.1f, 100),
        Matrix4x4::Ortho(-2, 2, -1, 1, 0.5f, 10),
    };
    for (const Matrix4x4& m : cases) {
        Matrix4x4 inv;
        ASSERT_TRUE(m.TryInverse(inv));
        ExpectNearMatrix(m * inv, Matrix4x4::identity, 1e-5f);
        ExpectNearMatrix(inv * m, Matrix4x4::identity, 1e-5f);
        const Vector3 p{0.3f, -0.7f, -2};
        // For the perspective case this holds only if MultiplyPoint divides by w on the way there
        // and on the way back.
        EXPECT_TRUE(Near(inv.MultiplyPoint(m.MultiplyPoint(p)), p, 1e-4f));
    }
}

TEST(Matrix4x4Test, SingularHasNoInverse) {
    const Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
    // Starts as identity to show that a failed TryInverse leaves its output alone, whereas
    // inverse() returns the zero matrix.
    Matrix4x4 out = Matrix4x4::identity;
    EXPECT_FALSE(flat.TryInverse(out));
    ExpectNearMatrix(out, Matrix4x4::identity, 0);
    ExpectNearMatrix(flat.inverse(), Matrix4x4::zero, 0);
}

// A camera looking down +Z in our world, through the GL-style view and projection.
TEST(Matrix4x4Test, PerspectiveMapsTheFrustumToClipSpace) {
    const Matrix4x4 cameraToWorld = Matrix4x4::LookAt({0, 0, 0}, {0, 0, 1});
    // The Z flip is needed because GL-style projections look down -Z while this camera looks down
    // +Z.
    const Matrix4x4 view = Matrix4x4::Scale({1, 1, -1}) * cameraToWorld.inverse();
    const Matrix4x4 viewProj = Matrix4x4::Perspective(60, 2, 0.5f, 50) * view;
    // Half the frustum's height at distance 5: half of the 60 degree vertical angle is 30. The
    // aspect of 2 makes the half width twice that.
    const float edge = std::tan(30 * Mathf::Deg2Rad) * 5;
    EXPECT_TRUE(Near(viewProj.MultiplyPoint({0, 0, 0.5f}), {0, 0, -1}));
    EXPECT_TRUE(Near(viewProj.MultiplyPoint({0, 0, 50}), {0, 0, 1}, 1e-4f));
    EXPECT_TRUE(Near(Vector3(viewProj.MultiplyPoint({0, edge, 5}).xy()), {0, 1, 0}));
    EXPECT_TRUE(Near(Vector3(viewProj.MultiplyPoint({2 * edge, 0, 5}).xy()), {1, 0, 0}));
    EXPECT_TRUE(Near(Vector3(viewProj.MultiplyPoint({-2 * edge, -edge, 5}).xy()), {-1, -1, 0}));
}

TEST(Matrix4x4Test, OrthoMapsTheBoxToClipSpace) {
    const Matrix4x4 m = Matrix4x4::Ortho(-2, 2, -1, 1, 0.5f, 10);
    // The box lies in front of a camera looking down -Z, so the near distance 0.5 is z = -0.5 and
    // maps to -1.
    EXPECT_TRUE(Near(m.MultiplyPoint({2, 1, -0.5f}), {1, 1, -1}));
    EXPECT_TRUE(Near(m.MultiplyPoint({-2, -1, -10}), {-1, -1, 1}));
}

TEST(Matrix4x4Test, DegenerateProjectionWarnsAndGivesIdentity) {
    LogCapture log;
    // An aspect of 0, and in the next line equal left and right edges, would each lead to a
    // division by zero.
    ExpectNearMatrix(Matrix4x4::Perspective(60, 0, 0.1f, 100), Matrix4x4::identity, 0);
    ExpectNearMatrix(Matrix4x4::Ortho(1, 1, -1, 1, 0, 1), Matrix4x4::identity, 0);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Perspective"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Ortho"), 1);
}

TEST(Matrix4x4Test, LookAtPlacesAndTurnsTowardsTheTarget) {
    // The target lies straight along -Z from the eye, so forward turns to back while up stays.
    const Matrix4x4 m = Matrix4x4::LookAt({1, 0, 0}, {1, 0, -5});
    EXPECT_TRUE(Near(m.MultiplyPoint(Vector3::zero), {1, 0, 0}));
    EXPECT_TRUE(Near(m.MultiplyVector(Vector3::forward), Vector3::back));
    EXPECT_TRUE(Near(m.MultiplyVector(Vector3::up), Vector3::up));
}

}  // namespace
}  // namespace engine
