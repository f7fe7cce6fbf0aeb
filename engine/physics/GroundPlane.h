#pragma once
// An endless horizontal floor at a set height. Bodies that fall onto it stop there (they never
// pass through it within a step) and slide to a halt by its friction. Bodies below it are not
// affected.
#include <memory>

#include "engine/scene/Component.h"

namespace engine {

namespace detail {
class PhysicsScene;
}

class GroundPlane final : public Component {
public:
    ~GroundPlane() override;

    template <class V>
    void Fields(V& v) {
        v("m_Height", m_Height);      // world height of the floor
        v("m_Friction", m_Friction);  // sliding friction coefficient, 0 for ice
    }

    float height() const { return m_Height; }
    void SetHeight(float h) { m_Height = h; }
    float friction() const { return m_Friction; }
    void SetFriction(float f) { m_Friction = f; }

    // Joins the simulation of the current world while enabled.
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_Height = 0;
    float m_Friction = 0.6f;
    std::shared_ptr<detail::PhysicsScene> m_Scene;
};

}  // namespace engine
