/*
 * Stores a material's properties in one list per kind and looks them up by name. Ids come from a
 * table shared by all materials, and the id overloads turn an id back into its name before the
 * same lookup. The Set methods change only properties that exist, while the Add methods create
 * missing ones.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <map>

#include "engine/runtime/Log.h"

namespace engine {

namespace {

// The two members mirror each other: names[id] is the text whose entry in ids holds that id.
// Entries are only ever added, which keeps ids stable. std::less<> lets a string_view be looked up
// without building a string.
struct PropertyIds {
    std::map<std::string, int, std::less<>> ids;
    std::vector<std::string> names;
};

// The table is built on first use, so static initialisers in other files can already ask for ids.
PropertyIds& Ids() {
    static PropertyIds table;
    return table;
}

// Returns the first match, or null. The pointer goes into the vector, so it must not be kept
// across a push_back.
template <class P>
P* FindProperty(std::vector<P>& list, std::string_view name) {
    for (P& p : list) {
        if (p.m_Name == name) return &p;
    }
    return nullptr;
}

}  // namespace

int Material::PropertyToID(std::string_view name) {
    PropertyIds& t = Ids();
    if (auto it = t.ids.find(name); it != t.ids.end()) return it->second;
    // The id is the next index, read before the name is appended: the first name gets 0, the
    // second 1.
    const int id = static_cast<int>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Material::PropertyName(int id) {
    static const std::string kNone;
    const PropertyIds& t = Ids();
    if (id < 0 || static_cast<size_t>(id) >= t.names.size()) return kNone;
    // This refers into the vector, so it holds only until PropertyToID adds another name.
    return t.names[static_cast<size_t>(id)];
}

bool Material::HasProperty(std::string_view name) const {
    return FindProperty(m_Colors, name) || FindProperty(m_Textures, name) || FindProperty(m_Floats, name);
}

void Material::WarnMissing(std::string_view kind, std::string_view name) const {
    // Only the name is compared, not the kind: after a warning about a missing colour, a missing
    // float of the same name stays silent.
    if (std::find(m_Warned.begin(), m_Warned.end(), name) != m_Warned.end()) return;
    m_Warned.emplace_back(name);
    std::string who = "Material '" + this->name() + "'";
    if (!path().empty()) who += " (" + path() + ")";
    Log::Warning(who + " has no " + std::string(kind) + " property '" + std::string(name) + "'");
}

void Material::SetColor(std::string_view name, const Color& value) const {
    if (MaterialColor* p = FindProperty(m_Colors, name)) {
        p->m_Value = value;
    } else {
        WarnMissing("colour", name);
    }
}

Color Material::GetColor(std::string_view name) const {
    if (const MaterialColor* p = FindProperty(m_Colors, name)) return p->m_Value;
    WarnMissing("colour", name);
    return Color::clear;
}

void Material::SetTexture(std::string_view name, AssetRef<Texture> texture) const {
    if (MaterialTexture* p = FindProperty(m_Textures, name)) {
        p->m_Texture = std::move(texture);
    } else {
        WarnMissing("texture", name);
    }
}

AssetRef<Texture> Material::GetTexture(std::string_view name) const {
    if (const MaterialTexture* p = FindProperty(m_Textures, name)) return p->m_Texture;
    WarnMissing("texture", name);
    return {};
}

void Material::SetFloat(std::string_view name, float value) const {
    if (MaterialFloat* p = FindProperty(m_Floats, name)) {
        p->m_Value = value;
    } else {
        WarnMissing("float", name);
    }
}

float Material::GetFloat(std::string_view name) const {
    if (const MaterialFloat* p = FindProperty(m_Floats, name)) return p->m_Value;
    WarnMissing("float", name);
    return 0;
}

// Updating an existing entry keeps names unique within the list, so FindProperty's first match is
// the only one.
void Material::AddColor(std::string_view name, const Color& value) {
    if (MaterialColor* p = FindProperty(m_Colors, name)) {
        p->m_Value = value;
    } else {
        m_Colors.push_back({std::string(name), value});
    }
}

void Material::AddTexture(std::string_view name, AssetRef<Texture> texture) {
    if (MaterialTexture* p = FindProperty(m_Textures, name)) {
        p->m_Texture = std::move(texture);
    } else {
        m_Textures.push_back({std::string(name), std::move(texture)});
    }
}

void Material::AddFloat(std::string_view name, float value) {
    if (MaterialFloat* p = FindProperty(m_Floats, name)) {
        p->m_Value = value;
    } else {
        m_Floats.push_back({std::string(name), value});
    }
}

std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(*this);
    copy->SetName(name() + " (Instance)");
    // The copy starts with an empty warning list, so it reports missing properties under its own
    // name even if the source already did.
    copy->m_Warned.clear();
    return copy;
}

}  // namespace engine
