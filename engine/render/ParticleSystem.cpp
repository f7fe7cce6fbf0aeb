/*
 * Moves an emitter's particles forward each frame and adds new ones. Play and enabling lead to
 * PlaySelf, which restarts the cycle and sizes the pool. LateUpdate runs Simulate, which ages and
 * moves what is in flight, then lets Advance cut the frame into slices at cycle ends, each
 * emitting through EmitBatch and Spawn. Emission is capped by the vector's capacity, so the pool
 * must be reserved first.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

// SplitMix64: tiny, fast and fully defined on unsigned arithmetic.
uint64_t NextRandom(uint64_t& state) {
    // Unsigned overflow wraps and the step is odd, so the state passes through all 2^64 values
    // before repeating, even from a seed of 0.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

bool Finite(float f) { return std::isfinite(f); }

}  // namespace

// ---------------------------------------------------------------- control

void ParticleSystem::Play(bool withChildren) {
    if (!withChildren) {
        if (isActiveAndEnabled()) PlaySelf();
        return;
    }
    for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>(false)) {
        if (ps->isActiveAndEnabled()) ps->PlaySelf();
    }
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    if (!withChildren) {
        StopSelf(behavior);
        return;
    }
    for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>(true))
        ps->StopSelf(behavior);
}

void ParticleSystem::Clear(bool withChildren) {
    if (!withChildren) {
        m_Particles.clear();
        if (!m_Emitting) m_Playing = false;
        return;
    }
    for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>(true)) ps->Clear(false);
}

void ParticleSystem::PlaySelf() {
    if (m_Emitting) return;
    m_Playing = true;
    m_Emitting = true;
    // A finished one-shot left m_Time at its duration, so the cycle must restart here. Particles
    // still flying from an earlier play are kept.
    StartCycle();
    // The pool is sized here so the frames that follow never allocate.
    if (m_Particles.capacity() < static_cast<size_t>(PoolSize()))
        m_Particles.reserve(static_cast<size_t>(PoolSize()));
}

void ParticleSystem::StopSelf(ParticleStopBehavior behavior) {
    m_Emitting = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) m_Particles.clear();
    if (m_Particles.empty()) m_Playing = false;
}

void ParticleSystem::StartCycle() {
    m_Time = 0;
    m_RateCarry = 0;
    // The step through 32 bits keeps a negative seed from being sign-extended: -1 becomes
    // 4294967295.
    m_Random = static_cast<uint64_t>(static_cast<uint32_t>(m_Seed));
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    // EmitBatch is limited by capacity, so an emitter that was never played would emit nothing
    // without this.
    if (m_Particles.capacity() < static_cast<size_t>(PoolSize()))
        m_Particles.reserve(static_cast<size_t>(PoolSize()));
    const Transform& t = transform();
    EmitBatch(count, Pose{t.position(), t.rotation(), t.lossyScale()});
    if (!m_Particles.empty()) m_Playing = true;
}

void ParticleSystem::OnEnable() {
    if (m_PlayOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    m_Emitting = false;
    m_Playing = false;
    m_Particles.clear();
}

void ParticleSystem::LateUpdate() { Simulate(Time::deltaTime()); }

// ---------------------------------------------------------------- simulation

int ParticleSystem::PoolSize() const { return std::clamp(m_MaxParticles, 0, kPoolLimit); }

float ParticleSystem::Random01() {
    // 24 random bits: every value is exact in a float and below 1.
    return static_cast<float>(NextRandom(m_Random) >> 40) * (1.0f / 16777216.0f);
}

void ParticleSystem::Simulate(float dt) {
    if (!m_Playing || !(dt > 0) || !Finite(dt)) return;

    // Particles in flight age first, so the ones born below start at age 0.
    const Vector3 g = Physics::gravity() * (Finite(m_GravityModifier) ? m_GravityModifier : 0.0f);
    for (size_t i = 0; i < m_Particles.size();) {
        Particle& p = m_Particles[i];
        p.age += dt;
        if (!(p.age < p.lifetime)) {
            // The last particle fills the gap, so removal is cheap but order changes. i stays put,
            // because the particle moved in has not aged yet.
            p = m_Particles.back();
            m_Particles.pop_back();
            continue;
        }
        // Velocity changes before position: from rest with g = -10 and dt = 0.1, velocity becomes
        // -1 and the particle falls 0.1 in this step.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        ++i;
    }

    if (m_Emitting) Advance(dt);
    if (!m_Emitting && m_Particles.empty()) m_Playing = false;
}

void ParticleSystem::Advance(float dt) {
    const float duration = Finite(m_Duration) ? std::max(m_Duration, kMinDuration) : kMinDuration;
    const double rate = Finite(m_RateOverTime) && m_RateOverTime > 0 ? m_RateOverTime : 0.0;
    const Transform& t = transform();
    const Pose pose{t.position(), t.rotation(), t.lossyScale()};

    float remaining = dt;
    // A frame spans at most dt / kMinDuration cycles; the cap only guards against bad input.
    for (int guard = 0; guard < 100000 && remaining > 0 && m_Emitting; ++guard) {
        // With a duration of 5, m_Time 4.75 and dt 0.5, the first slice covers 4.75 to 5 and, when
        // looping, the second 0 to 0.25.
        const float left = duration - m_Time;
        const bool reachesEnd = remaining >= left;
        const float t0 = m_Time;
        const float t1 = reachesEnd ? duration : m_Time + remaining;
        const float step = reachesEnd ? left : remaining;

        // The fraction is carried on: at 10 per second and steps of 0.25, 2.5 emits 2 and keeps
        // 0.5, then 3.0 emits 3.
        m_RateCarry += rate * step;
        const double whole = std::floor(m_RateCarry);
        m_RateCarry -= whole;
        EmitBatch(whole, pose);

        // A burst fires in the slice holding its time; one at the very end of a cycle that does not
        // repeat still fires as the cycle closes.
        const bool lastSlice = reachesEnd && !m_Looping;
        // The slice includes t0 but not t1, so a burst on a boundary between two frames of a cycle
        // fires once, in the later slice.
        for (const ParticleBurst& b : m_Bursts) {
            if (b.m_Time >= t0 && (b.m_Time < t1 || (lastSlice && b.m_Time <= t1)))
                EmitBatch(b.m_Count, pose);
        }

        remaining -= step;
        m_Time = t1;
        if (reachesEnd) {
            if (m_Looping) {
                // Just the clock returns to 0; the carry and the random sequence run on, so
                // successive cycles need not look alike.
                m_Time = 0;
            } else {
                m_Emitting = false;
            }
        }
    }
}

void ParticleSystem::EmitBatch(double count, const Pose& pose) {
    if (!(count >= 1)) return;
    // Never past the pool sized at play time, so emitting never allocates.
    const size_t pool = std::min(static_cast<size_t>(PoolSize()), m_Particles.capacity());
    // Negative when m_MaxParticles was lowered below the live count. Limiting in double first
    // keeps a huge count from overflowing the int. With 995 of 1000 in use, a count of 10 gives 5,
    // and the rest are lost.
    const double room = static_cast<double>(pool) - static_cast<double>(m_Particles.size());
    const int n = static_cast<int>(std::min(count, std::max(room, 0.0)));
    for (int i = 0; i < n; ++i) Spawn(pose);
}

void ParticleSystem::Spawn(const Pose& pose) {
    if (!(m_StartLifetime > 0) || !Finite(m_StartLifetime)) return;
    const float radius = Finite(m_ShapeRadius) ? std::max(m_ShapeRadius, 0.0f) : 0.0f;
    Vector3 dir;
    Vector3 offset;
    if (m_Shape == ParticleShape::Sphere) {
        // Uniform direction; the cube root spreads starting points evenly through the ball.
        const float cosTheta = 1 - 2 * Random01();
        const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
        const float phi = Random01() * 2 * Mathf::PI;
        dir = {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
        // A ball of half the radius holds an eighth of the volume: a draw of 0.125 gives 0.5.
        offset = dir * (radius * std::cbrt(Random01()));
    } else {
        const float angle = Finite(m_ShapeAngle) ? std::clamp(m_ShapeAngle, 0.0f, 90.0f) : 0.0f;
        const float cosMax = std::cos(angle * Mathf::Deg2Rad);
        // Even in cosine means even over the cone's cap of directions; an angle of 0 gives exactly
        // +Z.
        const float cosTheta = 1 - Random01() * (1 - cosMax);
        const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
        const float phi = Random01() * 2 * Mathf::PI;
        dir = {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
        const float r = radius * std::sqrt(Random01());
        const float psi = Random01() * 2 * Mathf::PI;
        offset = {r * std::cos(psi), r * std::sin(psi), 0};
    }
    Particle p;
    // Scale stretches the starting offset alone, not direction or speed. Being in world space,
    // particles do not follow the emitter afterwards.
    p.position = pose.position + pose.rotation * Vector3::Scale(offset, pose.scale);
    p.velocity = (pose.rotation * dir) * (Finite(m_StartSpeed) ? m_StartSpeed : 0.0f);
    p.color = m_StartColor;
    p.size = m_StartSize;
    p.age = 0;
    p.lifetime = m_StartLifetime;
    m_Particles.push_back(p);
}

}  // namespace engine
