#pragma once
// The action kinds an action list fires. Each routine belongs to its action and re-reads its
// references every step, so a destroyed target ends it instead of being touched.
#include <cstdint>
#include <string>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/ParticleSystem.h"
#include "game/actions/AnimEventSubscriptor.h"
#include "game/core/LevelCameraTrackManager.h"
#include "game/reactions/CharacterPartsReference.h"

// The named object follows a target for a while.
class n_MoveCharacter : public n_AnimAction {
public:
    std::string objectName;
    engine::Ref<engine::Transform> objectToFollow;
    bool followPosition = false;
    bool followRotation = false;
    float timer = 0;

    void Execute() override;
    void ResetMe() override;

    engine::Transform* MovedObject() const { return movedObject.Get(); }

    template <class V>
    void Fields(V& v) {
        n_AnimAction::Fields(v);
        v("objectName", objectName);
        v("objectToFollow", objectToFollow);
        v("followPosition", followPosition);
        v("followRotation", followRotation);
        v("timer", timer);
    }

private:
    engine::Routine Follow(engine::Ref<engine::Transform> moved, engine::Ref<engine::Transform> target,
                           bool position, bool rotation, float time);
    engine::Ref<engine::Transform> movedObject;
    engine::Vector3 originalPosition{0, 0, 0};
    engine::Quaternion originalRotation{};
};

// Attaches an object to a parent (or a body part of the hero), optionally for a while.
class n_ParentObject : public n_AnimAction {
public:
    engine::Ref<engine::Transform> parentedObject;
    engine::Ref<engine::Transform> parentObject;
    CharacterBodyParts bodyPartToUse = CharacterBodyParts::None;
    float parentTimer = 0;
    bool getParentPosition = true;
    bool getParentRotation = true;

    void Awake() override;
    void Execute() override;
    // An object taken out of a level that is being destroyed goes with it.
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        n_AnimAction::Fields(v);
        v("parentedObject", parentedObject);
        v("parentObject", parentObject);
        v("bodyPartToUse", bodyPartToUse);
        v("parentTimer", parentTimer);
        v("getParentPosition", getParentPosition);
        v("getParentRotation", getParentRotation);
    }

private:
    engine::Routine Detach(float time);
    // For an action that moved away with its own object: ends the object with its old level.
    engine::Routine WatchHome();
    bool AwayFromDyingHome(engine::Transform* object) const;
    engine::Ref<engine::Transform> originalParent;
    bool m_HadParent = false;  // originalParent was set (it reads empty once destroyed)
    engine::RoutineId m_Watch;
};

// Turns an object between two sets of Euler angles over time.
class n_Rotate : public n_AnimAction {
public:
    engine::Ref<engine::Transform> pivot;
    engine::Vector3 startRotation{0, 0, 0};
    engine::Vector3 endRotation{0, 0, 0};
    float rotationTime = 0;

    void Awake() override;
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override { ResetMe(); }

    // The orientation at `fraction` of the turn: the two angle vectors are slerped as
    // directions whose length is interpolated, not as rotations.
    static engine::Vector3 AnglesAt(const engine::Vector3& from, const engine::Vector3& to, float fraction);

    template <class V>
    void Fields(V& v) {
        n_AnimAction::Fields(v);
        v("pivot", pivot);
        v("startRotation", startRotation);
        v("endRotation", endRotation);
        v("rotationTime", rotationTime);
    }

private:
    engine::Routine Turn();
    engine::Quaternion originalRotation{};
    bool canRotate = false;
};

// Flips an object's active state, optionally back after a while.
class n_ToggleObject : public n_AnimAction {
public:
    engine::Ref<engine::GameObject> toggledObject;
    std::string objectIdentifier;  // looked up at level start by name, or by tag
    bool findWithTag = false;
    float toggleTime = 0;
    bool startActive = false;

    void Execute() override;
    void ResetMe() override;
    void StartLevel() override;

    template <class V>
    void Fields(V& v) {
        n_AnimAction::Fields(v);
        v("toggledObject", toggledObject);
        v("objectIdentifier", objectIdentifier);
        v("findWithTag", findWithTag);
        v("toggleTime", toggleTime);
        v("startActive", startActive);
    }

private:
    engine::Routine FlipBack(float time);
};

// Flips a particle emitter between playing and stopped, optionally back after a while.
class n_ToggleParticles : public n_AnimAction {
public:
    engine::Ref<engine::ParticleSystem> particles;  // none: the emitter on this object
    float timer = 0;
    bool startAwake = false;

    void Awake() override;
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override { ResetMe(); }

    bool CurrentlyAwake() const { return currentlyAwake; }

    template <class V>
    void Fields(V& v) {
        n_AnimAction::Fields(v);
        v("particles", particles);
        v("timer", timer);
        v("startAwake", startAwake);
    }

private:
    void Flip();
    void Apply(bool awake);
    engine::Routine FlipBack(float time);
    bool currentlyAwake = false;
};

// Moves an object from one marker to another over time.
class n_Translate : public n_AnimAction {
public:
    engine::Ref<engine::Transform> pivot;
    engine::Ref<engine::Transform> start;
    engine::Ref<engine::Transform> end;
    float translationTime = 1.0f;

    void Execute() override;
    void ResetMe() override;
    void StartLevel() override { ResetMe(); }

    template <class V>
    void Fields(V& v) {
        n_AnimAction::Fields(v);
        v("pivot", pivot);
        v("start", start);
        v("end", end);
        v("translationTime", translationTime);
    }

private:
    engine::Routine Move(engine::Vector3 from, engine::Vector3 to, float time);
};

// Switches the level's camera track.
class n_CameraTimelineSetter : public n_AnimAction {
public:
    int32_t startIndex = 0;
    engine::Ref<LevelCameraTrackManager> camLevelManager;
    int32_t timelineIndex = 0;

    void Execute() override;
    void ResetMe() override;
    void StartLevel() override { ResetMe(); }

    template <class V>
    void Fields(V& v) {
        n_AnimAction::Fields(v);
        v("startIndex", startIndex);
        v("camLevelManager", camLevelManager);
        v("timelineIndex", timelineIndex);
    }
};
