#pragma once
// Components live on a game object and receive the lifecycle hooks of the world:
//   Awake      once, when its object is first active in the hierarchy (created hook)
//   OnEnable   each time it becomes active and enabled
//   Start      once, in the Start phase of the next frame after it was first enabled
//   Update     every frame while active and enabled, after Start
//   LateUpdate every frame, after animation evaluation
//   OnDisable  each time it stops being active and enabled (routines are stopped)
//   OnDestroy  once, when the destruction is carried out at the end of the frame
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Transform;
class World;
struct TypeInfo;

namespace detail {
// Dense tag of a most-derived component type, made on first sight of its type_info (never 0).
uint32_t ComponentTypeTag(const std::type_info& type);
template <class T>
uint32_t ComponentTypeTagOf() {
    static const uint32_t tag = ComponentTypeTag(typeid(T));
    return tag;
}
// Per target type T: for each component type tag, the offset from the Component to its T part,
// or one of the two markers. Filled by one dynamic_cast per (tag, T) pair, then read.
inline constexpr int32_t kCastUnknown = INT32_MIN;
inline constexpr int32_t kCastNone = INT32_MIN + 1;
template <class T>
struct CastTable {
    static inline std::vector<int32_t> offsets;
};
}  // namespace detail

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *m_GameObject; }
    Transform& transform() const;
    const std::string& GetName() const override;
    const std::string& tag() const;
    // The registered type record, or null for unregistered types.
    const TypeInfo* GetTypeInfo() const { return m_TypeInfo; }

    // Enabled flag; changing it runs OnEnable / OnDisable when the object is active.
    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool value);
    // Active in the hierarchy and enabled.
    bool isActiveAndEnabled() const { return m_EnabledState; }

    template <class T>
    T* GetComponent() const;

    // Lifecycle hooks (see the top of this file); public so the world can tell which a
    // type overrides and skip the ones it does not.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Stops every routine of this component (no-op for non-behaviours).
    virtual void StopAllRoutines() {}

    // Tag of this component's most-derived type, set when it is attached (0 before).
    uint32_t typeTag() const { return m_TypeTag; }

    enum HookBits : uint8_t { kHasStart = 1, kHasUpdate = 2, kHasLateUpdate = 4 };

    // Which per-frame hooks T overrides, found at compile time.
    template <class T>
    static constexpr uint8_t HookMaskOf() {
        uint8_t m = 0;
        if constexpr (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) m |= kHasStart;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHasUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHasLateUpdate;
        return m;
    }

protected:
    Component() = default;

private:
    friend class World;
    friend class GameObject;

    GameObject* m_GameObject = nullptr;
    const TypeInfo* m_TypeInfo = nullptr;
    uint32_t m_TypeTag = 0;
    bool m_Enabled = true;
    bool m_EnabledState = false;  // OnEnable ran without a matching OnDisable
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_StartPending = false;
    uint8_t m_Hooks = 0;
    int32_t m_UpdateSlot = -1;
    int32_t m_LateSlot = -1;
};

// `c` as a T (what dynamic_cast<T*> answers), found by the type tag: a table read once each
// (component type, T) pair has been seen. Main thread only, like the rest of the scene.
template <class T>
T* ComponentCast(Component* c) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        const uint32_t tag = c->typeTag();
        std::vector<int32_t>& offsets = detail::CastTable<U>::offsets;
        if (tag < offsets.size()) {
            const int32_t off = offsets[tag];
            if (off != detail::kCastUnknown) {
                if (off == detail::kCastNone) return nullptr;
                return reinterpret_cast<U*>(reinterpret_cast<char*>(c) + off);
            }
        }
        U* t = dynamic_cast<U*>(c);
        if (tag != 0) {
            if (tag >= offsets.size()) offsets.resize(tag + 1, detail::kCastUnknown);
            offsets[tag] = t ? static_cast<int32_t>(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c))
                             : detail::kCastNone;
        }
        return t;
    }
}
template <class T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<const T>(const_cast<Component*>(c));
}

}  // namespace engine
