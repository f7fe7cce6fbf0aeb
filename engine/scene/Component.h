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
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Transform;
class World;
struct TypeInfo;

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
    bool m_Enabled = true;
    bool m_EnabledState = false;  // OnEnable ran without a matching OnDisable
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_StartPending = false;
    uint8_t m_Hooks = 0;
    int32_t m_UpdateSlot = -1;
    int32_t m_LateSlot = -1;
};

}  // namespace engine
