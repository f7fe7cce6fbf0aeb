/*
 * Ties a clip's curves to the objects they animate. The constructor looks up each binding's path
 * once and keeps the ones that resolve; Sample then evaluates the curves at a given time and
 * writes the results in binding order, so a later binding on the same property overwrites an
 * earlier one. Channels without keys keep the value the object has at that moment, which is why
 * most properties are read before they are written. Colours take an extra step, as they need a
 * renderer and a material property as well as a transform.
 */
#include "engine/anim/BoundClip.h"

#include <algorithm>
#include <string>

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// Channels with keys replace the matching component of `v`; the others keep it.
Vector3 Blend3(const AnimationBinding& b, float t, Vector3 v) {
    // With keys on y alone and v = (1, 2, 3), a curve value of 5 gives (1, 5, 3).
    if (b.m_X.length() > 0) v.x = b.m_X.Evaluate(t);
    if (b.m_Y.length() > 0) v.y = b.m_Y.Evaluate(t);
    if (b.m_Z.length() > 0) v.z = b.m_Z.Evaluate(t);
    return v;
}

bool AllKeyed3(const AnimationBinding& b) {
    return b.m_X.length() > 0 && b.m_Y.length() > 0 && b.m_Z.length() > 0;
}

}  // namespace

BoundClip::BoundClip(const AnimationClip& clip, Transform& root) : m_Clip(&clip) {
    m_Targets.reserve(clip.bindings().size());
    for (const AnimationBinding& b : clip.bindings()) {
        Transform* t = root.Find(b.m_Path);
        if (!t) {
            Log::Warning("AnimationClip '" + clip.name() + "': no object at path '" + b.m_Path + "' under '" +
                         root.GetName() + "'; that binding is skipped");
            continue;
        }
        // Points into the clip's own binding list, hence the rule that the clip outlives this
        // object.
        Target target{&b, t};
        // BindColor fills in the renderer and property id on the local target, so it has to run
        // before the copy into m_Targets.
        if (b.m_Property == AnimatedProperty::MaterialColor && !BindColor(target, clip)) continue;
        m_Targets.push_back(target);
    }
}

void BoundClip::Sample(float clipTime) const {
    for (const Target& target : m_Targets) {
        Transform* t = target.transform.Get();
        if (!t) continue;
        const AnimationBinding& b = *target.binding;
        switch (b.m_Property) {
            case AnimatedProperty::LocalPosition:
                t->SetLocalPosition(Blend3(b, clipTime, t->localPosition()));
                break;
            case AnimatedProperty::LocalRotation: {
                // Reading Euler angles back is only needed when some channel is left alone.
                const Vector3 e = AllKeyed3(b) ? Blend3(b, clipTime, Vector3{})
                                               : Blend3(b, clipTime, t->localEulerAngles());
                t->SetLocalRotation(Quaternion::Euler(e));
                break;
            }
            case AnimatedProperty::LocalScale:
                t->SetLocalScale(Blend3(b, clipTime, t->localScale()));
                break;
            case AnimatedProperty::Active: {
                // Without keys there is no value to apply, so the object's active state is left
                // alone.
                if (b.m_X.length() == 0) break;
                // The curve is read as a switch with its threshold at one half: 0.5 activates,
                // 0.49 deactivates. SetActive is called only when the state differs.
                const bool active = b.m_X.Evaluate(clipTime) >= 0.5f;
                if (t->gameObject().activeSelf() != active) t->gameObject().SetActive(active);
                break;
            }
            case AnimatedProperty::MaterialColor:
                SampleColor(target, clipTime);
                break;
        }
    }
}

bool BoundClip::BindColor(Target& target, const AnimationClip& clip) {
    const AnimationBinding& b = *target.binding;
    auto* renderer = target.transform->gameObject().GetComponent<Renderer>();
    // The renderer's own copy, so animating one object does not recolour every user of the material.
    const Material* material = renderer ? renderer->material() : nullptr;
    // The name is checked against the material's colour list at bind time, so a misspelt property
    // gives one warning here and is not carried into every sample.
    const bool hasColor =
        material && std::any_of(material->colors().begin(), material->colors().end(),
                                [&](const MaterialColor& c) { return c.m_Name == b.m_MaterialProperty; });
    if (!hasColor) {
        Log::Warning(
            "AnimationClip '" + clip.name() + "': '" + target.transform->GetName() + "' has " +
            (material ? "no material colour '" + b.m_MaterialProperty + "'" : std::string("no material")) +
            "; that binding is skipped");
        return false;
    }
    target.renderer = renderer;
    target.colorProperty = Material::PropertyToID(b.m_MaterialProperty);
    return true;
}

void BoundClip::SampleColor(const Target& target, float clipTime) {
    Renderer* renderer = target.renderer.Get();
    // Fetched anew on each sample, so a renderer that has been destroyed or has no material just
    // skips this colour.
    const Material* material = renderer ? renderer->material() : nullptr;
    if (!material) return;
    const AnimationBinding& b = *target.binding;
    // Starts from the current colour so that unkeyed channels survive; a clip that keys only m_W
    // fades alpha and keeps r, g and b.
    Color c = material->GetColor(target.colorProperty);
    if (b.m_X.length() > 0) c.r = b.m_X.Evaluate(clipTime);
    if (b.m_Y.length() > 0) c.g = b.m_Y.Evaluate(clipTime);
    if (b.m_Z.length() > 0) c.b = b.m_Z.Evaluate(clipTime);
    if (b.m_W.length() > 0) c.a = b.m_W.Evaluate(clipTime);
    material->SetColor(target.colorProperty, c);
}

}  // namespace engine
