/*
 * Manages a renderer's material slots and its private copies. m_Instances runs parallel to
 * m_Materials, and replacing a material must drop the copy in its slot, or GetMaterial would go on
 * returning the old one.
 */
#include "engine/render/Renderer.h"

#include <string>

#include "engine/runtime/Log.h"

namespace engine {

void Renderer::SetSharedMaterial(AssetRef<Material> material) {
    if (m_Materials.empty()) {
        m_Materials.push_back(std::move(material));
    } else {
        m_Materials.front() = std::move(material);
    }
    if (!m_Instances.empty()) m_Instances.front().reset();
}

void Renderer::SetSharedMaterials(std::vector<AssetRef<Material>> materials) {
    m_Materials = std::move(materials);
    m_Instances.clear();
}

Material* Renderer::GetMaterial(int index) {
    // Having no materials is an ordinary case for material(), so it returns without a warning.
    if (index == 0 && m_Materials.empty()) return nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_Materials.size()) {
        Log::Warning("Renderer on '" + GetName() + "': no material slot " + std::to_string(index) +
                     " (it has " + std::to_string(m_Materials.size()) + ")");
        return nullptr;
    }
    const size_t i = static_cast<size_t>(index);
    if (m_Instances.size() < m_Materials.size()) m_Instances.resize(m_Materials.size());
    if (!m_Instances[i]) {
        const Material* shared = m_Materials[i].Get();
        if (!shared) return nullptr;
        m_Instances[i] = shared->Clone();
        // The slot now refers to the copy, so sharedMaterial() shows changes made through it.
        m_Materials[i] = AssetRef<Material>(m_Instances[i]);
    }
    return m_Instances[i].get();
}

}  // namespace engine
