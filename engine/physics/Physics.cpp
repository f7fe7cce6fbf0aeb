/*
 * Holds the gravity and step length shared by all worlds and advances one simulation per world.
 * Components get their world's scene from For, which on first use also hooks Advance into the
 * frame. Advance banks game time and calls Step for each whole fixed step in it; Step integrates
 * velocity, then position, stops the body at its floor and writes the transform. The scene holds
 * raw pointers, so bodies and planes must remove themselves before they are destroyed.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/physics/GroundPlane.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

Vector3 g_Gravity{0, -9.81f, 0};
float g_FixedDeltaTime = 0.02f;

// A body this close above a plane at the start of a step still counts as on it.
constexpr float kContactSlop = 1e-4f;

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One simulation per live world; the world's frame hook owns it, so it goes with the world.
std::vector<std::pair<World*, std::weak_ptr<detail::PhysicsScene>>>& Scenes() {
    static std::vector<std::pair<World*, std::weak_ptr<detail::PhysicsScene>>> scenes;
    return scenes;
}

}  // namespace

Vector3 Physics::gravity() { return g_Gravity; }

void Physics::SetGravity(const Vector3& g) {
    if (!IsFinite(g)) {
        Log::Warning("Physics: gravity must be finite; kept the old value");
        return;
    }
    g_Gravity = g;
}

float Physics::fixedDeltaTime() { return g_FixedDeltaTime; }

void Physics::SetFixedDeltaTime(float seconds) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(seconds >= 0.001f && seconds <= 0.1f)) {
        Log::Warning("Physics: fixed step " + std::to_string(seconds) + " s is outside [0.001, 0.1]; kept " +
                     std::to_string(g_FixedDeltaTime));
        return;
    }
    g_FixedDeltaTime = seconds;
}

namespace detail {

std::shared_ptr<PhysicsScene> PhysicsScene::For(World& world) {
    auto& scenes = Scenes();
    // Expired entries go first: a new world can sit at the address of a destroyed one, and its
    // lookup would then return a null scene.
    std::erase_if(scenes, [](const auto& e) { return e.second.expired(); });
    for (const auto& [w, weak] : scenes) {
        if (w == &world) return weak.lock();
    }
    auto scene = std::make_shared<PhysicsScene>();
    world.AddFrameHook(FramePhase::AfterUpdate, [scene](float dt) { scene->Advance(dt); });
    scenes.emplace_back(&world, scene);
    return scene;
}

void PhysicsScene::Add(Rigidbody& body) {
    if (std::find(m_Bodies.begin(), m_Bodies.end(), &body) == m_Bodies.end()) m_Bodies.push_back(&body);
}

void PhysicsScene::Remove(Rigidbody& body) { std::erase(m_Bodies, &body); }

void PhysicsScene::Add(GroundPlane& plane) {
    if (std::find(m_Planes.begin(), m_Planes.end(), &plane) == m_Planes.end()) m_Planes.push_back(&plane);
}

void PhysicsScene::Remove(GroundPlane& plane) { std::erase(m_Planes, &plane); }

void PhysicsScene::Advance(float dt) {
    if (!(dt > 0)) return;
    // Read once, so a new step length takes effect from the next call and not halfway through a
    // frame.
    const double h = g_FixedDeltaTime;
    m_Accumulator += dt;
    int steps = 0;
    // The tolerance keeps a frame that is a whole number of steps from losing one to rounding.
    while (m_Accumulator + 1e-9 >= h) {
        // Starting from an empty accumulator, a 0.5 s frame at 0.02 s per step runs 16 steps (0.32
        // s) and drops the other 0.18 s.
        if (steps == Physics::kMaxStepsPerFrame) {
            m_Accumulator = 0;
            break;
        }
        Step(static_cast<float>(h));
        m_Accumulator -= h;
        ++steps;
    }
    // The tolerance can let a step begin up to 1e-9 s early, which leaves a tiny negative
    // remainder.
    if (m_Accumulator < 0) m_Accumulator = 0;
}

void PhysicsScene::Step(float h) {
    const Vector3 g = g_Gravity;
    const float gLength = g.magnitude();
    for (Rigidbody* body : m_Bodies) {
        if (body->m_IsKinematic) {
            body->m_PendingAcceleration = Vector3::zero;
            body->m_Grounded = false;
            continue;
        }
        Vector3 a = body->m_PendingAcceleration;
        // Cleared as it is taken, so when a frame runs several steps only the first feels the
        // force. When a frame runs none, the force waits.
        body->m_PendingAcceleration = Vector3::zero;
        if (body->m_UseGravity) a += g;
        Vector3 v = body->m_Velocity + a * h;
        // The clamp makes heavy drag stop the body instead of reversing it: drag 60 at h = 0.02
        // gives 1 - 1.2, which becomes 0.
        if (body->m_Drag > 0) v *= std::max(0.0f, 1.0f - body->m_Drag * h);

        Transform& t = body->transform();
        const Vector3 p0 = t.position();
        Vector3 p1 = p0 + v * h;

        // The floor under the body: the highest plane it was on or above when the step began.
        const float clearance = body->m_GroundClearance;
        const GroundPlane* floor = nullptr;
        for (const GroundPlane* plane : m_Planes) {
            // Chosen from the start position, so a fast fall that ends far below the plane is
            // still caught. With planes at 0 and 2, a body starting at 1 with no clearance gets
            // the one at 0.
            if (p0.y - clearance >= plane->height() - kContactSlop &&
                (!floor || plane->height() > floor->height())) {
                floor = plane;
            }
        }
        body->m_Grounded = false;
        if (floor && p1.y - clearance <= floor->height()) {
            p1.y = floor->height() + clearance;
            if (v.y < 0) v.y = 0;
            body->m_Grounded = true;
            // Sliding friction: the normal force is the body's weight.
            const float slow = std::max(0.0f, floor->friction()) * gLength * h;
            const float speed = std::sqrt(v.x * v.x + v.z * v.z);
            if (speed <= slow) {
                v.x = 0;
                v.z = 0;
            } else {
                // Shortens the horizontal velocity without turning it. Friction 0.6, gravity 9.81
                // and h = 0.02 make slow about 0.118, so a speed of 1 drops to about 0.882.
                const float k = (speed - slow) / speed;
                v.x *= k;
                v.z *= k;
            }
        }
        body->m_Velocity = v;
        t.SetPosition(p1);
    }
}

}  // namespace detail
}  // namespace engine
