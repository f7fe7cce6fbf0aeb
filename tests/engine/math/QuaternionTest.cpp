/*
 * Checks the rotation conventions of Quaternion, then its conversions, constructors and blending.
 * Expected results are known directions, or rotations compared through SameRotation, because the
 * same rotation can be written with either sign and with several sets of Euler angles. Inputs
 * without a unique answer, such as zero vectors, opposite directions and gimbal lock, have cases
 * of their own. The last test runs mixed extreme values through the functions in every pairing and
 * asks only for finite results.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/math/Quaternion.h"
#include "tests/engine/math/MathTestUtil.h"

namespace engine {
namespace {

// Euler angles are applied Z, then X, then Y; +Y turns forward to the right, +X turns it down.
TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    struct Case {
        Vector3 euler, input, expected;
    };
    // The last three rows fix the order. For (90, 90, 0), X turns up to forward and Y then turns
    // forward to right; with Y first, up would not move and X would end at forward.
    const Case cases[] = {
        {{0, 90, 0}, Vector3::forward, Vector3::right},
        {{90, 0, 0}, Vector3::forward, Vector3::down},
        {{0, 0, 90}, Vector3::right, Vector3::up},
        {{90, 90, 0}, Vector3::up, Vector3::right},       // X before Y
        {{90, 0, 90}, Vector3::right, Vector3::forward},  // Z before X
        {{0, 90, 90}, Vector3::right, Vector3::up},       // Z before Y
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected))
            << testing::PrintToString(c.euler);
    }
    for (const Vector3& e : {Vector3(10, 20, 30), Vector3(-75, 140, 260)}) {
        // A product applies its rightmost factor first, so Z comes last in the text to act first.
        const Quaternion product = Quaternion::AngleAxis(e.y, Vector3::up) *
                                   Quaternion::AngleAxis(e.x, Vector3::right) *
                                   Quaternion::AngleAxis(e.z, Vector3::forward);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), product)) << testing::PrintToString(e);
    }
}

TEST(QuaternionTest, EulerAnglesReadBack) {
    struct Case {
        Vector3 in, out;
    };
    // A reading may differ from the input and still be the same rotation: 180 about X reads as (0,
    // 180, 180). With x = 90, y = 30 and z = 20, only 30 - 20 = 10 can be recovered, and it goes
    // to y.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},
        {{180, 0, 0}, {0, 180, 180}},
        {{270, 0, 0}, {270, 0, 0}},
        // Gimbal lock: only y - z (at x = 90) or y + z (at x = 270) is defined; z reads 0.
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        // The difference is taken around the circle, so a reading just under 360 matches an
        // expected 0.
        EXPECT_NEAR(Mathf::DeltaAngle(e.x, c.out.x), 0, 1e-3f)
            << testing::PrintToString(c.in) << " read " << testing::PrintToString(e);
        EXPECT_NEAR(Mathf::DeltaAngle(e.y, c.out.y), 0, 1e-3f)
            << testing::PrintToString(c.in) << " read " << testing::PrintToString(e);
        EXPECT_NEAR(Mathf::DeltaAngle(e.z, c.out.z), 0, 1e-3f)
            << testing::PrintToString(c.in) << " read " << testing::PrintToString(e);
    }
}

TEST(QuaternionTest, EulerRoundTripStaysInRangeAndKeepsTheRotation) {
    // The values crowd around 90 degrees, where gimbal lock sets in, and go beyond a full turn.
    const float xs[] = {-270,    -180, -135,    -90, -89.999f, -45, 0,  30,
                        89.999f, 90,   90.001f, 135, 180,      270, 400};
    // The tiny negative angle tests the upper limit: -1e-6 + 360 rounds to exactly 360 in float,
    // which the range check below does not allow.
    const float others[] = {-180, -90, -30, -1e-6f, 0, 45, 90, 179, 360};
    for (float x : xs)
        for (float y : others)
            for (float z : others) {
                const Quaternion q = Quaternion::Euler(x, y, z);
                const Vector3 e = q.eulerAngles();
                for (float a : {e.x, e.y, e.z}) {
                    ASSERT_TRUE(a >= 0 && a < 360) << a << " from " << x << ", " << y << ", " << z;
                }
                // The angles themselves may differ from x, y and z, so only the rotation they
                // describe is compared.
                ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 2e-3f)) << x << ", " << y << ", " << z;
            }
}

TEST(QuaternionTest, LookRotation) {
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::down), Quaternion::Euler(90, 0, 0)));
    const Vector3 dirs[] = {{1, 2, 3}, {-4, 0.5f, -1}, {0, 0, -2}};
    for (const Vector3& f : dirs) {
        const Quaternion q = Quaternion::LookRotation(f, Vector3::up);
        // The directions are not unit length, so LookRotation must cope with that while the
        // expected value is normalized here.
        EXPECT_TRUE(Near(q * Vector3::forward, f.normalized())) << testing::PrintToString(f);
        EXPECT_NEAR(Vector3::Dot(q * Vector3::right, Vector3::up), 0, 1e-6f) << "no roll";
        // The roll check above would also pass upside down; this rules that out.
        EXPECT_GT(Vector3::Dot(q * Vector3::up, Vector3::up), 0) << "stays upright";
    }
}

TEST(QuaternionTest, LookRotationDegenerateInputsStayFinite) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
    const Quaternion previous = Quaternion::Euler(0, 30, 0);
    // The third argument is what comes back when there is no direction to look along.
    const Quaternion kept = Quaternion::LookRotation(Vector3::zero, Vector3::up, previous);
    // Only y and w are compared, since a pure Y rotation has zero in x and z.
    EXPECT_EQ(kept.y, previous.y);
    EXPECT_EQ(kept.w, previous.w);
    // Forward along up (or a zero up): any finite rotation that still looks along forward.
    const Vector3 cases[][2] = {
        {Vector3::up, Vector3::up},
        {Vector3::down, Vector3::up},
        {Vector3(0, 5, 0), Vector3(0, -1, 0)},
        {Vector3::forward, Vector3::forward},
        {Vector3(1, 2, 3), Vector3::zero},
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::LookRotation(c[0], c[1]);
        // Asserted first, so a NaN is reported as such before the direction is compared.
        ASSERT_TRUE(IsFinite(q)) << testing::PrintToString(c[0]);
        EXPECT_TRUE(Near(q * Vector3::forward, c[0].normalized())) << testing::PrintToString(c[0]);
    }
}

TEST(QuaternionTest, FromToRotation) {
    // For opposite vectors the cross product is zero and gives no axis, so some perpendicular one
    // has to be chosen. Lengths differ between the ends in several rows and must not matter.
    const Vector3 cases[][2] = {
        {Vector3::forward, Vector3::right},      {Vector3(1, 2, 3), Vector3(-2, 0.5f, 1)},
        {Vector3::forward, Vector3::back},       {Vector3::up, Vector3::down * 2},
        {Vector3(1, 2, 3), Vector3(-2, -4, -6)},
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c[0], c[1]);
        EXPECT_TRUE(Near(q * c[0].normalized(), c[1].normalized())) << testing::PrintToString(c[1]);
        // The turn must be no larger than the angle between the vectors, which rules out extra
        // twist about the target.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c[0], c[1]), 1e-3f)
            << "shortest";
    }
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

TEST(QuaternionTest, SlerpAndLerp) {
    const Quaternion a = Quaternion::identity, b = Quaternion::Euler(0, 90, 0);
    const Quaternion minusB{-b.x, -b.y, -b.z, -b.w};  // same rotation, other hemisphere
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    // minusB has a negative dot product with a, so its sign must be flipped first. Without that
    // the blend would take the long way and end at -135 degrees instead of 45.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, minusB, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0)));
    // Slerp holds t within 0 to 1, so 2 gives b and -1 gives a. SlerpUnclamped goes on to twice
    // the 90 degrees.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1), a));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::Euler(0, 180, 0)));
    // Halfway between the two ends a normalized Lerp meets Slerp exactly, so 45 degrees is right
    // here as well.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, minusB, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 3), b));
    // Equal ends have no angle between them, and the usual slerp formula would divide by the sine
    // of 0.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(b, b, 0.3f), b));
}

TEST(QuaternionTest, RotateTowardsAndAngle) {
    const Quaternion from = Quaternion::identity, to = Quaternion::Euler(0, 90, 0);
    // A third of the 90 degrees, which leaves 60. The 200 degree step below is longer than the
    // whole way and must stop at the target.
    const Quaternion step = Quaternion::RotateTowards(from, to, 30);
    EXPECT_NEAR(Quaternion::Angle(from, step), 30, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(step, to), 60, 1e-3f);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 200), to));
    EXPECT_NEAR(Quaternion::Angle(from, Quaternion::Euler(0, 270, 0)), 90, 1e-3f) << "the shorter way";
    // Small angles: acos of the dot product would round these to 0.
    EXPECT_NEAR(Quaternion::Angle(from, Quaternion::AngleAxis(0.01f, Vector3::up)), 0.01f, 1e-5f);
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    // The same small-angle check away from identity, with more tolerance for the rounding in the
    // products.
    EXPECT_NEAR(Quaternion::Angle(q, q * Quaternion::AngleAxis(0.05f, Vector3::right)), 0.05f, 1e-3f);
}

TEST(QuaternionTest, InverseUndoes) {
    const Quaternion q = Quaternion::Euler(10, -70, 200);
    const Vector3 v{1, 2, 3};
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity));
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
    // Applying a product equals applying its right factor and then its left one.
    EXPECT_TRUE(Near((q * Quaternion::Euler(0, 90, 0)) * v, q * (Quaternion::Euler(0, 90, 0) * v)));
    // A zero quaternion has no inverse, and dividing by its squared length would give NaN;
    // identity is returned instead.
    EXPECT_EQ(Quaternion::Inverse({0, 0, 0, 0}), Quaternion::identity);
}

// Degenerate but finite inputs never produce NaN or infinity.
TEST(QuaternionTest, DegenerateInputsStayFinite) {
    // Squared in float, 1e-30 underflows to 0 and 1e30 overflows to infinity, so a length taken
    // directly would be useless for both.
    const std::vector<Vector3> vectors = {Vector3::zero,    {1e-30f, 0, 0}, {1e30f, -1e30f, 1e30f},
                                          Vector3::forward, Vector3::back,  Vector3::up,
                                          Vector3::down,    {1, 2, 3},      {-1, -2, -3}};
    // Besides zero and extreme lengths, this holds identity with its sign flipped, a half turn and
    // a gimbal-locked pitch.
    const std::vector<Quaternion> quats = {
        Quaternion::identity,          {0, 0, 0, 0},  {1e-30f, 0, 0, 1e-30f},
        {1e30f, 1e30f, -1e30f, 1e30f}, {0, 0, 0, -1}, Quaternion::Euler(0, 180, 0),
        Quaternion::Euler(90, 0, 0)};
    for (const Vector3& a : vectors) {
        EXPECT_TRUE(IsFinite(Quaternion::AngleAxis(90, a)));
        // Each vector meets every other in both orders and also itself, which brings in parallel
        // and opposite pairs.
        for (const Vector3& b : vectors) {
            EXPECT_TRUE(IsFinite(Quaternion::LookRotation(a, b)))
                << testing::PrintToString(a) << testing::PrintToString(b);
            EXPECT_TRUE(IsFinite(Quaternion::FromToRotation(a, b)))
                << testing::PrintToString(a) << testing::PrintToString(b);
            EXPECT_TRUE(IsFinite(Vector3::Slerp(a, b, 0.5f)))
                << testing::PrintToString(a) << testing::PrintToString(b);
        }
    }
    for (const Quaternion& a : quats) {
        EXPECT_TRUE(IsFinite(a.normalized()));
        EXPECT_TRUE(IsFinite(Quaternion::Inverse(a)));
        EXPECT_TRUE(IsFinite(a.eulerAngles()));
        for (const Quaternion& b : quats) {
            // The outer values lie beyond both ends, where the unclamped functions extrapolate.
            for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 3.0f}) {
                EXPECT_TRUE(IsFinite(Quaternion::SlerpUnclamped(a, b, t)));
                EXPECT_TRUE(IsFinite(Quaternion::LerpUnclamped(a, b, t)));
            }
            EXPECT_TRUE(IsFinite(Quaternion::RotateTowards(a, b, 10)));
            EXPECT_TRUE(std::isfinite(Quaternion::Angle(a, b)));
        }
    }
}

}  // namespace
}  // namespace engine
