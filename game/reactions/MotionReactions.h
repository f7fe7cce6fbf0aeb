#pragma once
// Reactions that move scene objects when their event fires: a move between two markers, a turn,
// a grow-and-shrink pulse, a scale change, a sine wobble, a hop on a parabola, a turn to face a
// target, and a throw of a copy of an object. Every routine holds its objects weakly and ends
// quietly once one of them is gone.
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/reactions/AnimationEventDelegate.h"
#include "game/reactions/CharacterPartsReference.h"
#include "game/reactions/VisualReactions.h"

namespace reaction_detail {
// Elapsed over total as a fraction for a clamped Lerp: a total of 0 or less (or an elapsed time
// of 0 with a total of 0) counts as done, so no NaN ever reaches a transform.
inline float Fraction(float elapsed, float total) {
    if (!(total > 0)) return 1.f;
    return elapsed / total;
}
// True when the level manager is on the reaction's stage.
bool OnItsStage(const AnimationEventDelegate& r);
}  // namespace reaction_detail

class DelegateTranslate : public AnimationEventDelegate {
public:
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override;

    void DescribeContent(ReactionContentRules& _rules) const override {
        _rules.required.push_back("translatedObject");
        _rules.required.push_back("start");
        _rules.required.push_back("end");
    }

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        // "Translate Properties"
        v("translatedObject", translatedObject);
        v("start", start);
        v("end", end);
        v("translateTime", translateTime);
    }

    engine::Ref<engine::Transform> translatedObject, start, end;
    float translateTime = 1;

private:
    engine::Routine Move(engine::Vector3 _start, engine::Vector3 _end, float _time);
    void PutAtStart();
};

// Turns its own object about the chosen axes, from originalRotation.
class DelegateRotate : public AnimationEventDelegate {
public:
    void Start() override;
    void Execute() override;
    void ResetMe() override;

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        // "Rotation Properties"
        v("xAxis", xAxis);
        v("yAxis", yAxis);
        v("zAxis", zAxis);
        v("startRotation", startRotation);
        v("endRotation", endRotation);
        v("duration", duration);
    }

    bool xAxis = false, yAxis = false, zAxis = false;
    float startRotation = 0, endRotation = 0;  // degrees
    float duration = 0;

private:
    engine::Routine RotateMe();

    engine::Quaternion originalRotation = engine::Quaternion::identity;
    bool canRotate = false;
};

// Grows the target by scaleFactor, holds, and shrinks back; the shrink ends at (1, 1, 1).
class DelegateScale : public AnimationEventDelegate {
public:
    void Start() override;
    void Execute() override;

    void DescribeContent(ReactionContentRules& _rules) const override {
        if (!usePlayer) _rules.required.push_back("target");
    }

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        // "Scale Properties"
        v("target", target);
        v("usePlayer", usePlayer);
        v("scaleFactor", scaleFactor);
        v("scaleTime", scaleTime);
        v("duration", duration);
        v("returnToOriginalScale", returnToOriginalScale);
    }

    engine::Ref<engine::Transform> target;
    bool usePlayer = true;  // pulse the character's root instead
    float scaleFactor = 1;
    float scaleTime = 1;  // seconds of the grow phase, and of the shrink phase
    float duration = 1;   // seconds held at the peak
    bool returnToOriginalScale = true;

private:
    engine::Routine ScaleObject();

    engine::Vector3 originalScale{1, 1, 1};
};

class DelegateScaleFromTo : public AnimationEventDelegate {
public:
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override;

    void DescribeContent(ReactionContentRules& _rules) const override {
        _rules.required.push_back("scaledObject");
    }

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        // "Scale properties"
        v("scaledObject", scaledObject);
        v("initialScale", initialScale);
        v("finalScale", finalScale);
        v("time", time);
    }

    engine::Ref<engine::Transform> scaledObject;
    engine::Vector3 initialScale{0, 0, 0}, finalScale{0, 0, 0};
    float time = 0;

private:
    engine::Routine ScaleToFrom(engine::Vector3 _init, engine::Vector3 _fin, float _time);
    void Restore();
};

class DelegateSineWaveAnimation : public AnimationEventDelegate {
public:
    void Awake() override;
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override { ResetMe(); }

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        // "Sine Wave Properties"
        v("movedObject", movedObject);
        v("moveInX", moveInX);
        v("moveInY", moveInY);
        v("moveInZ", moveInZ);
        v("frequencyX", frequencyX);
        v("frequencyY", frequencyY);
        v("frequencyZ", frequencyZ);
        v("amplitudeX", amplitudeX);
        v("amplitudeY", amplitudeY);
        v("amplitudeZ", amplitudeZ);
        v("duration", duration);
    }

    engine::Ref<engine::Transform> movedObject;
    bool moveInX = false, moveInY = false, moveInZ = false;
    float frequencyX = 0, frequencyY = 0, frequencyZ = 0;  // radians per second
    float amplitudeX = 0, amplitudeY = 0, amplitudeZ = 0;
    float duration = 0;

private:
    // The settings a wobble runs with, copied at its start.
    struct Wave {
        bool x, y, z;
        engine::Vector3 frequency, amplitude, centre;
        float duration;
    };
    engine::Routine SinWaveMove(Wave _wave);

    engine::Vector3 originalPosition{0, 0, 0};  // local
    engine::Quaternion originalRotation = engine::Quaternion::identity;
    bool canMove = false;
};

class DelegateParabolicMovement : public AnimationEventDelegate {
public:
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override { ResetMe(); }

    void DescribeContent(ReactionContentRules& _rules) const override {
        _rules.required.push_back("objectToMove");
        _rules.required.push_back("start");
        _rules.required.push_back("end");
    }

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        // "Parabola Properties"
        v("objectToMove", objectToMove);
        v("start", start);
        v("end", end);
        v("height", height);
        v("duration", duration);
    }

    engine::Ref<engine::Transform> objectToMove, start, end;
    float height = 0;
    float duration = 0;

private:
    engine::Routine MoveOnParabola(engine::Vector3 _start, engine::Vector3 _end, float _height,
                                   float _duration);
};

class DelegateLookAt : public AnimationEventDelegate {
public:
    void Awake() override;
    void Start() override;
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override { ResetMe(); }

    void DescribeContent(ReactionContentRules& _rules) const override {
        _rules.required.push_back("looker");
        if (bodyPart == CharacterBodyParts::None) _rules.required.push_back("lookAtTarget");
    }

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        // "LookAt properties"
        v("looker", looker);
        v("lookAtTarget", lookAtTarget);
        v("bodyPart", bodyPart);
        v("timer", timer);
    }

    engine::Ref<engine::Transform> looker, lookAtTarget;
    CharacterBodyParts bodyPart = CharacterBodyParts::None;
    float timer = 0;

private:
    engine::Routine RotateWithTimer(engine::Ref<engine::Transform> _target, float _timer);

    engine::Quaternion originalRotation = engine::Quaternion::identity;
};

// Throws a copy of thrownObject from pointA: along a line to pointB, or by a physics impulse
// along this object's forward direction. Each copy lives `duration` seconds.
class DelegateThrowObject : public AnimationEventDelegate {
public:
    void Start() override;
    void Execute() override;
    void OnDisable() override;
    void OnDestroy() override;

    void DescribeContent(ReactionContentRules& _rules) const override {
        _rules.required.push_back("thrownObject");
        if (!useCharacterHand) _rules.required.push_back("pointA");
        if (!usePhysics) _rules.required.push_back("pointB");
    }

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        // "Thrown object properties"
        v("duration", duration);
        v("thrownObject", thrownObject);
        v("pointA", pointA);
        v("pointB", pointB);
        v("useCharacterHand", useCharacterHand);
        v("usePhysics", usePhysics);
        v("destroySpawnedObject", destroySpawnedObject);
        v("throwDelay", throwDelay);
        // "Regular throw"
        v("ETA", ETA);
        // "Physics throw (use forward vector of this object)"
        v("force", force);
    }

    float duration = 5;  // lifetime of each copy
    engine::Ref<engine::Transform> thrownObject, pointA, pointB;
    bool useCharacterHand = false;
    bool usePhysics = false;
    engine::Ref<DelegateDestroyObject> destroySpawnedObject;
    float throwDelay = 0;
    float ETA = 0;
    float force = 0;

private:
    engine::Routine ThrowObject();
    engine::Routine KillObject(engine::Ref<engine::GameObject> _copy);
    void DestroyCopies();

    // Copies still flying or lying about, so they go with the reaction instead of outliving it.
    std::vector<engine::Ref<engine::GameObject>> m_Copies;
};

// The copies a throw or spawn reaction made that still exist; they are taken down when the
// reaction stops, since their lifetime routines stop with it.
void DestroyLiveCopies(std::vector<engine::Ref<engine::GameObject>>& _copies);
// Forgets copies that are gone, then remembers `_copy`.
void RememberCopy(std::vector<engine::Ref<engine::GameObject>>& _copies, engine::GameObject* _copy);

void RegisterMotionReactionTypes();
