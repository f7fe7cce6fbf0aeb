/*
 * Enters a ground plane into the current world's simulation while it is enabled. The scene keeps a
 * raw pointer to it, so both disabling and destruction take it out again.
 */
#include "engine/physics/GroundPlane.h"

#include "engine/physics/Physics.h"
#include "engine/scene/World.h"

namespace engine {

GroundPlane::~GroundPlane() {
    if (m_Scene) m_Scene->Remove(*this);
}

void GroundPlane::OnEnable() {
    if (World* w = World::Current()) {
        m_Scene = detail::PhysicsScene::For(*w);
        m_Scene->Add(*this);
    }
}

void GroundPlane::OnDisable() {
    if (m_Scene) m_Scene->Remove(*this);
    m_Scene.reset();
}

}  // namespace engine
