#pragma once
// A light in the scene: its kind, colour and intensity, read by the GL back end. The game
// recolours the light on the object tagged "MainLight".
#include <utility>

#include "engine/content/EnumNames.h"
#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace engine {

enum class LightType {
    Directional,  // along the object's forward, from infinitely far
    Point,        // from the object's position, out to m_Range
    Spot,         // a cone of m_SpotAngle degrees along the object's forward, out to m_Range
};

template <>
struct EnumNames<LightType> {
    static constexpr std::pair<LightType, const char*> entries[] = {
        {LightType::Directional, "Directional"}, {LightType::Point, "Point"}, {LightType::Spot, "Spot"}};
};

class Light final : public Component {
public:
    template <class V>
    void Fields(V& v) {
        v("m_Type", m_Type);
        v("m_Color", m_Color);
        v("m_Intensity", m_Intensity);
        v("m_Range", m_Range);          // units, point and spot lights
        v("m_SpotAngle", m_SpotAngle);  // full cone angle in degrees, spot lights
    }

    LightType type() const { return m_Type; }
    void SetType(LightType type) { m_Type = type; }
    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    float intensity() const { return m_Intensity; }
    void SetIntensity(float intensity) { m_Intensity = intensity; }
    float range() const { return m_Range; }
    void SetRange(float range) { m_Range = range; }
    float spotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float degrees) { m_SpotAngle = degrees; }

private:
    LightType m_Type = LightType::Directional;
    Color m_Color{1, 1, 1, 1};
    float m_Intensity = 1;
    float m_Range = 10;
    float m_SpotAngle = 30;
};

}  // namespace engine
