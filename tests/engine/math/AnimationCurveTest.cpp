/*
 * Evaluates small curves whose results can be worked out by hand, covering interpolation, wrapping
 * outside the key range, degenerate keys, steps and editing. A key literal gives time, value, in
 * tangent and out tangent, and the two tangents may be left out. The first two tests run tables of
 * cases, while the editing test follows one curve through a chain of changes, so there each
 * expected index depends on the calls before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/AnimationCurve.h"
#include "engine/runtime/Log.h"

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Values worked out by hand from the Hermite basis with tangents scaled by the segment width.
TEST(AnimationCurveTest, HermiteBetweenKeys) {
    // With flat tangents and values 0 to 1 the curve is 3t² - 2t³: at 0.25 that is 0.1875 -
    // 0.03125 = 0.15625.
    const AnimationCurve flat{{0, 0, 0, 0}, {1, 1, 0, 0}};
    // The middle key's in and out tangents differ, so mixing them up shows.
    const AnimationCurve threeKeys{{0, 0, 0, 0}, {1, 1, 10, -4}, {2, 0, 0, 0}};
    struct Case {
        const char* what;
        const AnimationCurve curve;
        float t, expected;
    };
    // At the middle of a segment a left out tangent weighs +0.125 and a right in tangent -0.125,
    // each times the width. With threeKeys, 0.5 gives 0.5 - 0.125 * 10 = -0.75 and 1.5 gives 0.5 +
    // 0.125 * -4 = 0. For the width of 2, 0.5 + 0.125 * 2 * 2 = 1.
    const Case cases[] = {
        {"flat tangents ease", flat, 0.25f, 0.15625f},
        {"flat tangents, middle", flat, 0.5f, 0.5f},
        {"out tangent scaled by a width of 2", AnimationCurve{{0, 0, 0, 2}, {2, 1, 0, 0}}, 1, 1},
        {"both tangents, offset segment", AnimationCurve{{1, 2, 0, -1}, {3, 0, 3, 0}}, 1.5f, 1.125f},
        {"uses the right key's in tangent", threeKeys, 0.5f, -0.75f},
        {"uses the left key's out tangent", threeKeys, 1.5f, 0},
        {"passes through a key", threeKeys, 1, 1},
        {"ends on the last key", threeKeys, 2, 0},
        {"ease in-out", AnimationCurve::EaseInOut(0, 0, 1, 10), 0.25f, 1.5625f},
        {"linear", AnimationCurve::Linear(2, 1, 4, 5), 2.5f, 2},
        {"constant", AnimationCurve::Constant(0, 1, 3), 0.7f, 3},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.what;
}

TEST(AnimationCurveTest, WrapModesOnEachSide) {
    // Slope 2 from (1, 0) to (3, 4); the range does not start at 0, so a missing offset shows.
    struct Case {
        WrapMode pre, post;
        float t, expected;
    };
    // Once mapped into the range, the value is twice the distance from time 1, so 2.5 gives 3 and
    // 1.5 gives 1. At 5.5 PingPong takes the offset 4.5, drops a full period of 4 and is left with
    // 0.5, which is time 1.5.
    const Case cases[] = {
        {WrapMode::Clamp, WrapMode::Clamp, 0, 0},      {WrapMode::Clamp, WrapMode::Clamp, 5, 4},
        {WrapMode::Loop, WrapMode::PingPong, 0.5f, 3},  // loops to t = 2.5
        {WrapMode::Loop, WrapMode::PingPong, 3.5f, 3},  // mirrors to t = 2.5
        {WrapMode::Loop, WrapMode::PingPong, 5.5f, 1},  // mirrored twice: back to t = 1.5
        {WrapMode::PingPong, WrapMode::Loop, 0.5f, 1},  // mirrors to t = 1.5
        {WrapMode::PingPong, WrapMode::Loop, 3.5f, 1},  // loops to t = 1.5
        {WrapMode::PingPong, WrapMode::Loop, 7.5f, 1},  // three spans on
        {WrapMode::Clamp, WrapMode::Loop, 0, 0},
    };
    for (const Case& c : cases) {
        AnimationCurve curve = AnimationCurve::Linear(1, 0, 3, 4);
        curve.SetPreWrapMode(c.pre);
        curve.SetPostWrapMode(c.post);
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << "t = " << c.t;
    }
}

TEST(AnimationCurveTest, DegenerateKeys) {
    const float times[] = {-100, 0, 0.5f, 1, 1.5f, 2, 100};
    for (WrapMode mode : {WrapMode::Clamp, WrapMode::Loop, WrapMode::PingPong}) {
        // The last two curves span no time at all, so dividing by the segment width or wrapping
        // over the range would give NaN.
        AnimationCurve empty, single{{2, 7}}, sameTime{{1, 0}, {1, 5}},
            linearSameTime = AnimationCurve::Linear(1, 0, 1, 5);
        for (AnimationCurve* c : {&empty, &single, &sameTime, &linearSameTime}) {
            c->SetPreWrapMode(mode);
            c->SetPostWrapMode(mode);
        }
        for (float t : times) {
            EXPECT_EQ(empty.Evaluate(t), 0);
            EXPECT_EQ(single.Evaluate(t), 7);
            ASSERT_TRUE(std::isfinite(sameTime.Evaluate(t)));
            ASSERT_TRUE(std::isfinite(linearSameTime.Evaluate(t)));
        }
        // Before the shared time the first key's value holds in each of the three wrap modes.
        EXPECT_EQ(sameTime.Evaluate(0.5f), 0);
        EXPECT_EQ(sameTime.Evaluate(1), 5) << "the later key wins at the shared time";
    }
    // A shared time inside the curve is a jump.
    const AnimationCurve jump{{0, 0}, {1, 2}, {1, 5}, {2, 5}};
    // Halfway from 0 to 2 with flat tangents.
    EXPECT_FLOAT_EQ(jump.Evaluate(0.5f), 1);
    EXPECT_FLOAT_EQ(jump.Evaluate(1), 5);
    EXPECT_FLOAT_EQ(jump.Evaluate(1.5f), 5);
}

TEST(AnimationCurveTest, InfiniteTangentsStep) {
    // An infinite tangent at either end of the segment, of either sign, holds the left key's value
    // right up to the next key, where the right key takes over.
    const AnimationCurve outStep{{0, 1, 0, kInf}, {1, 3, 0, 0}};
    const AnimationCurve inStep{{0, 1, 0, 0}, {1, 3, -kInf, 0}};
    for (const AnimationCurve* c : {&outStep, &inStep}) {
        EXPECT_EQ(c->Evaluate(0.5f), 1);
        EXPECT_EQ(c->Evaluate(0.999f), 1);
        EXPECT_EQ(c->Evaluate(1), 3);
    }
}

TEST(AnimationCurveTest, EditingKeepsKeysSorted) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(2, 20), 0);
    EXPECT_EQ(curve.AddKey(0, 0), 0);
    EXPECT_EQ(curve.AddKey(1, 10), 1);
    EXPECT_EQ(curve.AddKey(1, 11), 2) << "after the key with the same time";
    // The key at time 0 moves past the other three, so it is sorted in again and its new index, 3,
    // is returned.
    EXPECT_EQ(curve.MoveKey(0, {3, 30}), 3);
    ASSERT_EQ(curve.length(), 4);
    const float expected[] = {1, 1, 2, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(curve.keys()[i].time, expected[i]);
    curve.RemoveKey(0);
    // Of the two keys at time 1 the one added first is removed, which leaves 11 in front.
    EXPECT_EQ(curve.keys()[0].value, 11);

    LogCapture log;
    // Three keys remain, so index 3 is one past the end. This and the two bad calls below each log
    // a warning and leave the curve as it was; a NaN time has no place in a sorted list.
    curve.RemoveKey(3);
    EXPECT_EQ(curve.MoveKey(-1, {0, 0}), -1);
    EXPECT_EQ(curve.AddKey(std::nanf(""), 1), -1);
    EXPECT_EQ(curve.length(), 3);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "RemoveKey"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "MoveKey"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "AddKey"));
}

}  // namespace
}  // namespace engine
