#pragma once
// Clips and controllers built in code for the animation tests.
#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/AssetRef.h"

namespace engine::testing {

inline std::shared_ptr<AnimationClip> NewClip(std::string name, float length, bool loop = false) {
    auto clip = std::make_shared<AnimationClip>();
    clip->SetName(std::move(name));
    clip->SetLength(length);
    clip->SetLoop(loop);
    return clip;
}

// A clip that holds `path`'s local x position at `x` for its whole length.
inline AssetRef<AnimationClip> HoldX(std::string name, float x, float length = 1, std::string path = "") {
    auto clip = NewClip(std::move(name), length, true);
    clip->AddBinding(std::move(path), AnimatedProperty::LocalPosition).m_X =
        AnimationCurve::Constant(0, length, x);
    return AssetRef<AnimationClip>(clip);
}

template <class T>
AssetRef<T> Share(std::shared_ptr<T> p) {
    return AssetRef<T>(std::shared_ptr<const T>(std::move(p)));
}

}  // namespace engine::testing
