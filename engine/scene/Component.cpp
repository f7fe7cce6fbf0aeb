/*
 * Forwards name, tag and transform queries to the owning game object, and reports changes of the
 * enabled flag to the world.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return m_GameObject->transform(); }

const std::string& Component::GetName() const { return m_GameObject->name(); }

const std::string& Component::tag() const { return m_GameObject->tag(); }

void Component::SetEnabled(bool value) {
    if (m_Enabled == value) return;
    m_Enabled = value;
    // Before attachment, or outside a world, only the flag changes.
    if (m_GameObject && m_GameObject->m_World) m_GameObject->m_World->RefreshComponent(*this);
}

}  // namespace engine
