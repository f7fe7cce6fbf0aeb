// The motion reactions frame by frame: what each routine writes at a steady frame time, its
// restores at its stage and at level start, and the throw's copies and their lifetimes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "game/core/LevelManager.h"
#include "game/reactions/MathParabola.h"
#include "game/reactions/MotionReactions.h"
#include "game/reactions/ReactionChecks.h"
#include "tests/game/GameFixture.h"

using namespace quillo_test;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// A quarter is exact in binary floating point, so four steps add up to exactly 1.0. The
// expectations about what happens on the frame that reaches a one-second limit depend on this.
constexpr float kQuarter = 0.25f;

// A failure here is reported at these lines rather than at the caller's, which is why callers wrap
// their checks in SCOPED_TRACE when the surrounding step would otherwise be hard to tell.
void ExpectNear(const Vector3& got, const Vector3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Shared base of the motion tests. Time moves only when a test steps the world, so a position can
// be predicted by counting frames since the reaction was fired.
class MotionTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartGame();  // a level manager at stage 0
    }
    // A kind made inactive, set up by `setup`, then enabled, as content makes them.
    template <class T, class F>
    T* Make(const char* name, F setup, Vector3 at = {0, 0, 0}) {
        GameObject* go = GameObject::Create(name);
        // The position goes in before the object is activated, so a kind that remembers where it
        // started sees `at`. The wobble test relies on this when it expects {1, 5, 0} back.
        go->transform().SetPosition(at);
        go->SetActive(false);
        T* r = go->template AddComponent<T>();
        setup(*r);
        go->SetActive(true);
        return r;
    }
    Transform* Marker(const char* name, Vector3 at) {
        Transform* t = &GameObject::Create(name)->transform();
        t->SetPosition(at);
        return t;
    }
    void Frames(int n, float dt = kQuarter) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
    // Execute as the delayed call runs it: inside a quarter-second frame, which is its first step.
    void Fire(AnimationEventDelegate& r) {
        r.Invoke("Execute", 0);
        world.Step(kQuarter);
    }
    // Fires `r`, then steps `frames` more quarter-second frames, recording `read` after each.
    template <class F>
    std::vector<Vector3> Record(AnimationEventDelegate& r, int frames, F read) {
        // Holds frames + 1 readings, since the firing frame counts as the first. Index i is the
        // state after (i + 1) quarter seconds, so index 1 is half a second in.
        std::vector<Vector3> out;
        Fire(r);
        out.push_back(read());
        for (int i = 0; i < frames; ++i) {
            world.Step(kQuarter);
            out.push_back(read());
        }
        return out;
    }
};

// The wanted points are a straight line between s and e plus a bump of 4 * h * u * (1 - u) on y.
// The line stops at e when u passes 1, but the bump does not stop and turns negative.
TEST(MathParabolaTest, RisesHeightAboveTheLineAtHalfAndDipsPastTheEnd) {
    // The two ends differ in height, so a bump measured from the start instead of from the line
    // would give 3 at half way rather than the wanted 4.
    const Vector3 s{0, 1, 0}, e{4, 3, 8};
    struct Case {
        float h, u;
        Vector3 want;
    } cases[] = {
        {2, 0, s},
        {2, 1, e},
        {2, 0.5f, {2, 4, 4}},      // line height 2, plus the full bump of 2
        {0, 0.5f, {2, 2, 4}},      // no height: the straight line
        {2, 1.25f, {4, 0.5f, 8}},  // line clamped at e; bump 4*2*1.25*(-0.25) = -2.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.h << " u " << c.u);
        ExpectNear(MathParabola::Parabola(s, e, c.h, c.u), c.want);
    }
}

TEST_F(MotionTest, AMoveTakesQuarterStepsThenOneMoreFrameAtTheEndAndRestoresAtItsStage) {
    Transform* a = Marker("A", {0, 0, 0});
    Transform* b = Marker("B", {4, 0, 0});
    // Placed well off the path from A to B, so the first reading of x = 1 shows that the move
    // writes points on that path and does not start from where the crate stands.
    Transform* crate = Marker("Crate", {9, 9, 9});
    auto* r = Make<DelegateTranslate>("Mover", [&](DelegateTranslate& t) {
        t.puzzleNumber = 1;  // while stage 0 is current
        t.translatedObject = crate;
        t.start = a;
        t.end = b;
    });
    const auto xs = Record(*r, 6, [&] { return crate->position(); });
    const float want[] = {1, 2, 3, 4, 4, 4, 4};  // 1.0 <= 1 adds a frame, then the snap
    // This must stop the test on a mismatch, because the loop below indexes `want` by the size of
    // `xs`.
    ASSERT_EQ(xs.size(), std::size(want));
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_FLOAT_EQ(xs[i].x, want[i]) << "frame " << i;
    EXPECT_EQ(r->RoutineCount(), 0);

    r->ResetMe();
    EXPECT_FLOAT_EQ(crate->position().x, 4) << "not its stage";
    r->puzzleNumber = 0;
    r->ResetMe();
    // The restore goes to the start marker at 0, not to the 9 where the crate stood before the
    // move.
    EXPECT_FLOAT_EQ(crate->position().x, 0);
    crate->SetPosition({7, 0, 0});
    r->StartLevel();
    EXPECT_FLOAT_EQ(crate->position().x, 0) << "level start restores at any stage";

    // A second Execute while the first runs: both write every frame.
    r->Execute();
    world.Step(kQuarter);
    r->Execute();
    EXPECT_EQ(r->RoutineCount(), 2);
    // A zero time with a zero frame time lands on the end, never on NaN.
    r->translateTime = 0;
    // Both running moves are ended first, so neither can write the crate's position during the
    // checks that follow.
    r->StopAllRoutines();
    // Leaves a frame time of 0 behind, which together with translateTime 0 makes elapsed over
    // total a 0 / 0. Execute is then called directly and its result read with no further step, so
    // the first write itself has to be finite.
    world.Step(0);
    r->Execute();
    EXPECT_TRUE(Finite(crate->position()));
    ExpectNear(crate->position(), {4, 0, 0});
}

// The turn runs through the full 450 degrees from the original rotation. Reducing it to 90 first
// would give the same end but a different path, which the half-way check tells apart.
TEST_F(MotionTest, ATurnWrapsModulo360FromItsOriginalRotationAndAResetStopsIt) {
    auto* r = Make<DelegateRotate>("Wheel", [](DelegateRotate& t) {
        t.yAxis = true;
        t.endRotation = 450;
        t.duration = 1;
    });
    // Has to come before the first step, since that is when the original rotation is taken. Set
    // any later, the turn would start from the unrotated pose.
    r->transform().SetRotation(Quaternion::Euler(0, 30, 0));
    world.Step(kQuarter);  // the first frame takes originalRotation
    Fire(*r);
    Frames(3);
    EXPECT_EQ(r->transform().rotation(), Quaternion::Euler(0, 120, 0)) << "450 is 90 past the original 30";

    Fire(*r);
    world.Step(kQuarter);
    // Half of the second has passed, so half of 450 is added to the original 30. The second turn
    // starts over from 30, since starting from the 120 it had reached would give 345.
    EXPECT_EQ(r->transform().rotation(), Quaternion::Euler(0, 30 + 225, 0));
    r->ResetMe();  // its stage, 0, is current
    EXPECT_EQ(r->transform().rotation(), Quaternion::Euler(0, 30, 0));
    // A full duration is stepped after the reset, so a turn that was still running would have
    // moved the wheel away from 30 again.
    Frames(4);
    EXPECT_EQ(r->transform().rotation(), Quaternion::Euler(0, 30, 0)) << "the cleared run flag ends the turn";
}

TEST_F(MotionTest, APulseOfTheCharacterEndsAtUnitScaleAndAScaleChangeCompletesAfterOneSecond) {
    GameObject* hero = GameObject::Create("Hero");
    // Built inactive for the same reason as in Make: the parts registry already has its
    // mainTransform when it becomes enabled.
    hero->SetActive(false);
    hero->AddComponent<CharacterPartsReference>()->mainTransform = &hero->transform();
    hero->SetActive(true);
    hero->transform().SetLocalScale({2, 2, 2});
    auto* pulse = Make<DelegateScale>("Pulse", [&](DelegateScale& s) {
        s.scaleFactor = 1.5f;
        s.scaleTime = 0.5f;
        s.duration = 0.5f;
    });
    world.Step(kQuarter);  // the first frame takes the character's root and its scale
    Fire(*pulse);
    // Two quarter frames make up the scaleTime of 0.5, so the pulse is at its peak: the original 2
    // times the factor 1.5 is 3.
    Frames(1);
    ExpectNear(hero->transform().localScale(), {3, 3, 3});
    Frames(12);
    {
        SCOPED_TRACE("unit scale, not the original 2");
        ExpectNear(hero->transform().localScale(), {1, 1, 1});
    }
    EXPECT_EQ(pulse->RoutineCount(), 0);
    // This frame is only half of the grow phase, so the hero is destroyed while the routine still
    // has scale to write.
    Fire(*pulse);
    engine::Object::Destroy(hero);
    Frames(2);
    EXPECT_EQ(pulse->RoutineCount(), 0) << "the grow phase ends when its target is gone";

    Transform* box = Marker("Box", {0, 0, 0});
    auto* change = Make<DelegateScaleFromTo>("Grow", [&](DelegateScaleFromTo& s) {
        s.initialScale = {1, 1, 1};
        s.finalScale = {3, 3, 3};
        // The time of 3 covers the whole routine, not the change itself: the scale reaches its
        // final value after one second and the rest is spent holding it.
        s.time = 3;
        s.scaledObject = box;
    });
    Fire(*change);
    Frames(3);  // one second: complete
    ExpectNear(box->localScale(), {3, 3, 3});
    // Eleven frames have now run, 2.75 seconds, which is still under the 3. The three frames after
    // the next check take it to 3.5 and past the end.
    Frames(7);
    EXPECT_GT(change->RoutineCount(), 0) << "holds for the remaining two seconds";
    Frames(3);
    EXPECT_EQ(change->RoutineCount(), 0);
    ExpectNear(box->localScale(), {3, 3, 3});
    change->ResetMe();
    ExpectNear(box->localScale(), {1, 1, 1});
    change->time = 0;
    change->Execute();
    EXPECT_EQ(change->RoutineCount(), 0) << "no time: ignored";
}

// The scale is blended as a direction and a length. Half way from 90 on x to 90 on y keeps the
// length 90 at 45 degrees, which is 63.64 on both axes, where a plain blend would give 45.
TEST_F(MotionTest, AScaleChangeTurnsTheScaleLikeADirectionAndStaysFiniteWhenItCannot) {
    struct Case {
        Vector3 from, to, half;
    } cases[] = {
        {{90, 0, 0}, {0, 90, 0}, {63.64f, 63.64f, 0}},
        {{0, 0, 0}, {2, 2, 2}, {1, 1, 1}},  // no direction to turn from: the length alone
        {{1, 1, 1}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
        {{1, 0, 0}, {-3, 0, 0}, {0, 0, 0}},  // opposite: some perpendicular, length 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.to.x << " " << c.to.y << " " << c.to.z);
        Transform* box = Marker("Box", {0, 0, 0});
        auto* r = Make<DelegateScaleFromTo>("Change", [&](DelegateScaleFromTo& s) {
            s.scaledObject = box;
            s.initialScale = c.from;
            s.finalScale = c.to;
            s.time = 2;
        });
        r->Invoke("Execute", 0);
        // The change takes one second whatever `time` is, so this is half way. Dividing by the
        // time of 2 would give a quarter instead.
        world.Step(0.5f);  // half a second: fraction 0.5
        const Vector3 got = box->localScale();
        EXPECT_TRUE(std::isfinite(got.x) && std::isfinite(got.y) && std::isfinite(got.z));
        // True only for the opposite pair, 1 * -3. Which perpendicular gets picked is left open
        // there, so the row's `half` is not compared, just the length: midway between 1 and 3 is
        // 2.
        if (c.from.x * c.to.x < 0)
            EXPECT_NEAR(got.magnitude(), 2, 1e-3f);
        else
            ExpectNear(got, c.half, 0.01f);
        engine::Object::Destroy(&r->gameObject());
    }
}

// Which restores act where: another stage current, and the reset flag cleared.
TEST_F(MotionTest, EachKindRestoresOnlyUnderItsOwnConditions) {
    enum Restores { Position, Rotation, Scale };
    struct Row {
        const char* kind;
        std::function<AnimationEventDelegate*(Transform*)> make;
        // Picks which property `displace` disturbs, matching the one this kind puts back.
        Restores what;
        bool resetsAtOtherStage, startsWithoutFlag;
    };
    Transform* a = Marker("A", {0, 0, 0});
    Transform* b = Marker("B", {5, 0, 0});
    const Row rows[] = {
        {"DelegateTranslate",
         [&](Transform* t) {
             return Make<DelegateTranslate>("R", [&](DelegateTranslate& r) {
                 r.translatedObject = t;
                 r.start = a;
                 r.end = b;
             });
         },
         Position, false, false},
        {"DelegateRotate",
         [&](Transform* t) {
             // The turn acts on its own object, so it gets no target field and is merely placed
             // where the target stands.
             return Make<DelegateRotate>(
                 "R", [&](DelegateRotate&) {}, t->position());
         },
         Rotation, false, false},
        {"DelegateScaleFromTo",
         [&](Transform* t) {
             return Make<DelegateScaleFromTo>("R", [&](DelegateScaleFromTo& r) {
                 r.scaledObject = t;
                 // Equal to the scale of a fresh marker, so restoring to initialScale brings back
                 // the same value that is recorded below as the baseline.
                 r.initialScale = {1, 1, 1};
             });
         },
         Scale, true, false},
        {"DelegateSineWaveAnimation",
         [&](Transform* t) {
             return Make<DelegateSineWaveAnimation>("R",
                                                    [&](DelegateSineWaveAnimation& r) { r.movedObject = t; });
         },
         Position, true, true},
        {"DelegateParabolicMovement",
         [&](Transform* t) {
             return Make<DelegateParabolicMovement>("R", [&](DelegateParabolicMovement& r) {
                 r.objectToMove = t;
                 r.start = a;
                 r.end = b;
             });
         },
         Position, true, true},
        {"DelegateLookAt",
         [&](Transform* t) {
             return Make<DelegateLookAt>("R", [&](DelegateLookAt& r) {
                 r.looker = t;
                 r.lookAtTarget = b;
             });
         },
         Rotation, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // Stands exactly on marker A. Kinds that restore to their start marker and kinds that
        // restore to a remembered position therefore both end at `pos`.
        Transform* t = Marker("Target", {0, 0, 0});
        AnimationEventDelegate* r = row.make(t);
        // The turn restores its own object; the others their target.
        Transform* moved = std::string(row.kind) == "DelegateRotate" ? &r->transform() : t;
        // Some kinds take their original state on their first frame, so this must run before the
        // target is displaced. Otherwise the displaced pose could become the one they restore.
        world.Step(kQuarter);  // first frames
        const Vector3 pos = moved->position(), scale = moved->localScale();
        const Quaternion rot = moved->rotation();
        auto displace = [&] {
            if (row.what == Position) moved->SetPosition({1, 2, 3});
            if (row.what == Rotation) moved->SetRotation(Quaternion::Euler(10, 20, 30));
            if (row.what == Scale) moved->SetLocalScale({4, 4, 4});
        };
        auto restored = [&] {
            // Compares all three properties, so a restore that brings back its own but disturbs
            // another one also fails.
            return moved->position() == pos && moved->rotation() == rot && moved->localScale() == scale;
        };
        displace();
        r->puzzleNumber = 3;  // stage 0 is current
        r->ResetMe();
        EXPECT_EQ(restored(), row.resetsAtOtherStage) << "reset at another stage";
        // Displaced again before each round, because the previous one may have restored the object
        // and the next check would then pass without any restore happening.
        displace();
        r->puzzleNumber = 0;
        r->ResetMe();
        EXPECT_TRUE(restored()) << "reset at its stage";
        displace();
        // Cleared only for the last round. The two resets above ran with the flag as the kind sets
        // it by default.
        r->isResetComponent = false;
        r->StartLevel();
        EXPECT_EQ(restored(), row.startsWithoutFlag) << "level start without the reset flag";
        engine::Object::Destroy(&r->gameObject());
        engine::Object::Destroy(&t->gameObject());
    }
}

// The offset is amplitude times the sine of frequency times elapsed seconds, added to the starting
// height of 5. After a quarter second that is 2 * sin(pi / 8), or about 5.77.
TEST_F(MotionTest, AWobbleStaysAtItsLastOffsetUntilReset) {
    auto* r = Make<DelegateSineWaveAnimation>("Buoy",
                                              [](DelegateSineWaveAnimation& s) {
                                                  s.moveInY = true;
                                                  s.frequencyY = std::numbers::pi_v<float> /
                                                                 2;  // a quarter wave per second
                                                  s.amplitudeY = 2;
                                                  s.duration = 1;
                                              },
                                              {1, 5, 0});
    Fire(*r);
    EXPECT_FLOAT_EQ(r->transform().localPosition().y,
                    5 + 2 * std::sin(0.25f * std::numbers::pi_v<float> / 2));
    // Brings the total to 1.75 seconds. The offset froze at the one-second duration, where the
    // sine is 1, giving 5 + 2 = 7. A wobble still running would be on its way down.
    Frames(6);
    EXPECT_NEAR(r->transform().localPosition().y, 7, 1e-5) << "last offset sin(pi/2) * 2 stays";
    r->StartLevel();
    ExpectNear(r->transform().localPosition(), {1, 5, 0});
}

TEST_F(MotionTest, AHopIsHeightAboveTheLineAtHalfTimeAndLandsOnTheEnd) {
    Transform* a = Marker("From", {0, 0, 0});
    Transform* b = Marker("To", {4, 2, 0});
    Transform* frog = Marker("Frog", {9, 9, 9});
    auto* r = Make<DelegateParabolicMovement>("Hop", [&](DelegateParabolicMovement& h) {
        h.objectToMove = frog;
        h.start = a;
        h.end = b;
        h.height = 2;
        h.duration = 1;
    });
    const auto ps = Record(*r, 6, [&] { return frog->position(); });
    ExpectNear(ps[1], {2, 1 + 2, 0});  // half time: line at y 1, plus 2
    ExpectNear(ps.back(), {4, 2, 0});
    // Puts the frog on the start marker, not back at the {9, 9, 9} it had before the hop.
    r->ResetMe();
    ExpectNear(frog->position(), {0, 0, 0});

    r->duration = 0;
    frog->SetPosition({9, 9, 9});
    r->Execute();
    {
        SCOPED_TRACE("no duration: not even moved to the start");
        ExpectNear(frog->position(), {9, 9, 9});
    }
}

TEST_F(MotionTest, ALookAtFacesItsTargetAndKeepsTheLastRotationWithoutADirection) {
    Transform* target = Marker("Target", {0, 0, 5});
    Transform* eye = Marker("Eye", {0, 0, 0});
    eye->SetRotation(Quaternion::Euler(0, 45, 0));
    auto* r = Make<DelegateLookAt>("Look", [&](DelegateLookAt& l) {
        l.looker = eye;
        l.lookAtTarget = target;
        // The loop and the step after it use four quarter frames, one second in all, so the
        // reaction is still following when the target moves up to {0, 3, 0}.
        l.timer = 2;
    });
    // Moved after the reaction was made and enabled, so facing +X shows that the direction is
    // worked out when it executes, not when it is set up.
    target->SetPosition({5, 0, 0});
    r->Execute();
    ExpectNear(eye->forward(), {1, 0, 0});
    const Quaternion facing = eye->rotation();
    for (const Vector3 at : {Vector3{0, 0, 0}, Vector3{0, 0, -3}, Vector3{0, 0, 3}}) {
        SCOPED_TRACE(testing::Message() << "target at " << at.z);
        target->SetPosition(at);  // on the eye, or along the up hint's line
        world.Step(kQuarter);
        EXPECT_TRUE(std::isfinite(eye->rotation().w));
        EXPECT_EQ(eye->rotation(), facing);
    }
    target->SetPosition({0, 3, 0});
    world.Step(kQuarter);
    {
        SCOPED_TRACE("the target is followed while it moves");
        ExpectNear(eye->forward(), {0, 1, 0});
    }
    r->ResetMe();
    EXPECT_EQ(eye->rotation(), Quaternion::Euler(0, 45, 0));
}

// Adds a thrower that copies the apple, holds the copy at the hand for half a second, then sends
// it off. A separate routine ends the copy's life after three seconds.
class ThrowTest : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        // The template is parked far below, so a copy found at the hand was placed there and did
        // not simply keep the template's position.
        apple = Marker("Apple", {0, -50, 0});
        hand = Marker("Hand", {0, 1, 0});
        basket = Marker("Basket", {4, 1, 0});
    }
    DelegateThrowObject* Thrower(float eta, bool physics) {
        return Make<DelegateThrowObject>("Thrower", [&](DelegateThrowObject& t) {
            t.thrownObject = apple;
            t.pointA = hand;
            t.pointB = basket;
            t.ETA = eta;
            t.usePhysics = physics;
            t.throwDelay = 0.5f;
            t.duration = 3;
            t.force = 2;
        });
    }
    // Finds copies by the template's name among the scene's root objects. A copy that has been
    // parented to the basket is no longer a root and is not listed, so tests that follow one past
    // its landing keep their own reference.
    std::vector<GameObject*> Copies() {
        std::vector<GameObject*> out;
        for (GameObject* go : world.activeScene().GetRootGameObjects())
            if (go->name() == "Apple" && &go->transform() != apple) out.push_back(go);
        return out;
    }
    Transform *apple, *hand, *basket;
};

TEST_F(ThrowTest, ARegularThrowIsHeldFollowsTheHandLandsInTheBasketAndExpires) {
    auto* r = Thrower(1, false);
    Fire(*r);
    ASSERT_EQ(Copies().size(), 1u);
    // A tracking reference rather than a plain pointer, because it is tested after the copy has
    // been destroyed.
    engine::Ref<GameObject> copy = Copies()[0];
    ExpectNear(copy->transform().position(), {0, 1, 0});
    hand->SetPosition({0, 2, 0});
    Frames(1);
    {
        SCOPED_TRACE("held at the moving hand");
        ExpectNear(copy->transform().position(), {0, 2, 0});
    }
    Frames(2);
    // One second in, half of it spent held, so the flight is half way through its ETA of 1. It
    // left from the raised hand: midway between {0, 2, 0} and {4, 1, 0} is {2, 1.5, 0}.
    ExpectNear(copy->transform().position(), {2, 1.5f, 0});
    Frames(2);
    ExpectNear(copy->transform().position(), {4, 1, 0});
    EXPECT_EQ(copy->transform().parent(), nullptr);
    Frames(1);
    EXPECT_EQ(copy->transform().parent(), basket) << "parented the frame after it lands";
    // Twelve frames have run by now, exactly three seconds, and the copy is still there. The next
    // one removes it, even though it hangs under the basket by then.
    Frames(5);
    EXPECT_TRUE(copy);
    Frames(1);  // three seconds from its creation
    EXPECT_FALSE(copy);

    engine::LogCapture log;
    // Without physics the ETA is the flight time, so 0 is refused before any copy is made. The
    // physics throw in the next test accepts the same 0.
    Thrower(0, false)->Execute();
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning,
                        "ETA for thrown object is 0! Thrown function will not be performed."));
    EXPECT_TRUE(Copies().empty());
}

TEST_F(ThrowTest, APhysicsThrowWithoutETAIsPushedAlongTheThrowersForward) {
    // Added to the template, so the copies made from it carry a body of their own.
    apple->gameObject().AddComponent<engine::Rigidbody>();
    auto* r = Thrower(0, true);
    r->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // forward is +X
    Fire(*r);
    ASSERT_EQ(Copies().size(), 1u);
    auto* body = Copies()[0]->GetComponent<engine::Rigidbody>();
    EXPECT_TRUE(body->isKinematic());
    // Reaches 0.75 seconds, one frame past the half-second hold. The copy has been let go and
    // pushed, and its body is simulated instead of being carried.
    Frames(2);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(body->useGravity());
    EXPECT_GT(body->velocity().x, 1.5f);

    // A copy destroyed while held takes its body with it: the throw ends without pushing it.
    Fire(*r);
    ASSERT_EQ(Copies().size(), 2u);
    // Picks whichever copy does not own `body`, without relying on the order in which the scene
    // lists its roots.
    engine::Object::Destroy(Copies()[1] == &body->gameObject() ? Copies()[0] : Copies()[1]);
    Frames(3);
    // Both copies were made less than three seconds ago, so both lifetime routines are still
    // waiting, including the one whose copy is already gone.
    EXPECT_EQ(r->RoutineCount(), 2) << "only the two lifetime routines are left";
}

TEST_F(ThrowTest, CopiesGoEarlyThroughADestroyReactionAndWithTheirThrower) {
    auto* destroyer = Make<DelegateDestroyObject>("Destroyer", [](DelegateDestroyObject&) {});
    auto* r = Thrower(1, false);
    r->destroySpawnedObject = destroyer;
    r->Execute();
    ASSERT_EQ(Copies().size(), 1u);
    // The thrower hands its new copy to the destroy reaction during Execute itself, with no frame
    // in between.
    EXPECT_EQ(&destroyer->ObjectToDestroy()->gameObject(), Copies()[0]);
    destroyer->Execute();
    Frames(1);
    EXPECT_TRUE(Copies().empty()) << "destroyed during the hold";
    // Four more seconds, longer than the hold, the flight and the three-second lifetime together
    // with the time already spent, so every routine of this throw has had its chance to act on the
    // missing copy.
    Frames(16);  // the throw and lifetime routines find it gone and end quietly
    EXPECT_EQ(r->RoutineCount(), 0);

    r->Execute();
    r->Execute();
    ASSERT_EQ(Copies().size(), 2u);
    // Both copies are still being held here, well short of their three seconds, so it is the
    // thrower's end that removes them and not their own lifetime.
    engine::Object::Destroy(&r->gameObject());
    Frames(1);
    EXPECT_TRUE(Copies().empty()) << "no copy outlives its thrower (and its level)";
}

}  // namespace

namespace {

// The checker names the references each kind cannot act without, and only those its settings
// leave it needing (a body part or the hero's hand stands in for a reference).
TEST_F(MotionTest, TheCheckerNamesTheUnsetReferencesEachKindNeeds) {
    // The position in the component list is what the results are matched by. Entries 2, 3 and 6
    // should yield nothing: the character, the head and the right hand stand in for what they
    // leave unset. Entry 4 has the hand as its origin and physics instead of a destination, so it
    // lacks just the thrown object.
    Write("Levels/Bare.json", R"({"type": "Template", "root": {"name": "Bare", "components": [
        {"type": "CompleteLevelData", "m_LevelPuzzleData": "Data/L1_Puzzles"}],
      "children": [{"name": "R", "components": [
        {"type": "DelegateTranslate"},
        {"type": "DelegateScale", "usePlayer": false},
        {"type": "DelegateScale"},
        {"type": "DelegateLookAt", "looker": "#r", "bodyPart": "Head"},
        {"type": "DelegateThrowObject", "useCharacterHand": true, "usePhysics": true},
        {"type": "DelegateMoveCharacter", "characterObjectName": "Player"},
        {"type": "DelegateParentObject", "bodyPartToUse": "RightHand"},
        {"type": "DelegateSpawnObject"}], "id": "r"}]}})");
    std::vector<std::string> seen;
    for (const engine::Problem& p : CheckLevelReactions())
        if (p.file.find("Bare") != std::string::npos)
            seen.push_back(p.pointer.substr(p.pointer.rfind('/') + 1) + " " +
                           p.message.substr(p.message.find('\'', p.message.find("reference"))));
    // Compared as a list, so the order counts too: by component, then by field within it.
    EXPECT_EQ(seen, (std::vector<std::string>{"0 'translatedObject' is unset", "0 'start' is unset",
                                              "0 'end' is unset", "1 'target' is unset",
                                              "4 'thrownObject' is unset", "5 'objectToFollow' is unset",
                                              "7 'objectToSpawn' is unset", "7 'originObject' is unset"}));
}

}  // namespace
