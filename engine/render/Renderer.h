#pragma once
// Base of components that draw with materials (mesh and line renderers). The shared materials
// are assets used by every renderer that names them; material() gives this renderer a copy of
// its own the first time it is asked for, and the renderer draws with that copy from then on.
#include <memory>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

class Renderer : public Component {
public:
    template <class V>
    void Fields(V& v) {
        v("m_Materials", m_Materials);
    }

    // The first material (the renderer's own copy once it has one), or null.
    const Material* sharedMaterial() const {
        return m_Materials.empty() ? nullptr : m_Materials.front().Get();
    }
    // Replaces the first material (adds it to an empty list), dropping this renderer's copy of it.
    void SetSharedMaterial(AssetRef<Material> material);
    const std::vector<AssetRef<Material>>& sharedMaterials() const { return m_Materials; }
    // Replaces every material, dropping this renderer's copies.
    void SetSharedMaterials(std::vector<AssetRef<Material>> materials);
    int materialCount() const { return static_cast<int>(m_Materials.size()); }

    // This renderer's own copy of its first material, made on first use; null without materials.
    Material* material() { return GetMaterial(0); }
    // This renderer's own copy of material `index`, made on first use; null for an empty slot,
    // and null with a warning naming the object for an index outside the list.
    Material* GetMaterial(int index);

protected:
    Renderer() = default;

private:
    std::vector<AssetRef<Material>> m_Materials;
    std::vector<std::shared_ptr<Material>> m_Instances;  // by slot; null until a copy is made
};

}  // namespace engine
