#pragma once
// The main character's named body parts, so reactions in level content can reach a hand, the
// root, the body or the animation state machine without references of their own.
#include <cstdint>

#include "engine/anim/Animator.h"
#include "engine/content/EnumNames.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Transform.h"

enum class CharacterBodyParts : int32_t {
    None = 0,
    RightHand = 1,
    LeftHand = 2,
    Hips = 3,
    MainTransform = 4,
    Head = 5,
    Spine = 6,
    Mesh = 7,
    RightFoot = 8,
    LeftFoot = 9,
};

template <>
struct engine::EnumNames<CharacterBodyParts> {
    static constexpr std::pair<CharacterBodyParts, const char*> entries[] = {
        {CharacterBodyParts::None, "None"},
        {CharacterBodyParts::RightHand, "RightHand"},
        {CharacterBodyParts::LeftHand, "LeftHand"},
        {CharacterBodyParts::Hips, "Hips"},
        {CharacterBodyParts::MainTransform, "MainTransform"},
        {CharacterBodyParts::Head, "Head"},
        {CharacterBodyParts::Spine, "Spine"},
        {CharacterBodyParts::Mesh, "Mesh"},
        {CharacterBodyParts::RightFoot, "RightFoot"},
        {CharacterBodyParts::LeftFoot, "LeftFoot"},
    };
};

class CharacterPartsReference : public engine::Behaviour {
public:
    // The registry, or null before the character exists (or once it is gone).
    static CharacterPartsReference* Instance() { return s_Instance.Get(); }

    // The part `part` names (the hand and foot values give the holders), or null.
    engine::Transform* GetBodyPartTransform(CharacterBodyParts part) const;

    // The first registry stays; a second one takes its whole object down with it.
    void Awake() override;

    engine::Ref<engine::Transform> rightHand;  // the hand itself: where a throw starts
    engine::Ref<engine::Transform> rightHandHolder;
    engine::Ref<engine::Transform> leftHandHolder;
    engine::Ref<engine::Transform> rightFootHolder;
    engine::Ref<engine::Transform> leftFootHolder;
    engine::Ref<engine::Transform> hips;
    engine::Ref<engine::Transform> mainTransform;  // the character's root
    engine::Ref<engine::Transform> head;
    engine::Ref<engine::Transform> spine;
    engine::Ref<engine::Transform> mesh;         // the visible body
    engine::Ref<engine::Animator> charAnimator;  // "Character Animator"

    template <class V>
    void Fields(V& v) {
        v("rightHand", rightHand);
        v("rightHandHolder", rightHandHolder);
        v("leftHandHolder", leftHandHolder);
        v("rightFootHolder", rightFootHolder);
        v("leftFootHolder", leftFootHolder);
        v("hips", hips);
        v("mainTransform", mainTransform);
        v("head", head);
        v("spine", spine);
        v("mesh", mesh);
        v("charAnimator", charAnimator);
    }

private:
    static inline engine::Ref<CharacterPartsReference> s_Instance;
};
