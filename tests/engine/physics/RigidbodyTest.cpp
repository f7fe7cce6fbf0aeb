// Rigid bodies: force modes, explosion fall-off, fixed stepping and resting on the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/physics/GroundPlane.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// Equal to the default fixed step, which the last test confirms, so world.Step(kStep) advances the
// bodies by one physics step and the expected values can be written per step.
constexpr float kStep = 0.02f;

// Gravity and the fixed step are static settings of Physics that outlive a test. The fixture saves
// them before the test body and puts them back after it, so a test may change them without
// affecting the next one.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Gravity = Physics::gravity();
        m_FixedStep = Physics::fixedDeltaTime();
    }
    void TearDown() override {
        Physics::SetGravity(m_Gravity);
        Physics::SetFixedDeltaTime(m_FixedStep);
    }

    // Gravity is off unless asked for, so a velocity seen in a test comes from the force under
    // test alone. The test does not delete the returned body.
    Rigidbody* Body(const char* name, const Vector3& at, float mass = 1, bool gravity = false) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(at);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetMass(mass);
        rb->SetUseGravity(gravity);
        return rb;
    }
    GroundPlane* Ground(float height, float friction = 0.6f) {
        auto* plane = GameObject::Create("Ground")->AddComponent<GroundPlane>();
        plane->SetHeight(height);
        plane->SetFriction(friction);
        return plane;
    }

    World world;
    Vector3 m_Gravity;
    float m_FixedStep = 0;
};

TEST_F(PhysicsTest, ExplosionPushesBodiesApartFallingOffLinearlyToTheRadius) {
    const Vector3 centre{0, 0, 0};
    Rigidbody* left = Body("Left", {-1, 0, 0}, 1);   // a quarter of the radius: 0.75 of the force
    Rigidbody* right = Body("Right", {0, 2, 0}, 2);  // half the radius, twice the mass
    Rigidbody* edge = Body("Edge", {0, 0, 4}, 1);    // exactly at the radius
    Rigidbody* far = Body("Far", {3, 3, 3}, 1);      // beyond it
    // The share of the force is 1 - distance / radius. With a radius of 4, distance 1 leaves 0.75,
    // distance 2 leaves 0.5 and distance 4 leaves nothing. Far is about 5.2 away, where the
    // formula would turn negative and pull, so it has to be cut off at zero.
    for (Rigidbody* rb : {left, right, edge, far}) rb->AddExplosionForce(100, centre, 4);

    world.Step(kStep);  // the default mode spreads the force over one step
    // Velocity gained is force / mass * step: 75 / 1 * 0.02 = 1.5 for the left body and 50 / 2 *
    // 0.02 = 0.5 for the right one.
    EXPECT_NEAR(left->velocity().x, -100 * 0.75f / 1 * kStep, 1e-5f);
    EXPECT_NEAR(right->velocity().y, 100 * 0.5f / 2 * kStep, 1e-5f);
    EXPECT_NEAR(left->velocity().y, 0, 1e-6f);
    EXPECT_NEAR(right->velocity().x, 0, 1e-6f);
    EXPECT_EQ(edge->velocity(), Vector3::zero);
    EXPECT_EQ(far->velocity(), Vector3::zero);
    // Positions have moved after the same step that applied the force, not one step later.
    EXPECT_LT(left->position().x, -1);
    EXPECT_GT(right->position().y, 2);

    // The next step adds nothing: an explosion force acts once.
    const Vector3 v = left->velocity();
    world.Step(kStep);
    EXPECT_EQ(left->velocity(), v);
}

TEST_F(PhysicsTest, ExplosionEdgeCases) {
    Rigidbody* atCentre = Body("AtCentre", {1, 1, 1});
    // VelocityChange acts at once, so the velocity can be read without stepping the world.
    atCentre->AddExplosionForce(10, {1, 1, 1}, 2, ForceMode::VelocityChange);
    EXPECT_EQ(atCentre->velocity(), Vector3(0, 10, 0)) << "nowhere to push from: straight up";

    Rigidbody* noRadius = Body("NoRadius", {0, 0, 100});
    noRadius->AddExplosionForce(10, Vector3::zero, 0, ForceMode::VelocityChange);
    EXPECT_EQ(noRadius->velocity(), Vector3(0, 0, 10)) << "a radius of 0 does not fall off";

    Rigidbody* held = Body("Held", {1, 0, 0});
    held->SetIsKinematic(true);
    // The body is well within the radius and Impulse acts at once, so being kinematic is the only
    // reason for it to stay at rest.
    held->AddExplosionForce(10, Vector3::zero, 5, ForceMode::Impulse);
    EXPECT_EQ(held->velocity(), Vector3::zero);
}

TEST_F(PhysicsTest, ForceModes) {
    struct Case {
        ForceMode mode;
        float immediate;  // velocity right after the call
        float afterStep;  // after one step
    };
    const float m = 2;
    // With 10 units on mass 2, Force gives 10 / 2 * 0.02 = 0.1 and Acceleration 0.2, both only
    // after a step. Impulse gives 5 and VelocityChange 10 immediately, and the step must not add
    // them a second time.
    const Case cases[] = {
        {ForceMode::Force, 0, 10 / m * kStep},
        {ForceMode::Acceleration, 0, 10 * kStep},
        {ForceMode::Impulse, 10 / m, 10 / m},
        {ForceMode::VelocityChange, 10, 10},
    };
    for (const Case& c : cases) {
        Rigidbody* rb = Body("Body", Vector3::zero, m);
        rb->AddForce({10, 0, 0}, c.mode);
        EXPECT_FLOAT_EQ(rb->velocity().x, c.immediate) << static_cast<int>(c.mode);
        world.Step(kStep);
        EXPECT_FLOAT_EQ(rb->velocity().x, c.afterStep) << static_cast<int>(c.mode);
        Object::Destroy(&rb->gameObject());
        world.Step(0);
    }
}

TEST_F(PhysicsTest, FixedStepsFollowGameTime) {
    Rigidbody* rb = Body("Faller", {0, 100, 0}, 1, true);
    // A frame of 1/64 s is shorter than a step, so some frames run no step and the leftover time
    // must carry over. 1/64 is exact in binary, so the 64 frames add up to one second without
    // rounding.
    for (int i = 0; i < 64; ++i) world.Step(1.0f / 64);  // one second: 50 steps of 0.02 s
    EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);

    world.SetTimeScale(0);
    const Vector3 p = rb->position();
    world.Step(0.25f);
    EXPECT_EQ(rb->position(), p) << "paused game time steps nothing";

    world.SetTimeScale(1);
    const float v0 = rb->velocity().y;
    // Ten seconds would be 500 steps. The speed gained shows that kMaxStepsPerFrame of them ran.
    world.Step(10.0f);  // a stall is capped, not caught up
    EXPECT_NEAR(rb->velocity().y - v0, -9.81f * kStep * Physics::kMaxStepsPerFrame, 1e-3f);
}

TEST_F(PhysicsTest, KinematicBodiesStayWhereCodePutsThem) {
    Rigidbody* rb = Body("Prop", {0, 5, 0}, 1, true);
    rb->SetIsKinematic(true);
    // Gravity is on and a force is added, yet neither may move the body while it is kinematic.
    rb->AddForce({0, 100, 0});
    world.Step(0.25f);
    EXPECT_EQ(rb->position(), Vector3(0, 5, 0));
    rb->SetPosition({1, 2, 3});
    EXPECT_EQ(rb->transform().position(), Vector3(1, 2, 3));

    rb->SetIsKinematic(false);
    world.Step(kStep);
    EXPECT_LT(rb->position().y, 2) << "released, it falls";
}

TEST_F(PhysicsTest, FallingBodyComesToRestOnTheGroundWithoutPassingThrough) {
    Ground(1);
    Rigidbody* slow = Body("Slow", {0, 3, 0}, 1, true);
    Rigidbody* fast = Body("Fast", {5, 1.5f, 0}, 1, true);
    // At this speed one step covers 1000 * 0.02 = 20 units, so comparing only the end position
    // with a thin floor would miss the contact.
    fast->SetVelocity({0, -1000, 0});  // would cross the floor many times over in one step
    // The body rests with its position this far above the plane, at 1 + 0.5 = 1.5, which is also
    // where it starts.
    fast->SetGroundClearance(0.5f);
    // Starts at 0, already under the plane at height 1, so it must be neither caught nor lifted.
    Rigidbody* below = Body("Below", {9, 0, 0}, 1, true);

    world.Step(kStep);
    EXPECT_FLOAT_EQ(fast->position().y, 1.5f);
    EXPECT_EQ(fast->velocity().y, 0);
    EXPECT_TRUE(fast->isGrounded());

    // Two seconds are plenty: the slow body falls 2 units in about 0.64 s, while the one below
    // drops about 20 units.
    for (int i = 0; i < 128; ++i) world.Step(1.0f / 64);
    EXPECT_FLOAT_EQ(slow->position().y, 1);
    EXPECT_EQ(slow->velocity(), Vector3::zero);
    EXPECT_TRUE(slow->isGrounded());
    // Resting is stable: after many more steps under gravity the body has neither sunk nor
    // bounced.
    EXPECT_FLOAT_EQ(fast->position().y, 1.5f);
    EXPECT_LT(below->position().y, -10) << "a body under the floor keeps falling";
}

TEST_F(PhysicsTest, FrictionStopsASlidingBody) {
    Ground(0, 0.5f);
    Rigidbody* rough = Body("Rough", {0, 0, 0}, 1, true);
    rough->SetVelocity({2, 0, 0});
    for (int i = 0; i < 64; ++i) world.Step(1.0f / 64);  // stops after 2 / (0.5 * 9.81) = 0.41 s
    EXPECT_EQ(rough->velocity(), Vector3::zero);
    // The stopping distance is v * v / (2 * friction * g) = 4 / 9.81, about 0.41. The tolerance of
    // 0.05 leaves room for moving in whole steps.
    EXPECT_NEAR(rough->position().x, 2 * 2 / (2 * 0.5f * 9.81f), 0.05f);

    // The first plane at height 0 is still there. The ice body starts 10 units under it and so
    // rests on this one, where zero friction must leave its speed unchanged.
    Ground(-10, 0);
    Rigidbody* ice = Body("Ice", {0, -10, 0}, 1, true);
    ice->SetVelocity({0, 0, 3});
    for (int i = 0; i < 64; ++i) world.Step(1.0f / 64);
    EXPECT_FLOAT_EQ(ice->velocity().z, 3);
}

TEST_F(PhysicsTest, OnlyEnabledBodiesOnActiveObjectsMove) {
    Rigidbody* off = Body("Off", {0, 0, 0}, 1, true);
    off->SetEnabled(false);
    Rigidbody* hidden = Body("Hidden", {0, 0, 0}, 1, true);
    hidden->gameObject().SetActive(false);
    Rigidbody* gone = Body("Gone", {0, 0, 0}, 1, true);
    // Destroyed before the step to show that stepping copes with it. The pointer must not be used
    // after this.
    Object::Destroy(&gone->gameObject());
    world.Step(0.25f);
    EXPECT_EQ(off->position(), Vector3::zero);
    EXPECT_EQ(hidden->position(), Vector3::zero);

    off->SetEnabled(true);
    world.Step(0.25f);
    EXPECT_LT(off->position().y, 0);
}

TEST_F(PhysicsTest, DragSlowsABody) {
    Rigidbody* rb = Body("Dragged", Vector3::zero);
    rb->SetDrag(1);
    rb->SetVelocity({10, 0, 0});
    world.Step(kStep);
    // One step scales the velocity by 1 - drag * step = 0.98, so 10 becomes 9.8.
    EXPECT_FLOAT_EQ(rb->velocity().x, 10 * (1 - kStep));
}

TEST_F(PhysicsTest, BadValuesAreRefusedWithAWarningNamingTheObject) {
    Rigidbody* rb = Body("Crate", Vector3::zero, 3);
    LogCapture log;
    rb->SetMass(0);
    rb->SetDrag(-1);
    rb->AddForce({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    rb->SetVelocity({0, std::numeric_limits<float>::infinity(), 0});
    // One warning for each of the four refused calls, and the name in it tells which object was
    // given the bad value.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Rigidbody 'Crate'"), 4);
    EXPECT_EQ(rb->mass(), 3);
    EXPECT_EQ(rb->drag(), 0);
    EXPECT_EQ(rb->velocity(), Vector3::zero);

    Physics::SetFixedDeltaTime(0);
    EXPECT_EQ(Physics::fixedDeltaTime(), kStep);
    // Counts warnings of any text: the four about the body plus one for the refused fixed step.
    EXPECT_EQ(log.Count(LogLevel::Warning), 5);
}

}  // namespace
