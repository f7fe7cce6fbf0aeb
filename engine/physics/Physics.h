#pragma once
// Global physics settings and the fixed-step simulation. Each world gets its own simulation the
// first time a body or ground plane is enabled in it; the simulation runs in the world's
// after-update phase, taking as many fixed steps as the frame's game time covers.
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

class GroundPlane;
class Rigidbody;
class World;

struct Physics {
    // Acceleration of bodies that use gravity, in units per second squared.
    static Vector3 gravity();
    // Sets the gravity of every world; non-finite values are refused with a warning.
    static void SetGravity(const Vector3& g);
    // Length of one simulation step in seconds (0.02 by default: 50 steps per second).
    static float fixedDeltaTime();
    // Sets the step length; values outside [0.001, 0.1] seconds are refused with a warning.
    static void SetFixedDeltaTime(float seconds);
    // Most steps taken in one frame; game time beyond them is dropped so a long frame cannot
    // stall the loop.
    static constexpr int kMaxStepsPerFrame = 16;
};

namespace detail {

// The bodies and planes of one world, stepped by that world's frame hook.
class PhysicsScene {
public:
    // The simulation of `world`, created (and hooked into the frame) on first use.
    static std::shared_ptr<PhysicsScene> For(World& world);

    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(GroundPlane& plane);
    void Remove(GroundPlane& plane);

    // Adds a frame's game time and runs the fixed steps it completes.
    void Advance(float dt);
    // One step of `h` seconds over every enabled body.
    void Step(float h);

private:
    std::vector<Rigidbody*> m_Bodies;  // enable order, so steps are deterministic
    std::vector<GroundPlane*> m_Planes;
    double m_Accumulator = 0;
};

}  // namespace detail
}  // namespace engine
