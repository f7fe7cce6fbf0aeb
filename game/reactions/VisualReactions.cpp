/*
 * Carries out the reactions that change how a scene looks, sounds or behaves, and undoes them
 * again. In the usual pattern Awake or StartLevel records or sets the starting state, Execute
 * applies the change, and a positive time starts a routine that reverts it. ResetMe puts the state
 * back, in general only while the reaction's stage is the current one, whereas StartLevel does not
 * ask for the stage. Scene targets are looked up again through Get() at each use, so a routine
 * whose target has gone ends without touching it.
 */
#include "game/reactions/VisualReactions.h"

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/audio/AudioManager.h"
#include "game/looks/QuilloLooks.h"
#include "game/reactions/CharacterPartsReference.h"

using Hub = EventSubscriptionManager;

namespace {

// The timed-restore wait: frame times are summed until `_time` seconds have passed, so the
// step after it comes in the frame where the sum reaches the time.
engine::Routine CountFrames(float _time) {
    // The delta is added before the wait. For 0.05 seconds at 0.02 per frame the sum runs 0.02,
    // 0.04, 0.06, which makes three waits. A time of 0 or less returns without waiting a frame.
    for (float t = 0; t < _time;) {
        t += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
}

}  // namespace

// ---------------------------------------------------------------- toggle

void DelegateToggleObject::StartLevel() {
    // The main character takes precedence over the tag, and both replace the reference set in
    // content, even with null when nothing is found.
    if (toggleTheMainCharacter) {
        const CharacterPartsReference* parts = CharacterPartsReference::Instance();
        engine::Transform* mesh = parts ? parts->mesh.Get() : nullptr;
        toggledObject = mesh ? &mesh->gameObject() : nullptr;
    } else if (findWithTag) {
        toggledObject = engine::GameObject::FindWithTag(objectTag);
    }
    if (engine::GameObject* go = toggledObject.Get()) go->SetActive(startActive);
}

void DelegateToggleObject::Execute() {
    engine::GameObject* go = toggledObject.Get();
    if (!go) return;
    // Relative to its own state, not to startActive.
    go->SetActive(!go->activeSelf());
    // With a toggledTime of 0 or less the new state stays until something else changes it.
    if (toggledTime > 0) StartRoutine(FlipBack(toggledTime), "FlipBack");
}

engine::Routine DelegateToggleObject::FlipBack(float _time) {
    co_await CountFrames(_time);
    // Inverts the state found at this moment, not one saved by Execute, so a switch made by other
    // code during the wait affects the outcome.
    if (engine::GameObject* go = toggledObject.Get()) go->SetActive(!go->activeSelf());
}

// Sets startActive outright instead of flipping, so repeated resets give the same result.
void DelegateToggleObject::ResetMe() {
    if (!isResetComponent || !IsCurrentStage()) return;
    if (engine::GameObject* go = toggledObject.Get()) go->SetActive(startActive);
}

// ---------------------------------------------------------------- light and sky colour

void DelegateLightColor::StartLevel() {
    engine::GameObject* go = engine::GameObject::FindWithTag(m_lightTag);
    m_Light = go ? go->GetComponent<engine::Light>() : nullptr;
    // The colour is recorded here, before this level's events change it, and both the timed
    // restore and ResetMe return to it. Without a light the warning is given once per level start,
    // and the other methods then do nothing.
    if (engine::Light* light = m_Light.Get())
        m_originalLColor = light->GetColor();
    else
        engine::Log::Warning("The light colour reaction on " + gameObject().name() +
                             " finds no light tagged " + m_lightTag);
}

void DelegateLightColor::Execute() {
    engine::Light* light = m_Light.Get();
    if (!light) return;
    light->SetColor(m_newLightColor);
    if (activeTime > 0) StartRoutine(RestoreAfter(activeTime), "RestoreLightColor");
}

engine::Routine DelegateLightColor::RestoreAfter(float _time) {
    co_await CountFrames(_time);
    if (engine::Light* light = m_Light.Get()) light->SetColor(m_originalLColor);
}

// Unlike the toggle, this reset does not ask isResetComponent; being on the current stage is
// enough.
void DelegateLightColor::ResetMe() {
    if (!IsCurrentStage()) return;
    if (engine::Light* light = m_Light.Get()) light->SetColor(m_originalLColor);
}

void DelegateSkyboxColor::StartLevel() {
    // The camera is fixed at level start. Execute and both restores act on this one, even if
    // another camera becomes the main one later.
    m_Camera = engine::Camera::main();
    if (engine::Camera* cam = m_Camera.Get()) m_originalColor = cam->backgroundColor();
}

void DelegateSkyboxColor::Execute() {
    engine::Camera* cam = m_Camera.Get();
    if (!cam) return;
    cam->SetBackgroundColor(m_newColor);
    // Without a positive activeTime the new background stays until ResetMe.
    if (activeTime > 0) StartRoutine(RestoreAfter(activeTime), "RestoreBackgroundColor");
}

engine::Routine DelegateSkyboxColor::RestoreAfter(float _time) {
    co_await CountFrames(_time);
    if (engine::Camera* cam = m_Camera.Get()) cam->SetBackgroundColor(m_originalColor);
}

void DelegateSkyboxColor::ResetMe() {
    if (!IsCurrentStage()) return;
    if (engine::Camera* cam = m_Camera.Get()) cam->SetBackgroundColor(m_originalColor);
}

// ---------------------------------------------------------------- the hero's looks

void DelegateChangeCharTextures::Execute() {
    QuilloMaterialManager* looks = QuilloMaterialManager::Instance();
    if (!looks) return;
    // Each texture is optional: an unset one leaves that part of the character as it is.
    if (bodyTexture) looks->SetQuilloBodyTexture(bodyTexture);
    if (faceTexture) looks->SetQuilloFaceTexture(faceTexture);
}

void DelegateChangeCharTextures::ResetMe() {
    if (!isResetComponent || !IsCurrentStage()) return;
    if (QuilloMaterialManager* looks = QuilloMaterialManager::Instance()) {
        looks->ResetQuilloBodyTexture();
        looks->ResetQuilloFaceTexture();
    }
}

// Clears the face colour as well, which ResetMe leaves alone.
void DelegateChangeCharTextures::StartLevel() {
    if (!isResetComponent) return;
    if (QuilloMaterialManager* looks = QuilloMaterialManager::Instance()) {
        looks->ResetQuilloBodyTexture();
        looks->ResetQuilloFaceTexture();
        looks->ResetQuilloFaceColor();
    }
}

void DelegateChangeQuilloFaceColor::Execute() {
    // The manager supplies the fade but the routine runs on this reaction, so its lifetime is tied
    // to the reaction and not to the manager.
    if (QuilloMaterialManager* looks = QuilloMaterialManager::Instance())
        StartRoutine(looks->LerpFaceColor(faceColor, faceEmissionColor, transitionTime, duration),
                     "LerpFaceColor");
}

void DelegateChangeQuilloFaceColor::ResetMe() {
    if (!isResetComponent || !IsCurrentStage()) return;
    if (QuilloMaterialManager* looks = QuilloMaterialManager::Instance()) looks->ResetQuilloFaceColor();
}

void DelegateChangeQuilloFaceColor::StartLevel() {
    if (!isResetComponent) return;
    if (QuilloMaterialManager* looks = QuilloMaterialManager::Instance()) looks->ResetQuilloFaceColor();
}

// ---------------------------------------------------------------- particles

void DelegatePlayParticles::Start() {
    // A system set in content wins; otherwise the one on this object is used, and with neither the
    // reaction does nothing.
    if (!particles) particles = GetComponent<engine::ParticleSystem>();
}

void DelegatePlayParticles::Execute() {
    engine::ParticleSystem* ps = particles.Get();
    if (!ps) return;
    ps->Play();
    // With a playTime of 0 or less the system is left playing until ResetMe or StartLevel stops
    // it.
    if (playTime > 0) StartRoutine(StopAfter(playTime), "StopParticles");
}

engine::Routine DelegatePlayParticles::StopAfter(float _time) {
    co_await CountFrames(_time);
    Stop();
}

// The default stop: emission ends, particles out already live out their time.
void DelegatePlayParticles::Stop() {
    if (engine::ParticleSystem* ps = particles.Get()) ps->Stop();
}

void DelegatePlayParticles::ResetMe() {
    if (IsCurrentStage()) Stop();
}

void DelegatePlayParticles::StartLevel() { Stop(); }

// The mirror image of the play reaction: Execute stops the system, and the timer, ResetMe and
// StartLevel start it again.
void DelegateStopParticles::Execute() {
    engine::ParticleSystem* ps = particle.Get();
    if (!ps) return;
    ps->Stop();
    if (timer > 0) StartRoutine(PlayAfter(timer), "ResumeParticles");
}

engine::Routine DelegateStopParticles::PlayAfter(float _time) {
    // On the engine's timer, not by summing frame times.
    co_await engine::WaitSeconds{_time};
    Play();
}

void DelegateStopParticles::Play() {
    if (engine::ParticleSystem* ps = particle.Get()) ps->Play();
}

void DelegateStopParticles::ResetMe() {
    if (isResetComponent && IsCurrentStage()) Play();
}

void DelegateStopParticles::StartLevel() {
    if (isResetComponent) Play();
}

// ---------------------------------------------------------------- physics

namespace {

// Returns the object's rigidbody, adding one if needed, in the held state: kinematic and without
// gravity, so it stays put until Execute releases it.
engine::Rigidbody* HeldBody(engine::GameObject& go) {
    engine::Rigidbody* rb = go.GetComponent<engine::Rigidbody>();
    if (!rb) rb = go.AddComponent<engine::Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
    return rb;
}

}  // namespace

void DelegateExplosion::Awake() {
    if (!source) source = &transform();
    // With no objects the arrays stay empty, and the loops in Execute and Restore have nothing to
    // visit.
    if (affectedObjects.empty()) return;
    const size_t n = affectedObjects.size();
    // The three arrays run parallel to affectedObjects: index i means the same object in each.
    // Empty slots keep their place with a null body, so the indices never shift.
    originalPositions.assign(n, engine::Vector3{0, 0, 0});
    originalRotations.assign(n, engine::Quaternion{});
    rigidbodies.assign(n, nullptr);
    for (size_t i = 0; i < n; ++i) {
        engine::GameObject* go = affectedObjects[i].Get();
        if (!go) continue;  // an empty slot stays empty
        originalRotations[i] = go->transform().rotation();
        originalPositions[i] = go->transform().position();
        rigidbodies[i] = HeldBody(*go);
    }
}

void DelegateExplosion::Execute() {
    const engine::Transform* centre = source.Get();
    // If the source object has gone, the blast is centred on the reaction's own object.
    const engine::Vector3 at = centre ? centre->position() : transform().position();
    for (const engine::Ref<engine::Rigidbody>& ref : rigidbodies) {
        engine::Rigidbody* rb = ref.Get();
        if (!rb) continue;
        // The body must be released before the force is added, because a kinematic body does not
        // respond to forces.
        rb->SetIsKinematic(false);
        rb->SetUseGravity(true);
        rb->AddExplosionForce(explosionForce, at, explosionRadius);
    }
}

void DelegateExplosion::Restore() {
    for (size_t i = 0; i < rigidbodies.size(); ++i) {
        engine::Rigidbody* rb = rigidbodies[i].Get();
        if (!rb) continue;
        // Held again before it is moved, so physics does not carry it away from the restored
        // place.
        rb->SetIsKinematic(true);
        rb->SetUseGravity(false);
        // Velocities are left as they are: a held body does not move.
        rb->transform().SetPosition(originalPositions[i]);
        rb->transform().SetRotation(originalRotations[i]);
    }
}

void DelegateApplyGravity::Awake() {
    // Without a body set in content, this object's own is used or created. A body that was set is
    // put into the same held state, whatever its settings were.
    if (!rb) {
        rb = HeldBody(gameObject());
    } else {
        rb->SetIsKinematic(true);
        rb->SetUseGravity(false);
    }
    // Recorded once the body is held; Restore returns it to this place.
    startPosition = rb->transform().position();
}

void DelegateApplyGravity::Execute() {
    if (engine::Rigidbody* body = rb.Get()) {
        body->SetIsKinematic(false);
        body->SetUseGravity(true);
    }
}

void DelegateApplyGravity::Restore() {
    engine::Rigidbody* body = rb.Get();
    if (!body) return;
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    body->SetPosition(startPosition);  // the rotation stays as it is
}

// ---------------------------------------------------------------- destroy, sound, camera

void DelegateDestroyObject::Execute() {
    // A delay of 0 or less destroys without waiting a frame, since the count then ends at once.
    if (objectToDestroy) StartRoutine(DestroyAfter(delay), "DestroyObject");
}

engine::Routine DelegateDestroyObject::DestroyAfter(float _time) {
    co_await CountFrames(_time);
    // Looked up again because the object may have gone during the delay. The reference is to a
    // transform, but its whole game object is destroyed.
    if (engine::Transform* t = objectToDestroy.Get()) engine::Object::Destroy(&t->gameObject());
}

void DelegatePlayOneShot::Start() {
    if (aSource) return;
    aSource = GetComponent<engine::AudioSource>();
    // Only a source found here lends its clip; a designer's source plays the designer's clip.
    if (aSource && !clip) clip = aSource->clip();
}

void DelegatePlayOneShot::Execute() {
    // A player who muted the sounds hears none, this source's included.
    if (const AudioManager* audio = AudioManager::InstanceIfAny(); audio && audio->MutedSFX()) return;
    // Needs both a source and a clip; with either one lacking the reaction stays silent.
    if (engine::AudioSource* source = aSource.Get(); source && clip) source->PlayOneShot(clip);
}

// Shared by the event, the reset and the level start, which differ only in the index they pass. A
// missing manager is reported at each call.
void DelegateCameraTimelineSetter::SetTrack(int32_t index) {
    if (LevelCameraTrackManager* tracks = camLevelManager.Get())
        tracks->SetTrack(index);
    else
        engine::Log::Warning("The camera track reaction on " + gameObject().name() +
                             " has no camLevelManager");
}

void DelegateCameraTimelineSetter::Execute() { SetTrack(timelineIndex); }

void DelegateCameraTimelineSetter::ResetMe() {
    if (isResetComponent && IsCurrentStage()) SetTrack(resetIndex);
}

void DelegateCameraTimelineSetter::StartLevel() {
    if (isResetComponent) SetTrack(startIndex);
}

// ---------------------------------------------------------------- dialogue

void DelegateDialogue::AdditionalOnEnable() {
    // Only a question with buttons listens for answers, and a right or wrong one closes it alike.
    // The flag must not change while the reaction is enabled, since AdditionalOnDisable reads it
    // again to decide whether to unsubscribe.
    if (!m_IsButtonChoiceDialog) return;
    Hub* hub = Hub::Instance();  // the base calls this only with a hub
    hub->OnCorrectButtonPressed += {this, &DelegateDialogue::HideDialog};
    hub->OnIncorrectButtonPressed += {this, &DelegateDialogue::HideDialog};
}

void DelegateDialogue::AdditionalOnDisable() {
    if (!m_IsButtonChoiceDialog) return;
    Hub* hub = Hub::Instance();
    hub->OnCorrectButtonPressed -= {this, &DelegateDialogue::HideDialog};
    hub->OnIncorrectButtonPressed -= {this, &DelegateDialogue::HideDialog};
}

// Returns whether a line was shown, so that Execute starts the closing timer only for a visible
// one. The warning comes once per reaction and names the box first when both references are
// missing.
bool DelegateDialogue::ShowLine() {
    DialogueBox* box = m_DialogBox.Get();
    if (!box || !m_TextDialogue) {
        if (!m_Warned)
            engine::Log::Warning("The dialogue reaction on " + gameObject().name() + " has no " +
                                 (box ? "m_TextDialogue" : "m_DialogBox"));
        m_Warned = true;
        return false;
    }
    // The language is read at each showing, so a change of language takes effect with the next
    // line.
    box->Show(m_TextDialogue->GetLanguageString(LanguageAux::Current()), m_TextDialogue->GetDiagBoxSize());
    return true;
}

void DelegateDialogue::Execute() {
    // The stage was checked at the event; the line belongs to that stage only.
    if (!IsCurrentStage()) return;
    // With a duration of 0 or less the line stays until HideDialog, ResetMe or a level start
    // closes it.
    if (ShowLine() && m_DialogDuration > 0) StartRoutine(WaitCloseDialog(), "WaitCloseDialog");
}

engine::Routine DelegateDialogue::WaitCloseDialog() {
    co_await CountFrames(m_DialogDuration);
    if (DialogueBox* box = m_DialogBox.Get()) box->Hide();
}

void DelegateDialogue::HideDialog() {
    if (DialogueBox* box = m_DialogBox.Get()) box->Hide();
}

void DelegateDialogue::ResetMe() {
    if (!IsCurrentStage()) return;
    // The question comes back through ShowLine and not Execute, so no new closing timer is started
    // for it. Any other line is removed at once.
    if (m_IsButtonChoiceDialog) {
        ShowLine();  // the question is asked again
    } else if (DialogueBox* box = m_DialogBox.Get()) {
        box->HideImmediate();
    }
}

void DelegateDialogue::StartLevel() {
    if (DialogueBox* box = m_DialogBox.Get()) box->HideImmediate();
}

// ---------------------------------------------------------------- restorer

void DelegateResetter::Awake() {
    // Records the state the objects have when this component awakes, which is what Restore returns
    // to. Changes made before that moment become part of it.
    if (engine::GameObject* go = activeStatusObject.Get()) startActiveStatus = go->activeSelf();
    if (engine::Transform* t = resettableTransform.Get()) {
        startPosition = t->position();
        startRotation = t->rotation();
        startScale = t->localScale();
    }
}

void DelegateResetter::ResetMe() {
    if (IsCurrentStage()) Restore();
}

void DelegateResetter::Restore() {
    // The active state goes back first, so an animator on that object gets its trigger with the
    // object already in its starting state.
    if (engine::GameObject* go = activeStatusObject.Get()) go->SetActive(startActiveStatus);
    if (engine::Transform* t = resettableTransform.Get()) {
        // Position and rotation are restored in world space and scale in local space, matching
        // what Awake recorded.
        t->SetPosition(startPosition);
        t->SetRotation(startRotation);
        t->SetLocalScale(startScale);
    }
    if (AnimatorInterface* a = resettableAnimator.Get()) a->TriggerAnim(animResetTrigger);
}
