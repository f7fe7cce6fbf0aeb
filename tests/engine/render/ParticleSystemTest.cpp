// Particle emitters: emission by rate and bursts, stop semantics, children, determinism.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

class ParticleTest : public ::testing::Test {
protected:
    // An emitter that does not start by itself.
    ParticleSystem* Emitter(const char* name = "Sparks", Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        auto* ps = go->AddComponent<ParticleSystem>();
        // A new emitter starts playing as soon as it is added, so turning off play-on-awake alone
        // would come too late. It is stopped and emptied first.
        ps->Stop(false, ParticleStopBehavior::StopEmittingAndClear);
        ps->SetPlayOnAwake(false);
        return ps;
    }
    // 1/64 is exact in binary, so the sum of steps has no rounding error: Run(1) makes exactly 64
    // steps. A step such as 0.01 could end up one step over.
    void Run(float seconds, float dt = 1.0f / 64) {
        for (float t = 0; t < seconds; t += dt) world.Step(dt);
    }

    World world;
};

TEST_F(ParticleTest, StoppedEmitterLetsLiveParticlesFinish) {
    ParticleSystem* ps = Emitter();
    ps->SetRateOverTime(10);
    ps->SetStartLifetime(1);
    ps->Play();
    Run(1);
    const int alive = ps->particleCount();
    // At 10 per second the first particle is due after 0.1 s, so at 1 s ten have been born and
    // none has reached its lifetime of 1 s.
    EXPECT_EQ(alive, 10);

    ps->Stop();
    // An emitter counts as playing while it has live particles, even after emission has ended.
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), alive) << "stopping kills nothing";

    int previous = alive;
    float seconds = 0;
    // The limit of 2 s ends the loop if the emitter never finishes.
    while (ps->isPlaying() && seconds < 2) {
        world.Step(1.0f / 64);
        seconds += 1.0f / 64;
        EXPECT_LE(ps->particleCount(), previous) << "no new particles after the stop";
        previous = ps->particleCount();
    }
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_GT(seconds, 0.5f) << "the youngest particles lived out their second";
    EXPECT_LE(seconds, 1.0f);
}

TEST_F(ParticleTest, StopAndClearEndsAtOnce) {
    ParticleSystem* ps = Emitter();
    ps->Play();
    Run(1);
    ASSERT_GT(ps->particleCount(), 0);
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, BurstsFireOncePerCycle) {
    ParticleSystem* ps = Emitter();
    ps->SetRateOverTime(0);
    // Such a long lifetime means nothing dies during the test, so the particle count equals the
    // number emitted so far.
    ps->SetStartLifetime(100);
    ps->SetDuration(1);
    ps->SetBursts({{0, 5}, {0.5f, 3}, {1, 2}});  // the last sits on the cycle's end
    ps->SetLooping(false);
    ps->Play();
    // A step covers its start time but not its end. The four slices emit 5 at time 0, nothing, 3
    // at 0.5, and 2 at the end of the cycle, which the final slice has to include because no later
    // one follows.
    world.Step(0.25f);
    EXPECT_EQ(ps->particleCount(), 5);
    world.Step(0.25f);
    EXPECT_EQ(ps->particleCount(), 5) << "the 0.5 s burst belongs to the next slice";
    world.Step(0.25f);
    EXPECT_EQ(ps->particleCount(), 8);
    world.Step(0.25f);
    EXPECT_EQ(ps->particleCount(), 10) << "a single cycle closes with its end burst";
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());

    ParticleSystem* loop = Emitter("Loop");
    loop->SetRateOverTime(0);
    loop->SetStartLifetime(100);
    loop->SetDuration(1);
    loop->SetBursts({{0, 5}, {0.5f, 3}});
    loop->Play();
    world.Step(0.75f);
    // The first step emits 5 + 3. This one runs from 0.75 to 1.625 and must fire the bursts due at
    // 1.0 and 1.5, another 5 + 3, which makes 16.
    world.Step(0.875f);  // crosses into the second cycle and past its middle
    EXPECT_EQ(loop->particleCount(), 16);
    EXPECT_TRUE(loop->isEmitting());
}

TEST_F(ParticleTest, RateOverTimeAndLifetime) {
    ParticleSystem* ps = Emitter();
    ps->SetRateOverTime(30);
    ps->SetStartLifetime(0.5f);
    ps->SetDuration(1);
    ps->SetLooping(false);
    ps->Play();
    Run(0.25f);
    EXPECT_EQ(ps->particleCount(), 7);  // 7.5 owed, the half carries over
    Run(0.75f);
    EXPECT_FALSE(ps->isEmitting());
    // The full cycle emits 30 particles; with a lifetime of 0.5 s, those born in its first half
    // are already gone.
    EXPECT_EQ(ps->particleCount(), 15) << "only the last half second is alive";
    Run(0.5f);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, StartValuesAndGravity) {
    ParticleSystem* ps = Emitter();
    ps->transform().SetPosition({1, 2, 3});
    ps->transform().SetEulerAngles({0, 90, 0});  // forward is +X
    // With no angle and no radius, particles leave from the emitter's position straight along
    // forward, so the values can be compared exactly.
    ps->SetShapeAngle(0);
    ps->SetShapeRadius(0);
    ps->SetStartSpeed(4);
    ps->SetStartSize(0.5f);
    ps->SetStartColor(Color::red);
    ps->SetStartLifetime(3);
    ps->SetGravityModifier(0.5f);
    ps->Emit(1);
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle p0 = ps->particles()[0];
    EXPECT_EQ(p0.position, Vector3(1, 2, 3));
    EXPECT_EQ(p0.velocity, Vector3(4, 0, 0));
    EXPECT_EQ(p0.size, 0.5f);
    EXPECT_EQ(p0.color, Color::red);
    EXPECT_TRUE(ps->isPlaying()) << "emitted particles are simulated";

    ps->Simulate(0.5f);
    const Particle& p = ps->particles()[0];
    // Gravity is scaled by the modifier. Velocity is updated before position, so one 0.5 s step
    // moves the particle by gy * 0.5 * 0.5 = gy * 0.25, not the gy * 0.125 of the exact formula.
    // Swapping the two updates would break this check.
    const float gy = Physics::gravity().y * 0.5f;
    EXPECT_EQ(p.velocity, Vector3(4, gy * 0.5f, 0));
    EXPECT_EQ(p.position, Vector3(1 + 2, 2 + gy * 0.25f, 3));
    EXPECT_EQ(p.age, 0.5f);
}

TEST_F(ParticleTest, SameSeedSameParticlesEveryPlay) {
    // Adding position and velocity folds both into one value per particle, in pool order.
    auto snapshot = [](const ParticleSystem& ps) {
        std::vector<Vector3> out;
        for (const Particle& p : ps.particles()) out.push_back(p.position + p.velocity);
        return out;
    };
    ParticleSystem* a = Emitter("A");
    ParticleSystem* b = Emitter("B");
    for (ParticleSystem* ps : {a, b}) {
        ps->SetShape(ParticleShape::Sphere);
        ps->SetSeed(7);
        ps->Play();
    }
    Run(0.5f);
    ASSERT_GT(a->particleCount(), 2);
    const auto first = snapshot(*a);
    EXPECT_EQ(first, snapshot(*b));

    // Clearing leaves no old particles in the next snapshot. Play must then restart the random
    // sequence from the seed, or the replay of a would go on from where the first run stopped.
    a->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    b->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    b->SetSeed(8);
    a->Play();
    b->Play();
    Run(0.5f);
    EXPECT_EQ(snapshot(*a), first) << "a replay repeats itself";
    EXPECT_NE(snapshot(*b), first);
}

TEST_F(ParticleTest, PlayAndStopReachChildEmitters) {
    ParticleSystem* root = Emitter("Root");
    ParticleSystem* child = Emitter("Child", &root->transform());
    ParticleSystem* grandchild = Emitter("Grandchild", &child->transform());
    ParticleSystem* hidden = Emitter("Hidden", &root->transform());
    hidden->gameObject().SetActive(false);

    root->Play(false);
    EXPECT_TRUE(root->isPlaying());
    EXPECT_FALSE(child->isPlaying());

    root->Play(true);
    EXPECT_TRUE(child->isEmitting());
    EXPECT_TRUE(grandchild->isEmitting());
    EXPECT_FALSE(hidden->isPlaying()) << "an inactive emitter does not play";

    // Without children only this emitter stops, and the grandchild goes on.
    child->Stop(false);
    EXPECT_TRUE(grandchild->isEmitting());
    // The default includes children and has to pass through the already stopped child to reach the
    // grandchild.
    root->Stop();
    EXPECT_FALSE(root->isEmitting());
    EXPECT_FALSE(grandchild->isEmitting());
}

TEST_F(ParticleTest, PlayOnAwakeAndDisabling) {
    GameObject* go = GameObject::Create("Smoke");
    auto* ps = go->AddComponent<ParticleSystem>();
    EXPECT_TRUE(ps->isEmitting()) << "plays on awake by default";
    Run(0.5f);
    ASSERT_GT(ps->particleCount(), 0);

    // Deactivating the object drops its live particles at once instead of letting them finish.
    // Activating it again starts emission, since play-on-awake is still on.
    go->SetActive(false);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    go->SetActive(true);
    EXPECT_TRUE(ps->isEmitting());
}

TEST_F(ParticleTest, PoolIsCappedAndNeverReallocated) {
    ParticleSystem* ps = Emitter();
    ps->SetMaxParticles(50);
    ps->SetRateOverTime(1000);
    ps->SetStartLifetime(0.2f);
    ps->Play();
    world.Step(1.0f / 64);
    // Taken after the first step, when the pool is in place. The address must not change from here
    // on, however many particles are born and die.
    const Particle* pool = ps->particles().data();
    int most = 0;
    for (int i = 0; i < 200; ++i) {
        world.Step(1.0f / 64);
        most = std::max(most, ps->particleCount());
        EXPECT_EQ(ps->particles().data(), pool);
    }
    // 1000 per second for 0.2 s would keep about 200 alive, so the cap is reached within a few
    // steps and then holds.
    EXPECT_EQ(most, 50);

    // The amount owed is far beyond the range of int, so it has to be limited before it is
    // converted to a count. The negative duration must not stall the step either.
    ps->SetRateOverTime(1e30f);  // absurd designer values stay within the pool
    ps->SetDuration(-1);
    world.Step(0.25f);
    EXPECT_EQ(ps->particleCount(), 50);
}

}  // namespace
