/*
 * Builds and tears down game objects, takes ownership of their components, and answers lookups by
 * layer, name and tag. An object can exist without a world: attaching or activating then changes
 * only its own fields, and the world is told only while m_World is set. Lookups by name and tag
 * walk the objects of the current world in its own order and come back empty when there is no
 * world.
 */
#include "engine/scene/GameObject.h"

#include <array>

#include "engine/runtime/Log.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
std::array<std::string, 32>& LayerNames() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // An unnamed slot holds an empty string, so an empty name would otherwise match the first free
    // layer, index 1.
    if (name.empty()) return -1;
    const auto& names = LayerNames();
    for (int i = 0; i < 32; ++i) {
        if (names[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

std::string_view Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return LayerNames()[static_cast<size_t>(layer)];
}

// New names take indices 8 to 31, so at most 24 can be added; the first becomes 8, and defining it
// again returns 8.
int Layers::Define(std::string_view name) {
    if (int existing = NameToLayer(name); existing >= 0) return existing;
    if (name.empty()) return -1;
    auto& names = LayerNames();
    // Low indices stay free for the built-in layers.
    for (size_t i = 8; i < 32; ++i) {
        if (names[i].empty()) {
            names[i] = std::string(name);
            return static_cast<int>(i);
        }
    }
    return -1;
}

GameObject::GameObject(std::string name) : m_Name(std::move(name)) {
    // The transform never goes through Attach, so its owner and type tag are set by hand. It must
    // be pushed first, as the destructor relies on it sitting at index 0.
    m_Transform.m_GameObject = this;
    m_Transform.m_Awoken = true;  // the transform has no hooks of its own
    m_Transform.m_TypeTag = detail::ComponentTypeTagOf<Transform>();
    m_Components.push_back(&m_Transform);
}

GameObject::~GameObject() {
    // The transform is a member; every other component is owned here.
    for (size_t i = m_Components.size(); i-- > 1;) delete m_Components[i];
    m_Components.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    World* w = World::Current();
    if (!w) {
        Log::Error("GameObject::Create with no world: '" + name + "'");
        return nullptr;
    }
    return w->CreateGameObject(std::move(name), parent);
}

void GameObject::Attach(std::unique_ptr<Component> c, uint8_t hookMask, const TypeInfo* type) {
    Component* raw = c.release();
    raw->m_GameObject = this;
    raw->m_Hooks = hookMask;
    raw->m_TypeInfo = type;
    // typeid on the dereferenced pointer yields the most-derived type, even when a factory hands
    // over a plain Component pointer. The fields are filled before the world hears of the
    // component.
    raw->m_TypeTag = detail::ComponentTypeTag(typeid(*raw));
    m_Components.push_back(raw);
    if (m_World) m_World->AttachComponent(*this, *raw);
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    m_ActiveSelf = active;
    if (m_World) m_World->OnActiveChanged(*this);
}

void GameObject::SetSceneRecursive(Scene* scene) {
    m_Scene = scene;
    for (Transform* child : m_Transform.children()) child->gameObject().SetSceneRecursive(scene);
}

GameObject* GameObject::Find(std::string_view name) {
    World* w = World::Current();
    if (!w || name.empty()) return nullptr;
    GameObject* found = nullptr;
    if (name.find('/') != std::string_view::npos) {
        // "/A/B/C" and "A/B/C" both split into root name "A" and remaining path "B/C".
        const bool fromRoot = name.front() == '/';
        if (fromRoot) name.remove_prefix(1);
        const auto slash = name.find('/');
        const std::string_view first = name.substr(0, slash);
        const std::string_view rest = name.substr(slash + 1);
        w->ForEachObject([&](GameObject& go) {
            // Roots may share a name: when one lacks the path or its target is inactive, the walk
            // goes on to the next. Once found is set, later objects are passed over, so the first
            // match wins.
            if (found || go.transform().parent() || go.name() != first) return;
            Transform* t = go.transform().Find(rest);
            if (t && t->gameObject().activeInHierarchy()) found = &t->gameObject();
        });
        return found;
    }
    w->ForEachObject([&](GameObject& go) {
        if (!found && go.activeInHierarchy() && go.name() == name) found = &go;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    World* w = World::Current();
    GameObject* found = nullptr;
    if (w) {
        w->ForEachObject([&](GameObject& go) {
            if (!found && go.activeInHierarchy() && go.m_Tag == tag) found = &go;
        });
    }
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    if (World* w = World::Current()) {
        w->ForEachObject([&](GameObject& go) {
            if (go.activeInHierarchy() && go.m_Tag == tag) out.push_back(&go);
        });
    }
    return out;
}

}  // namespace engine
