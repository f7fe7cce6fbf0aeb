#pragma once
// A material: a shader name and named colour, texture and float properties. Materials are
// shared assets and, unlike other assets, change while the game runs: recolouring a shared
// material changes every object that uses it (the property values are mutable for that reason,
// so the setters work through an AssetRef). A renderer's own copy comes from
// Renderer::material(). Properties are addressed by name or by the id PropertyToID gives the
// name; the GL back end reads "_BaseColor", "_BaseMap", "_EmissionColor" and "_EmissionMap".
// Setting or reading a property the material does not have logs one warning per material and
// property, naming both, and changes nothing.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/AssetRef.h"
#include "engine/math/Color.h"
#include "engine/render/Texture.h"

namespace engine {

struct MaterialColor {
    std::string m_Name;
    Color m_Value{1, 1, 1, 1};

    template <class V>
    void Fields(V& v) {
        v("m_Name", m_Name);
        v("m_Value", m_Value);
    }
};

struct MaterialTexture {
    std::string m_Name;
    AssetRef<Texture> m_Texture;

    template <class V>
    void Fields(V& v) {
        v("m_Name", m_Name);
        v("m_Texture", m_Texture);
    }
};

struct MaterialFloat {
    std::string m_Name;
    float m_Value = 0;

    template <class V>
    void Fields(V& v) {
        v("m_Name", m_Name);
        v("m_Value", m_Value);
    }
};

class Material final : public Asset {
public:
    template <class V>
    void Fields(V& v) {
        v("m_Shader", m_Shader);  // which GL program draws it: "Lit" or "Unlit"
        v("m_Colors", m_Colors);
        v("m_Textures", m_Textures);
        v("m_Floats", m_Floats);
    }

    Material() = default;

    // The id of a property name; the same name always gives the same id in a run.
    static int PropertyToID(std::string_view name);
    // The name behind an id, or an empty string for ids PropertyToID never gave.
    static const std::string& PropertyName(int id);

    const std::string& shader() const { return m_Shader; }
    void SetShader(std::string shader) { m_Shader = std::move(shader); }

    // True when the material has a property of any kind with this name or id.
    bool HasProperty(std::string_view name) const;
    bool HasProperty(int id) const { return HasProperty(PropertyName(id)); }

    // Colour property; a missing one warns (see above); reading it then answers clear.
    void SetColor(std::string_view name, const Color& value) const;
    void SetColor(int id, const Color& value) const { SetColor(PropertyName(id), value); }
    Color GetColor(std::string_view name) const;
    Color GetColor(int id) const { return GetColor(PropertyName(id)); }

    // Texture property; a missing one warns; reading it then answers an empty reference.
    void SetTexture(std::string_view name, AssetRef<Texture> texture) const;
    void SetTexture(int id, AssetRef<Texture> texture) const {
        SetTexture(PropertyName(id), std::move(texture));
    }
    AssetRef<Texture> GetTexture(std::string_view name) const;
    AssetRef<Texture> GetTexture(int id) const { return GetTexture(PropertyName(id)); }

    // Float property; a missing one warns; reading it then answers 0.
    void SetFloat(std::string_view name, float value) const;
    void SetFloat(int id, float value) const { SetFloat(PropertyName(id), value); }
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const { return GetFloat(PropertyName(id)); }

    // Declares a property (or sets it when the material has it already), for materials made in code.
    void AddColor(std::string_view name, const Color& value);
    void AddTexture(std::string_view name, AssetRef<Texture> texture);
    void AddFloat(std::string_view name, float value);

    const std::vector<MaterialColor>& colors() const { return m_Colors; }
    const std::vector<MaterialTexture>& textures() const { return m_Textures; }
    const std::vector<MaterialFloat>& floats() const { return m_Floats; }

    // A copy with the same properties, named "<name> (Instance)".
    std::shared_ptr<Material> Clone() const;

private:
    // Warns once per property name about a missing `kind` property.
    void WarnMissing(std::string_view kind, std::string_view name) const;

    std::string m_Shader = "Lit";
    mutable std::vector<MaterialColor> m_Colors;
    mutable std::vector<MaterialTexture> m_Textures;
    mutable std::vector<MaterialFloat> m_Floats;
    mutable std::vector<std::string> m_Warned;
};

}  // namespace engine
