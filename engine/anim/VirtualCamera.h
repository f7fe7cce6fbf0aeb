#pragma once
// A camera placement the camera brain can show: this object's position, aimed at a look-at
// target when it has one. With no timeline driving the brain, the live virtual camera of
// highest priority is shown.
#include <cstdint>

#include "engine/anim/CameraShot.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class World;

class VirtualCamera : public Component {
public:
    ~VirtualCamera() override;

    template <class V>
    void Fields(V& v) {
        v("m_Priority", m_Priority);
        v("m_LookAt", m_LookAt);
        v("m_FieldOfView", m_FieldOfView);
    }

    // Only enabled virtual cameras can be live.
    void OnEnable() override;
    void OnDisable() override;

    // Higher wins; among equals the one enabled last.
    int priority() const { return m_Priority; }
    void SetPriority(int priority) { m_Priority = priority; }
    // The transform the shot aims at, or null (the shot then keeps this object's rotation).
    Transform* lookAt() const { return m_LookAt.Get(); }
    void SetLookAt(Transform* target) { m_LookAt = target; }
    float fieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees) { m_FieldOfView = degrees; }

    // The shot as of now, in world space.
    CameraShot shot() const;

    // The enabled virtual camera of `world` with the highest priority, or null.
    static VirtualCamera* Live(const World* world);

private:
    int m_Priority = 10;
    Ref<Transform> m_LookAt;
    float m_FieldOfView = 60;

    const World* m_World = nullptr;  // where this is enabled; null while disabled
    uint64_t m_EnableOrder = 0;
};

}  // namespace engine
