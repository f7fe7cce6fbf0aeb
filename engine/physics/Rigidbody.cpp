/*
 * Checks and stores what callers ask of a body; the motion itself happens in the physics scene it
 * joins while enabled. Forces and accelerations gather in m_PendingAcceleration until the scene's
 * next step consumes them, while impulses and velocity changes alter m_Velocity at once. Position
 * is not stored here but read from and written to the transform.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "engine/physics/Physics.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

Rigidbody::~Rigidbody() {
    if (m_Scene) m_Scene->Remove(*this);
}

void Rigidbody::OnEnable() {
    // Without a current world m_Scene stays null and the body is not simulated; the other methods
    // still work.
    if (World* w = World::Current()) {
        m_Scene = detail::PhysicsScene::For(*w);
        m_Scene->Add(*this);
    }
}

void Rigidbody::OnDisable() {
    if (m_Scene) m_Scene->Remove(*this);
    // Leaves the destructor nothing to remove after a normal disable.
    m_Scene.reset();
}

void Rigidbody::SetMass(float mass) {
    // The negated comparison also refuses NaN, and isfinite refuses infinity.
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::Warning("Rigidbody '" + GetName() + "': mass " + std::to_string(mass) +
                     " refused; it must be positive");
        return;
    }
    m_Mass = mass;
}

void Rigidbody::SetDrag(float drag) {
    if (!(drag >= 0) || !std::isfinite(drag)) {
        Log::Warning("Rigidbody '" + GetName() + "': drag " + std::to_string(drag) +
                     " refused; it must be >= 0");
        return;
    }
    m_Drag = drag;
}

void Rigidbody::SetIsKinematic(bool value) {
    m_IsKinematic = value;
    if (value) m_PendingAcceleration = Vector3::zero;
}

Vector3 Rigidbody::position() const { return transform().position(); }

void Rigidbody::SetPosition(const Vector3& world) {
    if (!IsFinite(world)) {
        Log::Warning("Rigidbody '" + GetName() + "': non-finite position refused");
        return;
    }
    transform().SetPosition(world);
}

void Rigidbody::SetVelocity(const Vector3& v) {
    if (!IsFinite(v)) {
        Log::Warning("Rigidbody '" + GetName() + "': non-finite velocity refused");
        return;
    }
    m_Velocity = v;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!IsFinite(force)) {
        Log::Warning("Rigidbody '" + GetName() + "': non-finite force refused");
        return;
    }
    if (m_IsKinematic) return;
    switch (mode) {
        case ForceMode::Force:
            // A force of 10 on mass 2 adds 5 to the acceleration, which a 0.02 s step turns into
            // 0.1 of velocity. The same vector as an Impulse adds 5 to the velocity directly.
            // Calls before the step add up.
            m_PendingAcceleration += force / SafeMass();
            break;
        case ForceMode::Acceleration:
            m_PendingAcceleration += force;
            break;
        case ForceMode::Impulse:
            m_Velocity += force / SafeMass();
            break;
        case ForceMode::VelocityChange:
            m_Velocity += force;
            break;
    }
}

void Rigidbody::AddExplosionForce(float force, const Vector3& centre, float radius, ForceMode mode) {
    if (!std::isfinite(force) || !std::isfinite(radius) || !IsFinite(centre)) {
        Log::Warning("Rigidbody '" + GetName() + "': explosion with non-finite values refused");
        return;
    }
    if (m_IsKinematic) return;
    const Vector3 offset = position() - centre;
    const float distance = offset.magnitude();
    float scale = 1;
    if (radius > 0) {
        if (distance >= radius) return;
        // Linear falloff: radius 4 and distance 1 give 0.75. The return above keeps this from
        // going negative, which would pull the body inwards.
        scale = 1 - distance / radius;
    }
    // Dividing by a distance near zero would give a meaningless or NaN direction, so up stands in
    // for it.
    const Vector3 dir = distance > Vector3::kEpsilon ? offset / distance : Vector3::up;
    AddForce(dir * (force * scale), mode);
}

}  // namespace engine
