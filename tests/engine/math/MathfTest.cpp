/*
 * Checks Mathf's scalar helpers against hand-worked results in one table, and the tolerance of
 * Approximately separately. The calls run while the table is built, so the loop only compares
 * finished numbers and needs the label to say which call was off.
 */
#include <gtest/gtest.h>

#include "engine/math/Mathf.h"

namespace engine {
namespace {

TEST(MathfTest, ScalarHelpers) {
    struct Case {
        const char* what;
        float got, expected;
    };
    // FMod cuts towards zero, so -5.5 + 4 = -1.5, while Repeat always moves up into the range, so
    // -0.5 + 2 = 1.5. In the exact Lerp case, a + (b - a) * t would lose the 1 beside 1e20 and
    // give 0. DeltaAngle(350, 10) turns -340 into 20 by adding a full circle.
    const Case cases[] = {
        {"FMod keeps the dividend's sign", Mathf::FMod(-5.5f, 2.0f), -1.5f},
        {"FMod ignores the divisor's sign", Mathf::FMod(5.5f, -2.0f), 1.5f},
        {"FMod by zero", Mathf::FMod(3.0f, 0.0f), 0.0f},
        {"Repeat of a negative wraps up", Mathf::Repeat(-0.5f, 2.0f), 1.5f},
        {"Repeat", Mathf::Repeat(5.0f, 2.0f), 1.0f},
        {"Repeat with zero length", Mathf::Repeat(5.0f, 0.0f), 0.0f},
        {"PingPong rising", Mathf::PingPong(0.5f, 2.0f), 0.5f},
        {"PingPong falling", Mathf::PingPong(3.5f, 2.0f), 0.5f},
        {"PingPong mirrors negatives", Mathf::PingPong(-0.5f, 2.0f), 0.5f},
        {"Lerp clamps t above", Mathf::Lerp(2, 4, 1.5f), 4},
        {"Lerp clamps t below", Mathf::Lerp(2, 4, -1), 2},
        {"Lerp is exact at t = 1", Mathf::Lerp(1e20f, 1, 1), 1},
        {"LerpUnclamped extrapolates", Mathf::LerpUnclamped(2, 4, 1.5f), 5},
        {"InverseLerp", Mathf::InverseLerp(2, 4, 3), 0.5f},
        {"InverseLerp of reversed ends", Mathf::InverseLerp(4, 2, 3.5f), 0.25f},
        {"InverseLerp clamps", Mathf::InverseLerp(2, 4, 5), 1},
        {"InverseLerp of equal ends", Mathf::InverseLerp(2, 2, 3), 0},
        {"MoveTowards stops at the target", Mathf::MoveTowards(1, 2, 5), 2},
        {"MoveTowards downwards", Mathf::MoveTowards(1, -2, 0.5f), 0.5f},
        {"SmoothStep is eased", Mathf::SmoothStep(0, 1, 0.25f), 0.15625f},
        {"SmoothStep interpolates between its ends", Mathf::SmoothStep(10, 20, 0.5f), 15},
        {"SmoothStep clamps", Mathf::SmoothStep(0, 10, 2), 10},
        {"Sign of zero is positive", Mathf::Sign(0), 1},
        {"Sign of a negative", Mathf::Sign(-3), -1},
        {"Clamp with min above max", Mathf::Clamp(5, 3, 1), 1},
        {"DeltaAngle across 0", Mathf::DeltaAngle(350, 10), 20},
        {"DeltaAngle backwards across 0", Mathf::DeltaAngle(10, 350), -20},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-6f) << c.what;
}

TEST(MathfTest, ApproximatelyIsRelative) {
    // The allowed difference grows with the values: 0.5 is accepted at a million, but 0.0001 is
    // too much at 1. Next to 0 there is almost no allowance, so even 1e-7 counts as different.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-7f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, -0.0f));
}

}  // namespace
}  // namespace engine
