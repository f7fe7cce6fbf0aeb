#pragma once
// A named object in a scene: tag, layer, active flag, a transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/ComponentList.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeInfo.h"

namespace engine {

class Scene;

// Layer names to indices (0..31). "Default" is 0 and "UI" is 5; others are defined by
// the project in the order they are named.
class Layers {
public:
    // Index of `name`, or -1 when it is not defined.
    static int NameToLayer(std::string_view name);
    static std::string_view LayerToName(int layer);
    // Defines `name` in the first free index (returns the existing index if defined);
    // -1 when all 32 are taken.
    static int Define(std::string_view name);
    static uint32_t Mask(std::string_view name) {
        const int l = NameToLayer(name);
        return l < 0 ? 0u : (1u << l);
    }
};

class GameObject final : public Object {
public:
    // Creates an active object in the active scene of the current world (under `parent`
    // when given). Hooks of components added later run at once.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    ~GameObject() override;

    const std::string& GetName() const override { return m_Name; }
    const std::string& name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
    int layer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = (layer >= 0 && layer < 32) ? layer : 0; }

    Transform& transform() { return m_Transform; }
    const Transform& transform() const { return m_Transform; }
    Scene* scene() const { return m_Scene; }

    bool activeSelf() const { return m_ActiveSelf; }
    bool activeInHierarchy() const { return m_ActiveInHierarchy; }
    // Activating runs Awake/OnEnable of the subtree's components, deactivating OnDisable.
    void SetActive(bool active);

    // Adds a component of type T and runs its hooks if the object is active.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T> && !std::is_same_v<T, Transform>);
        auto owned = std::unique_ptr<T>(new T(std::forward<A>(args)...));
        T* c = owned.get();
        Attach(std::move(owned), Component::HookMaskOf<T>(), TypeRegistry::Find(typeid(T)));
        return c;
    }
    // Adds an already constructed component (used by content factories).
    Component* AddComponent(std::unique_ptr<Component> c, uint8_t hookMask, const TypeInfo* type) {
        Component* raw = c.get();
        Attach(std::move(c), hookMask, type);
        return raw;
    }

    // First component of type T (the transform counts), or null.
    template <class T>
    T* GetComponent() const {
        for (Component* c : m_Components) {
            if (auto* t = ComponentCast<T>(c)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (Component* c : m_Components) {
            if (auto* t = ComponentCast<T>(c)) out.push_back(t);
        }
        return out;
    }
    // Depth-first over this object and its descendants.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_ActiveInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : m_Transform.children()) {
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &m_Transform; t; t = t->parent()) {
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        }
        return nullptr;
    }
    const ComponentList& components() const { return m_Components; }

    // Active object named `name` in the loaded scenes, or null. A name with '/' is a path
    // from a root object.
    static GameObject* Find(std::string_view name);
    // First / every active object with `tag`.
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class World;
    friend class Transform;
    friend class Component;
    explicit GameObject(std::string name);

    void Attach(std::unique_ptr<Component> c, uint8_t hookMask, const TypeInfo* type);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_ActiveInHierarchy) return;
        for (Component* c : m_Components) {
            if (auto* t = ComponentCast<T>(c)) out.push_back(t);
        }
        for (Transform* child : m_Transform.children()) child->gameObject().CollectInChildren(out, includeInactive);
    }
    void SetSceneRecursive(Scene* scene);

    std::string m_Name;
    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;
    // Objects being built by the content loader get their hooks when the build ends.
    bool m_Constructing = false;
    Scene* m_Scene = nullptr;
    World* m_World = nullptr;
    size_t m_WorldIndex = 0;
    Transform m_Transform;
    ComponentList m_Components;  // [0] is the transform; the rest are owned
};

template <class T>
T* Component::GetComponent() const {
    return m_GameObject->GetComponent<T>();
}

}  // namespace engine
