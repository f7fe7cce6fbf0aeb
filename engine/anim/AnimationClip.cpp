/*
 * Works out how long one pass of a clip lasts and maps running time to a point inside that pass;
 * without a set length, WrapTime scans the curves through length().
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

float AnimationClip::length() const {
    if (m_Length > 0) return m_Length;
    float last = 0;
    for (const AnimationBinding& b : m_Bindings) {
        for (int i = 0; i < 4; ++i) {
            const auto& keys = b.Channel(i).keys();
            if (!keys.empty()) last = std::max(last, keys.back().time);
        }
    }
    return last;
}

float AnimationClip::WrapTime(double time) const {
    if (!(time > 0)) return 0;  // also NaN
    const double len = length();
    if (len <= 0) return 0;
    if (!m_Loop) return static_cast<float>(std::min(time, len));
    // With a length of 2, time 5 gives 1 and time 2 gives 0, the start of the next pass.
    return static_cast<float>(std::fmod(time, len));
}

AnimationBinding& AnimationClip::AddBinding(std::string path, AnimatedProperty property) {
    AnimationBinding& b = m_Bindings.emplace_back();
    b.m_Path = std::move(path);
    b.m_Property = property;
    return b;
}

}  // namespace engine
