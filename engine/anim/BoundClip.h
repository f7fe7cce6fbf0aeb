#pragma once
// An animation clip resolved against one object tree: the paths are looked up once, so
// sampling each frame touches only the targets and allocates nothing.
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"

namespace engine {

class Renderer;
class Transform;

class BoundClip {
public:
    BoundClip() = default;
    // Resolves the bindings of `clip` under `root`. A binding whose path names no object (or
    // whose colour has no renderer to land on) is skipped with one warning naming the clip,
    // the path and `root`'s object. The clip must outlive this.
    BoundClip(const AnimationClip& clip, Transform& root);

    const AnimationClip* clip() const { return m_Clip; }
    // Writes every resolved property at `clipTime` (already wrapped, see AnimationClip::WrapTime).
    // Targets destroyed since binding are skipped.
    void Sample(float clipTime) const;

private:
    struct Target {
        const AnimationBinding* binding;
        Ref<Transform> transform;
        Ref<Renderer> renderer;  // colours: drives this renderer's own copy of its material
        int colorProperty = -1;
    };
    // Finds the renderer and property a colour binding drives; false (after its warning) when
    // there is none.
    static bool BindColor(Target& target, const AnimationClip& clip);
    static void SampleColor(const Target& target, float clipTime);
    const AnimationClip* m_Clip = nullptr;
    std::vector<Target> m_Targets;
};

}  // namespace engine
