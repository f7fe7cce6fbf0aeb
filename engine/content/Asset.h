#pragma once
// Base of data assets: shared, read-only content loaded once by path and cached by
// Resources. Assets that are JSON files register their fields like components do.
#include <string>

namespace engine {

struct TypeInfo;

class Asset {
public:
    virtual ~Asset();

    // The file name without folder and extension ("Door" for "Audio/Door.wav").
    const std::string& name() const { return m_Name; }
    // Path of the file relative to the content root ("Audio/Door.wav"); empty for assets made in code.
    const std::string& path() const { return m_Path; }
    // Renames an asset made in code (loaded assets are named after their file).
    void SetName(std::string name) { m_Name = std::move(name); }
    // The registered type record, or null for unregistered types.
    const TypeInfo* GetTypeInfo() const { return m_TypeInfo; }

protected:
    Asset() = default;
    Asset(const Asset&) = default;
    Asset& operator=(const Asset&) = default;

private:
    friend struct AssetAccess;
    std::string m_Name;
    std::string m_Path;
    const TypeInfo* m_TypeInfo = nullptr;
};

// The loader's door to an asset's identity.
struct AssetAccess {
    static void SetIdentity(Asset& a, std::string name, std::string path, const TypeInfo* type) {
        a.m_Name = std::move(name);
        a.m_Path = std::move(path);
        a.m_TypeInfo = type;
    }
};

}  // namespace engine
