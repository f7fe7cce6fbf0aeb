#pragma once
// Tints the sky (the main camera's background) and the main light with the level's colours
// at every level postload; the light goes back to the neutral colour at level end.
#include "engine/math/Color.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/Behaviour.h"

class ColorBackgroundManager : public engine::Behaviour {
public:
    void Awake() override;
    void Start() override;
    void SetBackgroundColor();
    void ResetLight();
    void SetLightColor(engine::Color _color);

    template <class V>
    void Fields(V& v) {
        v("m_MainCamera", m_MainCamera);
        v("m_MainLight", m_MainLight);
    }

private:
    engine::Ref<engine::Camera> m_MainCamera;
    engine::Ref<engine::Light> m_MainLight;
};
