#pragma once
// A particle emitter simulated on the CPU: emission over time and in bursts, each particle
// living its lifetime under a share of gravity. Stopping ends emission while the particles in
// flight live out their time; the emitter counts as playing until the last of them has died.
// Randomness comes from the emitter's own seed, restarted whenever emission starts, so every
// play of an emitter is the same. Particles live in a pool sized once per emitter.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/EnumNames.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

// Where particles start and which way they fly, in the emitter's local frame.
enum class ParticleShape {
    Cone,    // from a disc of m_ShapeRadius facing +Z, within m_ShapeAngle degrees of +Z
    Sphere,  // from inside a ball of m_ShapeRadius, straight outwards
};

template <>
struct EnumNames<ParticleShape> {
    static constexpr std::pair<ParticleShape, const char*> entries[] = {{ParticleShape::Cone, "Cone"},
                                                                        {ParticleShape::Sphere, "Sphere"}};
};

enum class ParticleStopBehavior {
    StopEmitting,          // particles in flight live out their time
    StopEmittingAndClear,  // particles in flight vanish at once
};

// `m_Count` particles at `m_Time` seconds into each cycle of the emitter.
struct ParticleBurst {
    float m_Time = 0;
    int m_Count = 10;

    template <class V>
    void Fields(V& v) {
        v("m_Time", m_Time);
        v("m_Count", m_Count);
    }
};

struct Particle {
    Vector3 position;  // world space
    Vector3 velocity;  // units per second
    Color color;
    float size = 1;
    float age = 0;       // seconds since emission
    float lifetime = 1;  // seconds it lives in all
};

class ParticleSystem final : public Component {
public:
    // Upper bound of any emitter's pool, whatever m_MaxParticles says.
    static constexpr int kPoolLimit = 65536;
    // Shortest cycle; shorter durations are treated as this.
    static constexpr float kMinDuration = 0.05f;

    template <class V>
    void Fields(V& v) {
        v("m_Duration", m_Duration);  // seconds of one emission cycle
        v("m_Looping", m_Looping);    // cycles repeat until stopped
        v("m_PlayOnAwake", m_PlayOnAwake);
        v("m_StartLifetime", m_StartLifetime);
        v("m_StartSpeed", m_StartSpeed);
        v("m_StartSize", m_StartSize);
        v("m_StartColor", m_StartColor);
        v("m_GravityModifier", m_GravityModifier);  // share of the physics gravity
        v("m_MaxParticles", m_MaxParticles);
        v("m_RateOverTime", m_RateOverTime);  // particles per second
        v("m_Bursts", m_Bursts);
        v("m_Shape", m_Shape);
        v("m_ShapeAngle", m_ShapeAngle);    // degrees, cone only
        v("m_ShapeRadius", m_ShapeRadius);  // units
        v("m_Seed", m_Seed);
    }

    // Starts emitting (from the start of a cycle) on this emitter and, with `withChildren`, on
    // every emitter below it. An emitter that is emitting already goes on undisturbed; emitters
    // on inactive objects or disabled are left alone.
    void Play(bool withChildren);
    void Play() { Play(true); }
    // Ends emission on this emitter (and its children); see ParticleStopBehavior.
    void Stop(bool withChildren, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Stop() { Stop(true); }
    // Removes every particle in flight (and the children's) without changing emission.
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not; they live out their time as usual.
    void Emit(int count);
    // Advances this emitter alone by `dt` seconds; the frame loop calls it once per frame.
    void Simulate(float dt);

    // Emitting, or particles still alive.
    bool isPlaying() const { return m_Playing; }
    bool isEmitting() const { return m_Emitting; }
    bool isStopped() const { return !m_Playing; }
    int particleCount() const { return static_cast<int>(m_Particles.size()); }
    std::span<const Particle> particles() const { return m_Particles; }
    // Seconds into the current cycle.
    float time() const { return m_Time; }

    float duration() const { return m_Duration; }
    void SetDuration(float d) { m_Duration = d; }
    bool looping() const { return m_Looping; }
    void SetLooping(bool value) { m_Looping = value; }
    bool playOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool value) { m_PlayOnAwake = value; }
    float startLifetime() const { return m_StartLifetime; }
    void SetStartLifetime(float s) { m_StartLifetime = s; }
    float startSpeed() const { return m_StartSpeed; }
    void SetStartSpeed(float s) { m_StartSpeed = s; }
    float startSize() const { return m_StartSize; }
    void SetStartSize(float s) { m_StartSize = s; }
    const Color& startColor() const { return m_StartColor; }
    void SetStartColor(const Color& c) { m_StartColor = c; }
    float gravityModifier() const { return m_GravityModifier; }
    void SetGravityModifier(float g) { m_GravityModifier = g; }
    int maxParticles() const { return m_MaxParticles; }
    // A larger pool is allocated at the next Play or Emit; a smaller one caps emission at once.
    void SetMaxParticles(int n) { m_MaxParticles = n; }
    float rateOverTime() const { return m_RateOverTime; }
    void SetRateOverTime(float r) { m_RateOverTime = r; }
    const std::vector<ParticleBurst>& bursts() const { return m_Bursts; }
    void SetBursts(std::vector<ParticleBurst> bursts) { m_Bursts = std::move(bursts); }
    ParticleShape shape() const { return m_Shape; }
    void SetShape(ParticleShape s) { m_Shape = s; }
    float shapeAngle() const { return m_ShapeAngle; }
    void SetShapeAngle(float degrees) { m_ShapeAngle = degrees; }
    float shapeRadius() const { return m_ShapeRadius; }
    void SetShapeRadius(float r) { m_ShapeRadius = r; }
    int seed() const { return m_Seed; }
    void SetSeed(int seed) { m_Seed = seed; }

    // Plays when enabled if m_PlayOnAwake is set.
    void OnEnable() override;
    // A disabled emitter stops and loses its particles.
    void OnDisable() override;
    // Simulates the frame's game time.
    void LateUpdate() override;

private:
    // The emitter's placement, read once per batch of emissions.
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };

    void PlaySelf();
    void StopSelf(ParticleStopBehavior behavior);
    void StartCycle();
    void Advance(float dt);
    void EmitBatch(double count, const Pose& pose);
    void Spawn(const Pose& pose);
    float Random01();
    int PoolSize() const;

    float m_Duration = 5;
    bool m_Looping = true;
    bool m_PlayOnAwake = true;
    float m_StartLifetime = 5;
    float m_StartSpeed = 5;
    float m_StartSize = 1;
    Color m_StartColor{1, 1, 1, 1};
    float m_GravityModifier = 0;
    int m_MaxParticles = 1000;
    float m_RateOverTime = 10;
    std::vector<ParticleBurst> m_Bursts;
    ParticleShape m_Shape = ParticleShape::Cone;
    float m_ShapeAngle = 25;
    float m_ShapeRadius = 1;
    int m_Seed = 0;

    std::vector<Particle> m_Particles;
    bool m_Playing = false;
    bool m_Emitting = false;
    float m_Time = 0;
    double m_RateCarry = 0;  // fraction of a particle owed by the rate so far
    uint64_t m_Random = 0;
};

}  // namespace engine
