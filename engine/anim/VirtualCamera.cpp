/*
 * Keeps one process-wide list of enabled virtual cameras and picks the camera to show from it.
 * Enabling stamps a camera with its world and a rising order number; Live then compares only
 * cameras of the world it is asked about, and shot() gives a camera's placement.
 */
#include "engine/anim/VirtualCamera.h"

#include <algorithm>
#include <vector>

#include "engine/scene/World.h"

namespace engine {

namespace {
// Every enabled virtual camera, so the brain does not search the scene each frame.
std::vector<VirtualCamera*>& Enabled() {
    static std::vector<VirtualCamera*> list;
    return list;
}
uint64_t g_EnableCounter = 0;
}  // namespace

VirtualCamera::~VirtualCamera() { std::erase(Enabled(), this); }

void VirtualCamera::OnEnable() {
    m_World = World::Current();
    m_EnableOrder = ++g_EnableCounter;
    // A repeated OnEnable refreshes the order number but must not list the camera twice.
    if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
}

void VirtualCamera::OnDisable() {
    m_World = nullptr;
    std::erase(Enabled(), this);
}

CameraShot VirtualCamera::shot() const {
    const Transform& t = transform();
    CameraShot s{t.position(), t.rotation(), m_FieldOfView};
    if (const Transform* target = m_LookAt.Get()) {
        s.rotation = Quaternion::LookRotation(target->position() - s.position, Vector3::up, s.rotation);
    }
    return s;
}

VirtualCamera* VirtualCamera::Live(const World* world) {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : Enabled()) {
        if (c->m_World != world) continue;
        // With priorities 10, 10 and 5 and enable orders 3, 7 and 9, the camera with order 7 wins.
        if (!best || c->m_Priority > best->m_Priority ||
            (c->m_Priority == best->m_Priority && c->m_EnableOrder > best->m_EnableOrder)) {
            best = c;
        }
    }
    return best;
}

}  // namespace engine
