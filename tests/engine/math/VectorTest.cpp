/*
 * Checks Vector3 and Vector2 against results worked out by hand, with no fixture and no state
 * shared between tests. Most of the weight is on inputs where a plain formula breaks down: zero
 * vectors, lengths whose squares overflow a float, nearly parallel directions and exactly opposite
 * ones. The Slerp tests run tables of cases through one loop and print t on failure, so a failing
 * row can be found.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "tests/engine/math/MathTestUtil.h"

namespace engine {
namespace {

TEST(Vector3Test, CrossFollowsTheUsualFormula) {
    // The three products go round the axes in cyclic order. Swapping the operands of a cross
    // product flips its sign, so these lines also pin the argument order.
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward, 0));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right, 0));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up, 0));
}

TEST(Vector3Test, NormalizedAndMagnitude) {
    EXPECT_TRUE(Near(Vector3::zero.normalized(), Vector3::zero, 0));
    // A length of 1e-6 counts as having no direction, so the result is zero and not a unit vector
    // along X.
    EXPECT_TRUE(Near(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero, 0));
    EXPECT_TRUE(Near(Vector3(0, 3, 4).normalized(), Vector3(0, 0.6f, 0.8f)));
    // Squaring these in float would overflow.
    EXPECT_TRUE(Near(Vector3(3e38f, 3e38f, 0).normalized(), Vector3(std::sqrt(0.5f), std::sqrt(0.5f), 0)));
    // The square of 2e30 is 4e60, far above the float maximum of about 3.4e38, so the length has
    // to be computed in a wider type or with scaling.
    EXPECT_FLOAT_EQ(Vector3(2e30f, 0, 0).magnitude(), 2e30f);
}

TEST(Vector3Test, Angle) {
    // The factor 5 shows that the lengths do not affect the angle.
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right, Vector3::forward * 5), 90);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, Vector3::back), 180);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::zero, Vector3::forward), 0);
    // Nearly parallel: acos of a float dot product would read 0 or twice the angle here.
    EXPECT_NEAR(Vector3::Angle(Vector3::forward, {std::tan(0.01f * Mathf::Deg2Rad), 0, 1}), 0.01f, 1e-5f);
}

TEST(Vector3Test, EqualityHasASmallTolerance) {
    EXPECT_EQ(Vector3(1, 2, 3), Vector3(1, 2, 3 + 1e-6f));
    EXPECT_NE(Vector3(1, 2, 3), Vector3(1, 2, 3 + 1e-4f));
}

TEST(Vector3Test, MoveTowardsDoesNotOvershoot) {
    // The target is 5 away, so a step of 2 covers 2/5 of (3, 4, 0), which is (1.2, 1.6, 0). A step
    // of 10 is longer than the distance and lands on the target.
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, {3, 4, 0}, 2), {1.2f, 1.6f, 0}));
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, {3, 4, 0}, 10), {3, 4, 0}, 0));
}

TEST(Vector3Test, SlerpTurnsTheDirectionAndLerpsTheLength) {
    struct Case {
        Vector3 a, b;
        float t;
        bool clamped;
        Vector3 expected;
    };
    const float h = std::sqrt(0.5f);
    // Direction and length are blended separately. Halfway from length 1 to length 3 gives length
    // 2 at 45 degrees, and an unclamped t of 2 doubles the quarter turn, ending at back. A zero
    // end has no direction, so the other vector is only scaled: 2 at a quarter of the way from
    // zero gives 0.5.
    const Case cases[] = {
        {Vector3::forward, Vector3::right * 3, 0.5f, true, Vector3(h, 0, h) * 2},
        {Vector3::forward, Vector3::right * 3, 2, true, Vector3::right * 3},
        {Vector3::forward, Vector3::right * 3, -1, true, Vector3::forward},
        {Vector3::forward, Vector3::right, 2, false, Vector3::back},
        {Vector3::forward * 2, Vector3::forward * 4, 0.25f, true, Vector3::forward * 2.5f},
        {Vector3::zero, Vector3::right * 2, 0.25f, true, {0.5f, 0, 0}},
        {Vector3::right * 2, Vector3::zero, 0.25f, true, {1.5f, 0, 0}},
        {Vector3::zero, Vector3::zero, 0.5f, true, Vector3::zero},
    };
    for (const Case& c : cases) {
        const Vector3 got =
            c.clamped ? Vector3::Slerp(c.a, c.b, c.t) : Vector3::SlerpUnclamped(c.a, c.b, c.t);
        EXPECT_TRUE(Near(got, c.expected)) << "t = " << c.t;
    }
}

TEST(Vector3Test, SlerpOfOppositeVectorsTurnsAboutSomePerpendicular) {
    // The cross product of opposite vectors is zero, so it gives no axis to turn about. Many half
    // turns are equally valid, hence the loop checks length and angle but not the exact direction.
    const Vector3 pairs[][2] = {
        {Vector3::forward, Vector3::back * 3},
        {Vector3::up, Vector3::down * 3},  // along +Y, so the turn axis cannot be +Y
        {Vector3(1, 2, 3), Vector3(-3, -6, -9)},
    };
    for (const auto& p : pairs) {
        const float la = p[0].magnitude(), lb = p[1].magnitude();
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            const Vector3 v = Vector3::Slerp(p[0], p[1], t);
            ASSERT_TRUE(IsFinite(v)) << "t = " << t;
            // For lengths 1 and 3, t = 0.25 must give a length of 1.5 at 45 degrees from the
            // start.
            EXPECT_NEAR(v.magnitude(), Mathf::Lerp(la, lb, t), 1e-4f) << "t = " << t;
            EXPECT_NEAR(Vector3::Angle(p[0], v), 180 * t, 1e-3f) << "t = " << t;
        }
    }
}

TEST(Vector2Test, Basics) {
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::right, Vector2::up), 90);
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::right, Vector2::left), 180);
    EXPECT_EQ(Vector2::zero.normalized(), Vector2::zero);
    EXPECT_EQ(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f));
    EXPECT_EQ(Vector2::MoveTowards(Vector2::zero, {3, 4}, 2), Vector2(1.2f, 1.6f));
    EXPECT_EQ(Vector3(Vector2(1, 2), 3).xy(), Vector2(1, 2));
}

}  // namespace
}  // namespace engine
