#pragma once
// Reactions that take hold of the main character or attach things to it: the character copies
// a moving object's placement (for a while, or until released), an object is parented to a body
// part, and short-lived copies of an object are spawned at a spawn point.
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/reactions/AnimationEventDelegate.h"
#include "game/reactions/CharacterPartsReference.h"
#include "game/reactions/VisualReactions.h"

// What both character movers share: finding the character, the snapshot and its restores.
class CharacterMoverBase : public AnimationEventDelegate {
public:
    void Awake() override;
    void ResetMe() override;
    void StartLevel() override;

    engine::Transform* PlayerTransform() const { return playerTransform.Get(); }
    bool HasBeenUsed() const { return hasBeenUsed; }

    std::string characterObjectName;
    bool findWithTag = false;
    engine::Ref<engine::Transform> objectToFollow;

protected:
    template <class V>
    void MoverFields(V& v) {
        v("characterObjectName", characterObjectName);
        v("findWithTag", findWithTag);
        v("objectToFollow", objectToFollow);
    }
    // Takes the character's placement as the snapshot; false when there is no character.
    bool Snapshot();
    void RestoreSnapshot();
    // Copies the followed object's placement to the character; false once either is gone.
    bool CopyFollowed();

    engine::Ref<engine::Transform> playerTransform;
    engine::Vector3 charOriginalPosition{0, 0, 0};
    engine::Quaternion charOriginalRotation = engine::Quaternion::identity;
    bool hasBeenUsed = false;
};

// The character follows objectToFollow for `timer` seconds, then stays where it was put.
class DelegateMoveCharacter : public CharacterMoverBase {
public:
    void Execute() override;

    void DescribeContent(ReactionContentRules& _rules) const override {
        _rules.required.push_back("characterObjectName");
        _rules.required.push_back("objectToFollow");
    }

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        // "Character mover Properties"
        v("timer", timer);
        MoverFields(v);
    }

    float timer = 0;

private:
    engine::Routine CharacterFollowObject(float _timer);
};

// The character follows objectToFollow until a DelegateUnsetMoveCharacter calls Unset.
class DelegateSetMoveCharacter : public CharacterMoverBase {
public:
    void Execute() override;
    // Ends the follow at its next step and puts the character back at the snapshot.
    void Unset();
    bool HasBeenUnset() const { return hasBeenUnset; }

    void DescribeContent(ReactionContentRules& _rules) const override {
        _rules.required.push_back("characterObjectName");
        _rules.required.push_back("objectToFollow");
    }

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        // "Character mover Properties"
        MoverFields(v);
    }

private:
    engine::Routine CharacterFollowObject();

    bool hasBeenUnset = false;
};

class DelegateUnsetMoveCharacter : public AnimationEventDelegate {
public:
    void Execute() override;

    void DescribeContent(ReactionContentRules& _rules) const override {
        _rules.required.push_back("m_Setter");
    }

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        // "Character mover Properties"
        v("m_Setter", m_Setter);
    }

    engine::Ref<DelegateSetMoveCharacter> m_Setter;
};

// Attaches objectToParent to a new parent (a body part, or triggeredParent), optionally only
// for parentTimer seconds. Resets and level starts give it back to originalParent.
class DelegateParentObject : public AnimationEventDelegate {
public:
    void Awake() override;
    void Execute() override;
    // An object lent out of a level that is being destroyed goes with it.
    void OnDestroy() override;
    void ResetMe() override;
    void StartLevel() override;

    engine::Transform* OriginalParent() const { return originalParent.Get(); }

    void DescribeContent(ReactionContentRules& _rules) const override {
        if (bodyPartToUse == CharacterBodyParts::None) _rules.required.push_back("triggeredParent");
    }

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        // "Parenting Properties"
        v("bodyPartToUse", bodyPartToUse);
        v("objectToParent", objectToParent);
        v("triggeredParent", triggeredParent);
        v("parentTimer", parentTimer);
        v("getParentPosition", getParentPosition);
        v("getParentRotation", getParentRotation);
    }

    CharacterBodyParts bodyPartToUse = CharacterBodyParts::None;
    engine::Ref<engine::Transform> objectToParent;
    engine::Ref<engine::Transform> triggeredParent;
    float parentTimer = 0;
    bool getParentPosition = true;
    bool getParentRotation = true;

private:
    // triggeredParent from the body part when one is named; warns and answers false when unset.
    bool ResolveParent();
    engine::Routine TimedDetachFromParent(float _timer);
    // Gives the object back to originalParent. When that parent has been destroyed (its level
    // is gone) the object belonged to the destroyed content and goes too, rather than riding
    // on the character into the next level.
    void ReturnToOriginalParent();
    void RememberOriginalParent(engine::Transform* _parent);
    // While the object is away: ends it with its old level, even when this reaction rides along.
    engine::Routine WatchHome();
    bool AwayFromDyingHome(engine::Transform* _object) const;

    engine::Ref<engine::Transform> originalParent;
    bool m_HadOriginalParent = false;  // originalParent was set (it reads empty once destroyed)
    engine::RoutineId m_Watch;
};

// Makes a copy of objectToSpawn at the spawn point that lives `duration` seconds.
class DelegateSpawnObject : public AnimationEventDelegate {
public:
    void Start() override;
    void Execute() override;
    void OnDisable() override;
    void OnDestroy() override;

    void DescribeContent(ReactionContentRules& _rules) const override {
        _rules.required.push_back("objectToSpawn");
        if (bodyPartToUse == CharacterBodyParts::None) _rules.required.push_back("originObject");
    }

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        // "Spawn properties"
        v("objectToSpawn", objectToSpawn);
        v("originObject", originObject);
        v("parentToSourceObject", parentToSourceObject);
        v("useParentRotation", useParentRotation);
        v("destroySpawnedObject", destroySpawnedObject);
        v("bodyPartToUse", bodyPartToUse);
        v("duration", duration);
    }

    engine::Ref<engine::Transform> objectToSpawn, originObject;
    bool parentToSourceObject = false;
    bool useParentRotation = true;
    engine::Ref<DelegateDestroyObject> destroySpawnedObject;
    CharacterBodyParts bodyPartToUse = CharacterBodyParts::None;
    float duration = 0;

private:
    engine::Routine SpawnObject();

    std::vector<engine::Ref<engine::GameObject>> m_Copies;
};

void RegisterCharacterReactionTypes();
