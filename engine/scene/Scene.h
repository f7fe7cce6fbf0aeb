#pragma once
// Scenes group root objects. The world has one active scene (replaced when a scene is
// loaded by build index) and a scene for objects kept across loads.
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    Scene(std::string name, int buildIndex) : m_Name(std::move(name)), m_BuildIndex(buildIndex) {}
    const std::string& name() const { return m_Name; }
    // Index in the project's scene list; -1 for scenes not loaded from it.
    int buildIndex() const { return m_BuildIndex; }
    bool isLoaded() const { return m_Loaded; }
    // Root objects in creation order.
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class World;
    std::string m_Name;
    int m_BuildIndex;
    bool m_Loaded = true;
};

}  // namespace engine
