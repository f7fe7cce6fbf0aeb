#include "engine/scene/Component.h"

#include <unordered_map>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

uint32_t detail::ComponentTypeTag(const std::type_info& type) {
    // Keyed by the type_info's address: a type seen through two addresses only gets two tags,
    // and each tag's casts are still answered by dynamic_cast once.
    static std::unordered_map<const std::type_info*, uint32_t> tags;
    auto [it, added] = tags.try_emplace(&type, static_cast<uint32_t>(tags.size() + 1));
    return it->second;
}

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
