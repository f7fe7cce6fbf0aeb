/*
 * Makes the character copy another object's placement, lends objects to a new parent, and spawns
 * copies that last a set time. Execute checks its references and then starts a routine that does a
 * little work per frame. The referenced objects can be destroyed between frames, so the routines
 * fetch them from their refs again after a wait instead of keeping raw pointers. The movers depend
 * on Awake having found the character and on Snapshot running before the follow starts, since
 * their restores write that snapshot back. The parenting reaction remembers the object's first
 * parent, its home, and uses it both to give the object back and to notice that the home is gone.
 */
#include "game/reactions/CharacterReactions.h"

#include "engine/content/Instantiate.h"
#include "engine/content/Registry.h"
#include "engine/runtime/Log.h"
#include "game/reactions/MotionReactions.h"

using engine::NextFrame;
using engine::Time;
using engine::Transform;

// --- Character movers --------------------------------------------------------------------------

void CharacterMoverBase::Awake() {
    engine::GameObject* character = findWithTag ? engine::GameObject::FindWithTag(characterObjectName)
                                                : engine::GameObject::Find(characterObjectName);
    if (!character) {
        engine::Log::Warning("Character mover in " + gameObject().name() + " finds no character " +
                             (findWithTag ? "tagged \"" : "named \"") + characterObjectName + "\".");
        return;
    }
    // The placement at Awake is the first snapshot, so a StartLevel or Unset that comes before any
    // Execute still has a valid placement to restore.
    playerTransform = &character->transform();
    charOriginalPosition = playerTransform->position();
    charOriginalRotation = playerTransform->rotation();
}

bool CharacterMoverBase::Snapshot() {
    Transform* player = playerTransform.Get();
    if (!player) return false;
    charOriginalPosition = player->position();
    charOriginalRotation = player->rotation();
    hasBeenUsed = true;
    return true;
}

void CharacterMoverBase::RestoreSnapshot() {
    if (Transform* player = playerTransform.Get()) {
        player->SetPosition(charOriginalPosition);
        player->SetRotation(charOriginalRotation);
    }
}

// Both refs are read on each call. The false result is what ends the follow routines once the
// character or the followed object is gone.
bool CharacterMoverBase::CopyFollowed() {
    Transform* player = playerTransform.Get();
    Transform* followed = objectToFollow.Get();
    if (!player || !followed) return false;
    player->SetPosition(followed->position());
    player->SetRotation(followed->rotation());
    player->SetLocalScale(followed->localScale());
    return true;
}

void CharacterMoverBase::ResetMe() {
    // A reset acts only after an Execute that took a snapshot. Clearing hasBeenUsed afterwards
    // means a second reset in a row leaves the character alone.
    if (!isResetComponent || !hasBeenUsed || !reaction_detail::OnItsStage(*this)) return;
    RestoreSnapshot();
    hasBeenUsed = false;
}

// Unlike ResetMe, this tests neither the stage nor hasBeenUsed, so the character is put back even
// if the mover never ran.
void CharacterMoverBase::StartLevel() {
    if (!isResetComponent) return;
    hasBeenUsed = false;
    RestoreSnapshot();
}

void DelegateMoveCharacter::Execute() {
    if (!Snapshot()) return;
    StartRoutine(CharacterFollowObject(timer), "CharacterFollowObject");
}

engine::Routine DelegateMoveCharacter::CharacterFollowObject(float _timer) {
    // The copy comes before the time is added, so a timer of 0 copies nothing. With a timer of 1
    // and frames of 0.25 s, t is 0, 0.25, 0.5 and 0.75 at the four copies, and the loop ends at 1.
    for (float t = 0; t < _timer;) {
        if (!CopyFollowed()) co_return;
        t += Time::deltaTime();
        co_await NextFrame{};
    }
}

void DelegateSetMoveCharacter::Execute() {
    if (!Snapshot()) return;
    // Must be cleared before the routine starts: an earlier Unset left it true, and the loop would
    // end at its first test.
    hasBeenUnset = false;
    StartRoutine(CharacterFollowObject(), "CharacterFollowObject");
}

// The flag is tested before the copy, so once Unset has restored the snapshot no further step
// overwrites it.
engine::Routine DelegateSetMoveCharacter::CharacterFollowObject() {
    while (!hasBeenUnset && CopyFollowed()) co_await NextFrame{};
}

void DelegateSetMoveCharacter::Unset() {
    hasBeenUnset = true;
    RestoreSnapshot();
}

void DelegateUnsetMoveCharacter::Execute() {
    if (DelegateSetMoveCharacter* setter = m_Setter.Get())
        setter->Unset();
    else
        engine::Log::Warning("Unset reaction in " + gameObject().name() +
                             " has no character mover to release.");
}

// --- Parenting ---------------------------------------------------------------------------------

bool DelegateParentObject::ResolveParent() {
    // A named body part replaces whatever triggeredParent held, and it is looked up again on each
    // call. Without a character the result is null, which leads to the warning below.
    if (bodyPartToUse != CharacterBodyParts::None) {
        CharacterPartsReference* parts = CharacterPartsReference::Instance();
        triggeredParent = parts ? parts->GetBodyPartTransform(bodyPartToUse) : nullptr;
    }
    if (triggeredParent) return true;
    engine::Log::Warning("The parenting script in " + gameObject().name() +
                         " has not assigned parent! Skipping its setup.");
    return false;
}

void DelegateParentObject::Awake() {
    if (!ResolveParent()) return;
    // With no object set, the reaction moves its own parent. If ResolveParent fails above, no home
    // is recorded here, and StartLevel may record it later.
    if (!objectToParent) objectToParent = transform().parent();
    if (objectToParent) RememberOriginalParent(objectToParent->parent());
}

void DelegateParentObject::RememberOriginalParent(Transform* _parent) {
    originalParent = _parent;
    m_HadOriginalParent = _parent != nullptr;
}

void DelegateParentObject::Execute() {
    if (!ResolveParent()) return;
    Transform* moved = objectToParent.Get();
    Transform* parent = triggeredParent.Get();
    if (!moved) return;
    if (getParentPosition) moved->SetPosition(parent->position());
    if (getParentRotation) moved->SetRotation(parent->rotation());
    moved->SetParent(parent, true);
    // A timer of 0 or less keeps the object attached until a reset or a level start gives it back.
    if (parentTimer > 0) StartRoutine(TimedDetachFromParent(parentTimer), "TimedDetachFromParent");
    // An object that never had a home needs no watch. The IsRunning test keeps repeated Executes
    // from piling up watchers.
    if (m_HadOriginalParent && !IsRunning(m_Watch)) m_Watch = StartRoutine(WatchHome(), "WatchHome");
}

namespace {
// True when `t` or one of its parents is to be destroyed at the end of this frame.
bool Dying(const Transform* t) {
    for (; t; t = t->parent())
        if (t->gameObject().IsDestroyRequested()) return true;
    return false;
}
}  // namespace

bool DelegateParentObject::AwayFromDyingHome(Transform* _object) const {
    engine::World* world = engine::World::Current();
    // During world teardown the answer is false, so no extra destroys are requested then.
    if (!m_HadOriginalParent || !_object || !world || world->isTearingDown()) return false;
    Transform* home = originalParent.Get();
    if (home && _object->parent() == home) return false;  // back home
    // A home that is already destroyed reads as null and passes both tests. For example, an object
    // held in the hand after its level has gone reaches the last line and gives true, unless it is
    // itself about to be destroyed.
    if (home && !Dying(home)) return false;
    return !Dying(_object);  // it would outlive its level
}

engine::Routine DelegateParentObject::WatchHome() {
    for (;;) {
        co_await NextFrame{};
        Transform* moved = objectToParent.Get();
        if (!moved) co_return;
        Transform* home = originalParent.Get();
        // Being home again ends the watch; the next Execute starts a new one.
        if (home && moved->parent() == home) co_return;
        if (AwayFromDyingHome(moved)) {
            engine::Object::Destroy(&moved->gameObject());
            co_return;
        }
    }
}

void DelegateParentObject::OnDestroy() {
    AnimationEventDelegate::OnDestroy();
    Transform* moved = objectToParent.Get();
    // The same check as in WatchHome, made here because the reaction may be destroyed along with
    // the level before the watch takes another step.
    if (moved && AwayFromDyingHome(moved)) engine::Object::Destroy(&moved->gameObject());
}

engine::Routine DelegateParentObject::TimedDetachFromParent(float _timer) {
    for (float t = 0; t < _timer;) {
        t += Time::deltaTime();
        co_await NextFrame{};
    }
    ReturnToOriginalParent();  // left where the new parent had taken it
}

// The restore acts on the object the attach moved, so an object parented elsewhere by default
// (the reaction's own parent) is the one given back.
void DelegateParentObject::ReturnToOriginalParent() {
    Transform* moved = objectToParent.Get();
    if (!moved) return;
    // Three outcomes: a living home takes the object back, a destroyed home means the object is
    // destroyed if it still hangs on some parent, and an object that never had a home stays where
    // it is.
    if (Transform* parent = originalParent.Get()) {
        moved->SetParent(parent, true);
    } else if (m_HadOriginalParent && moved->parent()) {
        engine::Object::Destroy(&moved->gameObject());
    }
}

void DelegateParentObject::ResetMe() { ReturnToOriginalParent(); }

void DelegateParentObject::StartLevel() {
    if (!isResetComponent) return;
    // With a home on record the object is given back. Otherwise its present parent becomes the
    // home, which covers an Awake that stopped early.
    if (originalParent || m_HadOriginalParent)
        ReturnToOriginalParent();
    else if (objectToParent)
        RememberOriginalParent(objectToParent->parent());
}

// --- Spawning ----------------------------------------------------------------------------------

void DelegateSpawnObject::Start() {
    if (bodyPartToUse == CharacterBodyParts::None) return;
    CharacterPartsReference* parts = CharacterPartsReference::Instance();
    // The lookup replaces originObject even when it finds nothing; Execute then warns and spawns
    // nothing.
    originObject = parts ? parts->GetBodyPartTransform(bodyPartToUse) : nullptr;
}

void DelegateSpawnObject::Execute() { StartRoutine(SpawnObject(), "SpawnObject"); }

engine::Routine DelegateSpawnObject::SpawnObject() {
    Transform* origin = originObject.Get();
    if (!origin) {
        engine::Log::Warning("Object spawner " + gameObject().name() +
                             " has no parent object to spawn! Skipping instancing.");
        co_return;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(duration > 0)) {
        engine::Log::Warning("Object in object spawner " + gameObject().name() +
                             " has no duration! Skipping instancing.");
        co_return;
    }
    Transform* tmpl = objectToSpawn.Get();
    if (!tmpl) {
        engine::Log::Warning("Object spawner " + gameObject().name() + " has no object to spawn.");
        co_return;
    }
    engine::GameObject* made =
        engine::Instantiate(tmpl->gameObject(), origin->position(), engine::Quaternion::identity);
    if (!made) co_return;
    // The raw pointer is good only until the first wait. The ref reads empty if the copy is
    // destroyed before its time is up.
    const engine::Ref<engine::GameObject> copy = made;
    RememberCopy(m_Copies, made);
    // The copy is made with identity rotation, which it keeps when useParentRotation is off.
    if (useParentRotation) made->transform().SetRotation(origin->rotation());
    if (parentToSourceObject) made->transform().SetParent(origin, true);
    if (destroySpawnedObject) destroySpawnedObject->SetObjectToDestroy(&made->transform());

    for (float t = 0; t < duration;) {
        t += Time::deltaTime();
        co_await NextFrame{};
    }
    if (engine::GameObject* go = copy.Get()) engine::Object::Destroy(go);
}

void DelegateSpawnObject::OnDisable() {
    AnimationEventDelegate::OnDisable();
    // Ends the copies with the reaction, without relying on the routine to reach its own destroy.
    DestroyLiveCopies(m_Copies);
}

void DelegateSpawnObject::OnDestroy() {
    AnimationEventDelegate::OnDestroy();
    DestroyLiveCopies(m_Copies);
}

void RegisterCharacterReactionTypes() {
    using engine::RegisterComponent;
    RegisterComponent<DelegateMoveCharacter, AnimationEventDelegate>("DelegateMoveCharacter");
    auto& setter =
        RegisterComponent<DelegateSetMoveCharacter, AnimationEventDelegate>("DelegateSetMoveCharacter");
    engine::RegisterOperation(setter, "Unset", &DelegateSetMoveCharacter::Unset);
    RegisterComponent<DelegateUnsetMoveCharacter, AnimationEventDelegate>("DelegateUnsetMoveCharacter");
    RegisterComponent<DelegateParentObject, AnimationEventDelegate>("DelegateParentObject");
    RegisterComponent<DelegateSpawnObject, AnimationEventDelegate>("DelegateSpawnObject");
}
