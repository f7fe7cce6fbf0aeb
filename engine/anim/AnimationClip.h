#pragma once
// Keyframed animation of a small object tree: each binding drives one property of the animated
// object or of a descendant found by a relative path, with one curve per channel.
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/EnumNames.h"
#include "engine/math/AnimationCurve.h"

namespace engine {

// What a binding drives. Channels are x, y, z (and w); colours use them as r, g, b, a.
enum class AnimatedProperty {
    LocalPosition,
    LocalRotation,  // Euler angles in degrees
    LocalScale,
    Active,         // channel x: active while the curve reads 0.5 or more
    MaterialColor,  // the colour property m_MaterialProperty of the object's renderer
};

template <>
struct EnumNames<AnimatedProperty> {
    static constexpr std::pair<AnimatedProperty, const char*> entries[] = {
        {AnimatedProperty::LocalPosition, "LocalPosition"},
        {AnimatedProperty::LocalRotation, "LocalRotation"},
        {AnimatedProperty::LocalScale, "LocalScale"},
        {AnimatedProperty::Active, "Active"},
        {AnimatedProperty::MaterialColor, "MaterialColor"},
    };
};

// One animated property. A channel whose curve has no keys is left as the object has it.
struct AnimationBinding {
    std::string m_Path;  // "" is the animated object itself, "a/b" a descendant by names
    AnimatedProperty m_Property = AnimatedProperty::LocalPosition;
    std::string m_MaterialProperty = "_BaseColor";  // MaterialColor only
    AnimationCurve m_X, m_Y, m_Z, m_W;

    template <class V>
    void Fields(V& v) {
        v("m_Path", m_Path);
        v("m_Property", m_Property);
        v("m_MaterialProperty", m_MaterialProperty);
        v("m_X", m_X);
        v("m_Y", m_Y);
        v("m_Z", m_Z);
        v("m_W", m_W);
    }

    // Curve of channel `i` (0..3).
    const AnimationCurve& Channel(int i) const { return i == 0 ? m_X : i == 1 ? m_Y : i == 2 ? m_Z : m_W; }
};

class AnimationClip : public Asset {
public:
    template <class V>
    void Fields(V& v) {
        v("m_Length", m_Length);
        v("m_Loop", m_Loop);
        v("m_Bindings", m_Bindings);
    }

    // Seconds of one pass: m_Length when set above 0, else the time of the latest key.
    float length() const;
    bool isLooping() const { return m_Loop; }
    const std::vector<AnimationBinding>& bindings() const { return m_Bindings; }

    // Clip time for `time` seconds since the clip started: wrapped when looping, else held
    // at the end. Never negative.
    float WrapTime(double time) const;

    // Authoring in code (tests, tools); a clip is read-only once something plays it.
    void SetLength(float seconds) { m_Length = seconds; }
    void SetLoop(bool loop) { m_Loop = loop; }
    // Adds a binding and returns it for filling in its curves.
    AnimationBinding& AddBinding(std::string path, AnimatedProperty property);

private:
    float m_Length = 0;
    bool m_Loop = false;
    std::vector<AnimationBinding> m_Bindings;
};

}  // namespace engine
