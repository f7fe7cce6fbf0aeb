/*
 * Moves, turns, scales, wobbles, hops, aims and throws objects over time. Execute starts a routine
 * that adds the frame time to a counter, sets the placement from the elapsed fraction and waits
 * for the next frame. Since the pose is computed from the total time and not added up step by
 * step, the frame rate does not change the path. Targets are held as refs and tested again after
 * waits, so an object destroyed midway ends its routine. Start and Awake record the poses that
 * several resets write back, and the turn and the wobble also have a flag that lets a reset stop
 * them. The helpers at the top hold the stage test for resets and the bookkeeping for spawned
 * copies, which the character reactions use as well.
 */
#include "game/reactions/MotionReactions.h"

#include <cmath>

#include "engine/content/Instantiate.h"
#include "engine/content/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/runtime/Log.h"
#include "game/core/LevelManager.h"
#include "game/reactions/CharacterReactions.h"
#include "game/reactions/MathParabola.h"

using engine::NextFrame;
using engine::Quaternion;
using engine::Time;
using engine::Transform;
using engine::Vector3;
using reaction_detail::Fraction;

// Without a level manager the answer is false, so the resets that ask this do nothing.
bool reaction_detail::OnItsStage(const AnimationEventDelegate& r) {
    LevelManager* level = LevelManager::Instance();
    return level && level->CurrentPuzzle() == r.puzzleNumber;
}

void RememberCopy(std::vector<engine::Ref<engine::GameObject>>& _copies, engine::GameObject* _copy) {
    // Drops refs to copies that are already gone, so the list does not grow with each spawn over a
    // long level.
    std::erase_if(_copies, [](const engine::Ref<engine::GameObject>& c) { return !c; });
    _copies.emplace_back(_copy);
}

void DestroyLiveCopies(std::vector<engine::Ref<engine::GameObject>>& _copies) {
    for (const auto& c : _copies)
        if (engine::GameObject* go = c.Get()) engine::Object::Destroy(go);
    // Emptying the list makes a second call harmless, as when OnDisable is followed by OnDestroy.
    _copies.clear();
}

// --- Move --------------------------------------------------------------------------------------

void DelegateTranslate::Execute() {
    if (!translatedObject || !start || !end) {
        engine::Log::Warning("Translate reaction in " + gameObject().name() +
                             " lacks its object or a marker; skipping the move.");
        return;
    }
    // The marker positions are read once and passed by value, so moving a marker during the move
    // does not bend the path.
    StartRoutine(Move(start->position(), end->position(), translateTime), "Move");
}

engine::Routine DelegateTranslate::Move(Vector3 _start, Vector3 _end, float _time) {
    if (Transform* moved = translatedObject.Get()) moved->SetPosition(_start);
    float y = 0;
    for (;;) {
        Transform* moved = translatedObject.Get();
        if (!moved) co_return;
        // Inclusive: the frame at exactly the end time is followed by one more before the snap.
        if (y <= _time) {
            // With _time 1 and frames of 0.5 s, y becomes 0.5, 1 and 1.5 over three frames, and
            // the fourth frame snaps to _end.
            y += Time::deltaTime();
            moved->SetPosition(Vector3::Lerp(_start, _end, Fraction(y, _time)));
        } else {
            moved->SetPosition(_end);
            co_return;
        }
        co_await NextFrame{};
    }
}

void DelegateTranslate::PutAtStart() {
    if (translatedObject && start) translatedObject->SetPosition(start->position());
}

void DelegateTranslate::ResetMe() {
    if (isResetComponent && reaction_detail::OnItsStage(*this)) PutAtStart();
}

void DelegateTranslate::StartLevel() {
    if (isResetComponent) PutAtStart();
}

// --- Turn --------------------------------------------------------------------------------------

void DelegateRotate::Start() { originalRotation = transform().rotation(); }

void DelegateRotate::Execute() {
    canRotate = true;
    StartRoutine(RotateMe(), "RotateMe");
}

engine::Routine DelegateRotate::RotateMe() {
    // The same angle goes to each chosen axis, on top of the Euler angles recorded in Start. With
    // no axis chosen there is nothing to turn.
    const Vector3 mask{xAxis ? 1.f : 0.f, yAxis ? 1.f : 0.f, zAxis ? 1.f : 0.f};
    if (mask == Vector3{0, 0, 0}) co_return;
    const Vector3 e0 = originalRotation.eulerAngles();
    // A duration of 0 never enters the loop, so the division by it below is not reached.
    for (float t = 0; t < duration && canRotate;) {
        // Time is added before the angle is computed, so the last step lies at or past the end and
        // needs no separate snap. Turning from 0 to 90 in 1 s with frames of 0.4 s gives 36, 72
        // and then 90, as the fraction 1.2 is clamped.
        t += Time::deltaTime();
        // Remainder with the dividend's sign: 450 turns 90, -30 stays -30.
        const float angle = std::fmod(engine::Mathf::Lerp(startRotation, endRotation, t / duration), 360.f);
        transform().SetEulerAngles(e0 + mask * angle);
        co_await NextFrame{};
    }
}

void DelegateRotate::ResetMe() {
    if (!reaction_detail::OnItsStage(*this)) return;
    // The flag has to drop along with the restore, or the running turn would overwrite the
    // restored rotation on the next frame.
    canRotate = false;  // a running turn stops at its next step
    transform().SetRotation(originalRotation);
}

// --- Pulse -------------------------------------------------------------------------------------

void DelegateScale::Start() {
    // Without usePlayer, target and originalScale keep the values they already have.
    if (!usePlayer) return;
    CharacterPartsReference* parts = CharacterPartsReference::Instance();
    Transform* root = parts ? parts->mainTransform.Get() : nullptr;
    if (!root) {
        engine::Log::Warning("Scale reaction in " + gameObject().name() +
                             " should pulse the character, but there is no character root.");
        return;
    }
    target = root;
    originalScale = root->localScale();
}

void DelegateScale::Execute() {
    // duration is the hold between growing and shrinking, yet a value of 0 switches off the whole
    // pulse, not just the hold.
    if (!target || duration == 0) return;
    StartRoutine(ScaleObject(), "ScaleObject");
}

engine::Routine DelegateScale::ScaleObject() {
    const Vector3 s0 = originalScale;
    // Copied so that a change to these fields during the pulse cannot make the grow and shrink
    // phases disagree. duration and returnToOriginalScale are read when they are needed.
    const float f = scaleFactor, s = scaleTime;
    // The inclusive test lets at least one step run, even with a scaleTime of 0. With factor 2,
    // scaleTime 1 and frames of 0.5 s the multiplier goes 1.5, 2, 2, so the phase ends on the full
    // factor.
    for (float t = 0; t <= s;) {
        Transform* tr = target.Get();
        if (!tr) co_return;
        t += Time::deltaTime();
        tr->SetLocalScale(s0 * engine::Mathf::Lerp(1, f, Fraction(t, s)));
        co_await NextFrame{};
    }
    // Without the return the target stays at its original scale times the factor.
    if (!returnToOriginalScale) co_return;
    // Holds the grown size. The target is not touched here, so its loss is noticed only in the
    // shrink phase.
    for (float t = 0; t <= duration;) {
        t += Time::deltaTime();
        co_await NextFrame{};
    }
    for (float t = 0; t <= s;) {
        t += Time::deltaTime();
        // Only the grow phase is documented to test the target; a gone target just ends here.
        Transform* tr = target.Get();
        if (!tr) co_return;
        tr->SetLocalScale(s0 * engine::Mathf::Lerp(f, 1, Fraction(t, s)));
        co_await NextFrame{};
    }
    // The pulse lands on unit scale, whatever it started from.
    if (Transform* tr = target.Get()) tr->SetLocalScale({1, 1, 1});
}

// --- Scale change ------------------------------------------------------------------------------

void DelegateScaleFromTo::Execute() {
    // Refuses zero, negative and NaN times, in which case the object keeps its scale.
    if (!(time > 0)) return;
    StartRoutine(ScaleToFrom(initialScale, finalScale, time), "ScaleToFrom");
}

engine::Routine DelegateScaleFromTo::ScaleToFrom(Vector3 _init, Vector3 _fin, float _time) {
    for (float t = 0;;) {
        Transform* scaled = scaledObject.Get();
        if (!scaled) co_return;
        if (t <= _time) {
            t += Time::deltaTime();
            // The fraction is the elapsed seconds themselves: the change is complete after one
            // second and then holds until the routine's time is up.
            scaled->SetLocalScale(Vector3::Slerp(_init, _fin, t));
        } else {
            // The snap matters for times under a second. With _time 0.5 and frames of 0.25 s the
            // fraction reaches only 0.75, and this line covers the rest.
            scaled->SetLocalScale(_fin);
            co_return;
        }
        co_await NextFrame{};
    }
}

void DelegateScaleFromTo::Restore() {
    // Writes the configured initialScale, not a scale read from the object before the change.
    if (scaledObject) scaledObject->SetLocalScale(initialScale);
}

void DelegateScaleFromTo::ResetMe() { Restore(); }

void DelegateScaleFromTo::StartLevel() {
    if (isResetComponent) Restore();
}

// --- Wobble ------------------------------------------------------------------------------------

void DelegateSineWaveAnimation::Awake() {
    // With no object set, the reaction moves its own transform. This has to come first because the
    // lines below read the pose through movedObject.
    if (!movedObject) movedObject = &transform();
    // The local position is the centre the wave swings around, so the object still follows its
    // parent while it wobbles.
    originalPosition = movedObject->localPosition();
    originalRotation = movedObject->rotation();
}

void DelegateSineWaveAnimation::Execute() {
    canMove = true;
    // The settings are packed into a value the routine owns, so editing the fields does not
    // disturb a wave that is under way. Only canMove and movedObject are read live.
    StartRoutine(SinWaveMove({moveInX, moveInY, moveInZ, Vector3{frequencyX, frequencyY, frequencyZ},
                              Vector3{amplitudeX, amplitudeY, amplitudeZ}, originalPosition, duration}),
                 "SinWaveMove");
}

engine::Routine DelegateSineWaveAnimation::SinWaveMove(Wave _wave) {
    if (!_wave.x && !_wave.y && !_wave.z) co_return;
    Vector3 offset{0, 0, 0};
    // When the time runs out the object stays at its last offset; nothing here brings it back to
    // the centre except ResetMe.
    for (float t = 0; t < _wave.duration && canMove;) {
        Transform* moved = movedObject.Get();
        if (!moved) co_return;
        t += Time::deltaTime();
        // The frequency is in radians per second, not cycles. With frequency 3.14 and amplitude 2,
        // t = 0.5 gives sin(1.57), about 1, and so an offset of about 2. An axis that is switched
        // off keeps its offset of 0.
        if (_wave.x) offset.x = std::sin(t * _wave.frequency.x) * _wave.amplitude.x;
        if (_wave.y) offset.y = std::sin(t * _wave.frequency.y) * _wave.amplitude.y;
        if (_wave.z) offset.z = std::sin(t * _wave.frequency.z) * _wave.amplitude.z;
        moved->SetLocalPosition(_wave.centre + offset);
        co_await NextFrame{};
    }
}

void DelegateSineWaveAnimation::ResetMe() {
    // Stops the wave at its next test, so it cannot move the object off the restored position.
    canMove = false;
    if (Transform* moved = movedObject.Get()) {
        moved->SetLocalPosition(originalPosition);
        moved->SetRotation(originalRotation);
    }
}

// --- Hop ---------------------------------------------------------------------------------------

void DelegateParabolicMovement::Execute() {
    if (!objectToMove || !start || !end) {
        engine::Log::Warning("Parabola reaction in " + gameObject().name() +
                             " lacks its object or a marker; skipping the hop.");
        return;
    }
    StartRoutine(MoveOnParabola(start->position(), end->position(), height, duration), "MoveOnParabola");
}

engine::Routine DelegateParabolicMovement::MoveOnParabola(Vector3 _start, Vector3 _end, float _height,
                                                          float _duration) {
    // The duration is a divisor below, so zero, negative and NaN values end the hop before the
    // object is moved.
    if (!(_duration > 0)) co_return;
    if (Transform* moved = objectToMove.Get()) moved->SetPosition(_start);
    for (float t = 0;;) {
        Transform* moved = objectToMove.Get();
        if (!moved) co_return;
        if (t < _duration) {
            t += Time::deltaTime();
            // The bump peaks halfway. With height 2 and level ends, fraction 0.25 gives -0.5 + 2 =
            // 1.5 and fraction 0.5 gives -2 + 4 = 2.
            moved->SetPosition(MathParabola::Parabola(_start, _end, _height, t / _duration));
        } else {
            // Takes back any overshoot of the last step, where t may have passed _duration.
            moved->SetPosition(_end);
            co_return;
        }
        co_await NextFrame{};
    }
}

void DelegateParabolicMovement::ResetMe() {
    if (objectToMove && start) objectToMove->SetPosition(start->position());
}

// --- Look --------------------------------------------------------------------------------------

void DelegateLookAt::Awake() {
    // The rotation is recorded only when a looker is set, and ResetMe makes the same test before
    // writing it back.
    if (looker) originalRotation = looker->rotation();
}

void DelegateLookAt::Start() {
    if (bodyPart == CharacterBodyParts::None) return;
    CharacterPartsReference* parts = CharacterPartsReference::Instance();
    // A named body part replaces the configured target, even with null when the character lacks
    // it. Execute then starts a routine that ends at once.
    lookAtTarget = parts ? parts->GetBodyPartTransform(bodyPart) : nullptr;
    if (!lookAtTarget)
        engine::Log::Warning("Look-at reaction in " + gameObject().name() +
                             " names a body part the character does not have.");
}

void DelegateLookAt::Execute() { StartRoutine(RotateWithTimer(lookAtTarget, timer), "RotateWithTimer"); }

engine::Routine DelegateLookAt::RotateWithTimer(engine::Ref<Transform> _target, float _timer) {
    // The up hint is the negated world forward.
    static constexpr Vector3 kUpHint{0, 0, -1};
    for (float t = 0; t < _timer;) {
        Transform* from = looker.Get();
        Transform* to = _target.Get();
        if (!from || !to) co_return;
        t += Time::deltaTime();
        // The length is tested first, so a zero direction is never normalised for the cross
        // product. A target 5 units straight along z gives a cross product of 0 and is skipped;
        // one 5 units along y gives length 1 and is faced.
        const Vector3 dir = to->position() - from->position();
        // With no direction, or one along the up hint, there is no single facing: keep the last.
        const bool defined =
            dir.sqrMagnitude() > 1e-12f && Vector3::Cross(dir.normalized(), kUpHint).sqrMagnitude() > 1e-12f;
        // The looker faces the target fully in a single step, with no easing, and then tracks it
        // until the timer ends.
        if (defined) from->SetRotation(Quaternion::LookRotation(dir, kUpHint, from->rotation()));
        co_await NextFrame{};
    }
}

void DelegateLookAt::ResetMe() {
    if (looker) looker->SetRotation(originalRotation);
}

// --- Throw -------------------------------------------------------------------------------------

void DelegateThrowObject::Start() {
    if (!useCharacterHand) return;
    CharacterPartsReference* parts = CharacterPartsReference::Instance();
    // Replaces pointA even when there is no hand; ThrowObject then warns and throws nothing.
    pointA = parts ? parts->rightHand.Get() : nullptr;
    if (!pointA)
        engine::Log::Warning("Throw reaction in " + gameObject().name() +
                             " should throw from the character's hand, but there is none.");
}

void DelegateThrowObject::Execute() { StartRoutine(ThrowObject(), "ThrowObject"); }

engine::Routine DelegateThrowObject::ThrowObject() {
    // ETA is the flight time of the throw without physics. The physics throw does not use it, so 0
    // is accepted there.
    if (!usePhysics && ETA == 0) {
        engine::Log::Warning("ETA for thrown object is 0! Thrown function will not be performed.");
        co_return;
    }
    Transform* a = pointA.Get();
    Transform* tmpl = thrownObject.Get();
    if (!a || !tmpl) {
        engine::Log::Warning("Throw reaction in " + gameObject().name() +
                             " lacks its object or its start point; nothing is thrown.");
        co_return;
    }
    engine::GameObject* made = engine::Instantiate(tmpl->gameObject(), a->position(), a->rotation());
    if (!made) co_return;
    const engine::Ref<engine::GameObject> copy = made;
    RememberCopy(m_Copies, made);
    // Started before the hold, so the lifetime includes throwDelay: with duration 3 and a delay of
    // 1, about 2 seconds remain after the release.
    StartRoutine(KillObject(copy), "KillObject");
    if (destroySpawnedObject) destroySpawnedObject->SetObjectToDestroy(&made->transform());

    engine::Ref<engine::Rigidbody> body;
    if (usePhysics) {
        body = made->GetComponent<engine::Rigidbody>();
        if (!body)
            engine::Log::Warning("Thrown object " + made->name() +
                                 " has no rigid body; it is only held, not thrown.");
        else
            body->SetIsKinematic(true);
    }

    // Hold at pointA, which may move (a hand).
    for (float t = 0; t < throwDelay;) {
        if (!copy) co_return;
        t += Time::deltaTime();
        // If pointA disappears the copy stays where it last was, but the delay keeps running.
        if (Transform* at = pointA.Get()) {
            if (engine::Rigidbody* rb = body.Get())
                rb->SetPosition(at->position());
            else
                copy->transform().SetPosition(at->position());
        }
        co_await NextFrame{};
    }
    if (!copy) co_return;

    if (usePhysics) {
        engine::Rigidbody* rb = body.Get();
        // Without a body the copy has only been held, and the warning was already given above.
        if (!rb) co_return;
        // The body must stop being kinematic before the impulse, because a kinematic body ignores
        // forces. The direction is this reaction's own forward, not that of pointA.
        rb->SetIsKinematic(false);
        rb->SetUseGravity(true);
        rb->AddForce(transform().forward() * force, engine::ForceMode::Impulse);
        co_return;
    }

    // The start of the flight is fixed at the release, while pointB is read every frame, so the
    // copy still arrives at a landing point that moves.
    const Vector3 from = pointA ? pointA->position() : copy->transform().position();
    for (float t = 0;;) {
        if (!copy) co_return;
        Transform* b = pointB.Get();
        if (!b) co_return;  // nowhere to land: the copy stays where it is until its time is up
        if (t < ETA) {
            t += Time::deltaTime();
            copy->transform().SetPosition(Vector3::Lerp(from, b->position(), Fraction(t, ETA)));
        } else {
            // The last flight step had t at or past ETA and so placed the copy on pointB. As a
            // child it then moves along with it until its time is up.
            copy->transform().SetParent(b, true);
            co_return;
        }
        co_await NextFrame{};
    }
}

// Works on a ref, as the copy may have been destroyed earlier by a disable or by another reaction.
engine::Routine DelegateThrowObject::KillObject(engine::Ref<engine::GameObject> _copy) {
    for (float t = 0; t < duration;) {
        t += Time::deltaTime();
        co_await NextFrame{};
    }
    if (engine::GameObject* go = _copy.Get()) engine::Object::Destroy(go);
}

void DelegateThrowObject::OnDisable() {
    AnimationEventDelegate::OnDisable();
    DestroyLiveCopies(m_Copies);
}

void DelegateThrowObject::OnDestroy() {
    AnimationEventDelegate::OnDestroy();
    // Covers copies still listed at this point; after an OnDisable the list is already empty and
    // nothing happens.
    DestroyLiveCopies(m_Copies);
}

// --- Registration ------------------------------------------------------------------------------

void RegisterMotionReactionTypes() {
    using engine::RegisterComponent;
    RegisterComponent<DelegateTranslate, AnimationEventDelegate>("DelegateTranslate");
    RegisterComponent<DelegateRotate, AnimationEventDelegate>("DelegateRotate");
    RegisterComponent<DelegateScale, AnimationEventDelegate>("DelegateScale");
    RegisterComponent<DelegateScaleFromTo, AnimationEventDelegate>("DelegateScaleFromTo");
    RegisterComponent<DelegateSineWaveAnimation, AnimationEventDelegate>("DelegateSineWaveAnimation");
    RegisterComponent<DelegateParabolicMovement, AnimationEventDelegate>("DelegateParabolicMovement");
    RegisterComponent<DelegateLookAt, AnimationEventDelegate>("DelegateLookAt");
    RegisterComponent<DelegateThrowObject, AnimationEventDelegate>("DelegateThrowObject");
    // Registers the character reactions too, so one call to this function covers both groups.
    RegisterCharacterReactionTypes();
}
