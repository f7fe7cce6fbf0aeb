/*
 * Looks up the scene transform assigned to a body part and keeps one registry reachable through
 * Instance().
 */
#include "game/reactions/CharacterPartsReference.h"

#include "engine/scene/GameObject.h"

engine::Transform* CharacterPartsReference::GetBodyPartTransform(CharacterBodyParts part) const {
    switch (part) {
        case CharacterBodyParts::RightHand:
            return rightHandHolder.Get();
        case CharacterBodyParts::LeftHand:
            return leftHandHolder.Get();
        case CharacterBodyParts::Hips:
            return hips.Get();
        case CharacterBodyParts::MainTransform:
            return mainTransform.Get();
        case CharacterBodyParts::Head:
            return head.Get();
        case CharacterBodyParts::Spine:
            return spine.Get();
        case CharacterBodyParts::Mesh:
            return mesh.Get();
        case CharacterBodyParts::RightFoot:
            return rightFootHolder.Get();
        case CharacterBodyParts::LeftFoot:
            return leftFootHolder.Get();
        case CharacterBodyParts::None:
            break;
    }
    // Reached for None and for a stored number outside the enum, so callers must handle null, as
    // they must for a part left unassigned.
    return nullptr;
}

void CharacterPartsReference::Awake() {
    CharacterPartsReference* current = s_Instance.Get();
    // An empty reference covers both the first registry and one whose predecessor is gone, so a
    // new character can take over the slot.
    if (!current) {
        s_Instance = this;
    } else if (current != this) {
        Object::Destroy(&gameObject());
    }
}
