/*
 * Moves, turns, parents and toggles scene objects, drives particle emitters and sets the camera
 * track. Action lists call Execute when an entry is due, ResetMe on a reset and StartLevel when a
 * level starts; several kinds forward StartLevel to ResetMe, so one method also sets up the
 * starting state. Execute either acts at once or starts a routine that carries on over later
 * frames or undoes the change after a wait. Restoring state in ResetMe depends on
 * isResetComponent. RegisterActionTypes makes the kinds known to content by name.
 */
#include "game/actions/AnimActions.h"

#include "engine/content/Registry.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"

using engine::Quaternion;
using engine::Vector3;

// ---- n_MoveCharacter

void n_MoveCharacter::Execute() {
    // Looked up by name on every Execute, so the object need not exist when the level loads. If
    // nothing is found, the earlier target and pose are kept.
    engine::GameObject* found = engine::GameObject::Find(objectName);
    if (!found) return;
    movedObject = &found->transform();
    // The pose is recorded at each Execute, so ResetMe goes back to where the object stood before
    // the latest run.
    originalPosition = movedObject->position();
    originalRotation = movedObject->rotation();
    StartRoutine(Follow(movedObject, objectToFollow, followPosition, followRotation, timer),
                 "n_MoveCharacter.Follow");
}

void n_MoveCharacter::ResetMe() {
    if (!isResetComponent) return;
    if (engine::Transform* moved = movedObject.Get()) {
        moved->SetPosition(originalPosition);
        moved->SetRotation(originalRotation);
    }
}

// Takes its arguments by value because the coroutine runs on after Execute has returned.
engine::Routine n_MoveCharacter::Follow(engine::Ref<engine::Transform> moved,
                                        engine::Ref<engine::Transform> target, bool position, bool rotation,
                                        float time) {
    // With a time of 0.1 and frames of 0.04 the object is placed at t = 0, 0.04 and 0.08, then
    // stays where it was last put. A time of 0 places it not even once.
    for (float t = 0; t < time; t += engine::Time::deltaTime()) {
        engine::Transform* m = moved.Get();
        engine::Transform* to = target.Get();
        if (!m || !to) co_return;
        if (position) m->SetPosition(to->position());
        if (rotation) m->SetRotation(to->rotation());
        co_await engine::NextFrame{};
    }
}

// ---- n_ParentObject

void n_ParentObject::Awake() {
    // A body part replaces an authored parentObject. If the hero's parts are not there yet, the
    // parent ends up empty and Execute does nothing.
    if (bodyPartToUse != CharacterBodyParts::None) {
        CharacterPartsReference* parts = CharacterPartsReference::Instance();
        parentObject = parts ? parts->GetBodyPartTransform(bodyPartToUse) : nullptr;
    }
    if (!parentObject) return;
    if (!parentedObject) parentedObject = &transform();
    // Home is recorded once, here, so Detach and the teardown checks mean the parent at load,
    // however often Execute runs.
    originalParent = parentedObject->parent();
    m_HadParent = static_cast<bool>(originalParent);
}

void n_ParentObject::Execute() {
    engine::Transform* object = parentedObject.Get();
    engine::Transform* parent = parentObject.Get();
    if (!object || !parent) return;
    if (getParentPosition) object->SetPosition(parent->position());
    if (getParentRotation) object->SetRotation(parent->rotation());
    object->SetParent(parent, true);
    // With a timer of 0 the object stays attached; this kind has no ResetMe of its own to undo it.
    if (parentTimer > 0) StartRoutine(Detach(parentTimer), "n_ParentObject.Detach");
    // An action on the moved object leaves the level with it, so its OnDestroy cannot notice the
    // level ending; a routine watches instead. IsRunning keeps a repeated Execute from starting a
    // second one.
    if (object == &transform() && m_HadParent && !IsRunning(m_Watch))
        m_Watch = StartRoutine(WatchHome(), "n_ParentObject.WatchHome");
}

// Without a living original parent, including an object that never had one, the object stays where
// it is attached.
engine::Routine n_ParentObject::Detach(float time) {
    co_await engine::WaitSeconds{time};
    engine::Transform* object = parentedObject.Get();
    engine::Transform* back = originalParent.Get();
    if (object && back) object->SetParent(back, true);
}

namespace {
// True when `t` or one of its parents is to be destroyed at the end of this frame.
bool Dying(const engine::Transform* t) {
    // A request on an ancestor counts too, since children are destroyed with their parent.
    for (; t; t = t->parent())
        if (t->gameObject().IsDestroyRequested()) return true;
    return false;
}
}  // namespace

// The parenting is kept through resets, but a level being destroyed takes along what it lent
// out (a key on the hero's hand would otherwise outlive its level).
bool n_ParentObject::AwayFromDyingHome(engine::Transform* object) const {
    engine::World* world = engine::World::Current();
    // An object that had no parent has no level to follow, and in a world teardown everything goes
    // anyway.
    if (!m_HadParent || !object || !world || world->isTearingDown()) return false;
    engine::Transform* home = originalParent.Get();
    if (home && object->parent() == home) return false;  // never attached, or back home
    // Home still stands, so the object is merely lent out. An empty home gets past this line:
    // m_HadParent shows that it existed and is now destroyed.
    if (home && !Dying(home)) return false;
    return !Dying(object);  // it would outlive its level
}

// Handles an action that stayed in the level while its object was lent out. When the object is the
// action's own, it is already being destroyed.
void n_ParentObject::OnDestroy() {
    engine::Transform* object = parentedObject.Get();
    if (object != &transform() && AwayFromDyingHome(object)) engine::Object::Destroy(&object->gameObject());
}

// Polls once a frame, starting the frame after Execute, until the object is gone, is back home or
// has lost its home.
engine::Routine n_ParentObject::WatchHome() {
    for (;;) {
        co_await engine::NextFrame{};
        engine::Transform* object = parentedObject.Get();
        if (!object) co_return;
        engine::Transform* home = originalParent.Get();
        if (home && object->parent() == home) co_return;  // detached back
        if (AwayFromDyingHome(object)) {
            engine::Object::Destroy(&object->gameObject());
            co_return;
        }
    }
}

// ---- n_Rotate

Vector3 n_Rotate::AnglesAt(const Vector3& from, const Vector3& to, float fraction) {
    // Halfway from (0, 90, 0) to (90, 0, 0) gives about (63.6, 63.6, 0): the length stays 90 while
    // the direction turns. A plain lerp would give (45, 45, 0).
    return Vector3::Slerp(from, to, fraction);
}

void n_Rotate::Awake() {
    if (engine::Transform* p = pivot.Get()) originalRotation = p->rotation();
}

void n_Rotate::Execute() {
    // Set before the routine starts, because Turn ends at its first step if this is false.
    canRotate = true;
    StartRoutine(Turn(), "n_Rotate.Turn");
}

void n_Rotate::ResetMe() {
    // Cleared ahead of the isResetComponent test, so a reset stops a running Turn even when the
    // pose is not restored.
    canRotate = false;
    if (!isResetComponent) return;
    if (engine::Transform* p = pivot.Get()) p->SetRotation(originalRotation);
}

engine::Routine n_Rotate::Turn() {
    // Stops one step short of rotationTime, so the pivot ends close to endRotation.
    for (float t = 0; t < rotationTime; t += engine::Time::deltaTime()) {
        engine::Transform* p = pivot.Get();
        if (!canRotate || !p) co_return;
        // With a rotationTime of 1 and steps of 0.25 the fractions are 0, 0.25, 0.5 and 0.75. A
        // rotationTime of 0 never enters the loop, so there is no division by zero.
        const Vector3 e = AnglesAt(startRotation, endRotation, t / rotationTime);
        p->SetRotation(Quaternion::Euler(e.x, e.y, e.z));
        co_await engine::NextFrame{};
    }
}

// ---- n_ToggleObject

void n_ToggleObject::StartLevel() {
    // The lookup comes before ResetMe, which applies startActive to whatever toggledObject then
    // refers to. Its result replaces an authored reference.
    if (!objectIdentifier.empty()) {
        toggledObject = findWithTag ? engine::GameObject::FindWithTag(objectIdentifier)
                                    : engine::GameObject::Find(objectIdentifier);
    }
    ResetMe();
}

void n_ToggleObject::ResetMe() {
    if (!isResetComponent) return;
    if (engine::GameObject* o = toggledObject.Get()) o->SetActive(startActive);
}

void n_ToggleObject::Execute() {
    engine::GameObject* o = toggledObject.Get();
    if (o) o->SetActive(!o->activeSelf());
    if (toggleTime > 0) StartRoutine(FlipBack(toggleTime), "n_ToggleObject.FlipBack");
}

engine::Routine n_ToggleObject::FlipBack(float time) {
    co_await engine::WaitSeconds{time};
    // Flips the state found after the wait; no earlier state is remembered.
    if (engine::GameObject* o = toggledObject.Get()) o->SetActive(!o->activeSelf());
}

// ---- n_ToggleParticles

void n_ToggleParticles::Awake() {
    // An authored emitter wins over the one on this object. With neither, Execute and ResetMe do
    // nothing to particles.
    if (!particles) particles = GetComponent<engine::ParticleSystem>();
    if (!particles) return;
    Apply(startAwake);
}

void n_ToggleParticles::Apply(bool awake) {
    // Flip goes by this record and does not ask the emitter, so changes have to pass through Apply
    // to keep the two in step.
    currentlyAwake = awake;
    if (engine::ParticleSystem* p = particles.Get()) {
        if (awake)
            p->Play(true);
        else
            p->Stop(true);
    }
}

void n_ToggleParticles::Flip() { Apply(!currentlyAwake); }

void n_ToggleParticles::Execute() {
    engine::Log::Info("HUZZZAAAAA!");
    if (!particles) return;
    Flip();
    if (timer > 0) StartRoutine(FlipBack(timer), "n_ToggleParticles.FlipBack");
}

engine::Routine n_ToggleParticles::FlipBack(float time) {
    co_await engine::WaitSeconds{time};
    if (particles) Flip();
}

void n_ToggleParticles::ResetMe() {
    if (isResetComponent && particles) Apply(startAwake);
}

// ---- n_Translate

void n_Translate::Execute() {
    engine::Transform* from = start.Get();
    engine::Transform* to = end.Get();
    if (!pivot || !from || !to) return;
    // The marker positions are read once, here; markers that move later do not bend the path.
    StartRoutine(Move(from->position(), to->position(), translationTime), "n_Translate.Move");
}

void n_Translate::ResetMe() {
    if (!isResetComponent) return;
    engine::Transform* p = pivot.Get();
    engine::Transform* from = start.Get();
    // Goes to where the start marker is now, not to where the pivot stood before the move.
    if (p && from) p->SetPosition(from->position());
}

engine::Routine n_Translate::Move(Vector3 from, Vector3 to, float time) {
    // Stops one step short of the time, so the pivot ends close to the end marker.
    for (float t = 0; t < time; t += engine::Time::deltaTime()) {
        engine::Transform* p = pivot.Get();
        if (!p) co_return;
        p->SetPosition(Vector3::Lerp(from, to, t / time));
        co_await engine::NextFrame{};
    }
}

// ---- n_CameraTimelineSetter

void n_CameraTimelineSetter::Execute() {
    if (LevelCameraTrackManager* cams = camLevelManager.Get()) cams->SetTrack(timelineIndex);
}

void n_CameraTimelineSetter::ResetMe() {
    if (!isResetComponent) return;
    // Also runs at level start through StartLevel, so startIndex is the track a level opens with
    // when isResetComponent is set.
    if (LevelCameraTrackManager* cams = camLevelManager.Get()) cams->SetTrack(startIndex);
}

// ---- registration

void RegisterActionTypes() {
    using engine::RegisterComponent;
    using engine::RegisterOperation;
    // Kinds register with the base, so lists (and buttons) reach their overrides by name.
    auto& base = RegisterComponent<n_AnimAction>("n_AnimAction");
    // A pointer to a virtual member calls the object's own override, so these three entries serve
    // all seven kinds below.
    RegisterOperation(base, "Execute", &n_AnimAction::Execute);
    RegisterOperation(base, "ResetMe", &n_AnimAction::ResetMe);
    RegisterOperation(base, "StartLevel", &n_AnimAction::StartLevel);
    RegisterComponent<n_MoveCharacter, n_AnimAction>("n_MoveCharacter");
    RegisterComponent<n_ParentObject, n_AnimAction>("n_ParentObject");
    RegisterComponent<n_Rotate, n_AnimAction>("n_Rotate");
    RegisterComponent<n_ToggleObject, n_AnimAction>("n_ToggleObject");
    RegisterComponent<n_ToggleParticles, n_AnimAction>("n_ToggleParticles");
    RegisterComponent<n_Translate, n_AnimAction>("n_Translate");
    RegisterComponent<n_CameraTimelineSetter, n_AnimAction>("n_CameraTimelineSetter");
    RegisterComponent<n_AnimEventSubscriptor>("n_AnimEventSubscriptor");
}
