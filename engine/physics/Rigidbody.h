#pragma once
// A body moved by the physics simulation: gravity, forces, impulses and explosions, integrated in
// fixed steps and written back to its transform. Bodies are points (no colliders or rotation);
// they come to rest on ground planes. A kinematic body is left where code puts it.
#include <memory>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

namespace detail {
class PhysicsScene;
}

// How AddForce interprets its vector.
enum class ForceMode {
    Force,           // mass-dependent, spread over the next step
    Acceleration,    // mass-independent, spread over the next step
    Impulse,         // mass-dependent, applied at once
    VelocityChange,  // mass-independent, applied at once
};

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    template <class V>
    void Fields(V& v) {
        v("m_Mass", m_Mass);  // kilograms; values below 1e-7 count as 1e-7
        v("m_Drag", m_Drag);  // linear damping per second
        v("m_UseGravity", m_UseGravity);
        v("m_IsKinematic", m_IsKinematic);
        v("m_GroundClearance", m_GroundClearance);  // height of the pivot above the ground at rest
    }

    float mass() const { return m_Mass; }
    // Sets the mass; non-positive or non-finite values are refused with a warning.
    void SetMass(float mass);
    float drag() const { return m_Drag; }
    // Sets the drag; negative or non-finite values are refused with a warning.
    void SetDrag(float drag);
    bool useGravity() const { return m_UseGravity; }
    void SetUseGravity(bool value) { m_UseGravity = value; }
    bool isKinematic() const { return m_IsKinematic; }
    // Kinematic bodies ignore forces and gravity; making one kinematic drops pending forces.
    // The velocity is kept and resumes when the body is released again.
    void SetIsKinematic(bool value);
    float groundClearance() const { return m_GroundClearance; }
    void SetGroundClearance(float value) { m_GroundClearance = value; }

    // World position of the body (its transform's).
    Vector3 position() const;
    // Moves the body (its transform) to `world` at once.
    void SetPosition(const Vector3& world);
    const Vector3& velocity() const { return m_Velocity; }
    // Sets the velocity; non-finite values are refused with a warning.
    void SetVelocity(const Vector3& v);
    // True when the last step left the body in contact with a ground plane.
    bool isGrounded() const { return m_Grounded; }

    // Adds a force (see ForceMode). Ignored by kinematic bodies; non-finite input is refused with
    // a warning naming the object.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // Pushes the body away from `centre` with `force` scaled by 1 - distance / radius: full at
    // the centre, zero at and beyond the radius (no upward bias). A body exactly at the centre
    // is pushed straight up. A radius of 0 or less applies the full force at any distance.
    void AddExplosionForce(float force, const Vector3& centre, float radius,
                           ForceMode mode = ForceMode::Force);

    // Joins the simulation of the current world while enabled.
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class detail::PhysicsScene;
    float SafeMass() const { return m_Mass > 1e-7f ? m_Mass : 1e-7f; }

    float m_Mass = 1;
    float m_Drag = 0;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    float m_GroundClearance = 0;

    Vector3 m_Velocity{};
    Vector3 m_PendingAcceleration{};  // forces of this step, applied by the next one
    bool m_Grounded = false;
    std::shared_ptr<detail::PhysicsScene> m_Scene;
};

}  // namespace engine
