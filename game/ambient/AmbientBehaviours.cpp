/*
 * Drives small scene effects: objects that follow, turn, bob or expire, a camera target, a
 * frame-rate label, a line through nodes. One-off work happens in Awake or Start, such as finding
 * the camera or the hero's parts, or recording the pose an animation starts from; Update then
 * recomputes the result frame by frame. The effects share no state here and meet the rest of the
 * game through object tags, the body-part registry and the level's clip data. A target that comes
 * back null in Update ends that frame's work.
 */
#include "game/ambient/AmbientBehaviours.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/anim/StageClipSetter.h"
#include "game/core/LevelData.h"

namespace {
constexpr float kTwoPi = 6.2831855f;

// A scene piece a helper needs is not there: said once, when the helper looks for it.
void Missing(const engine::Behaviour& helper, const char* type, const std::string& what) {
    engine::Log::Warning(std::string(type) + " on '" + helper.gameObject().name() + "': " + what);
}
}  // namespace

void FollowObject::Start() {
    if (!followingObject || !followedObject) Object::Destroy(this);  // nothing to follow: the object stays
}

// Copies world position and rotation, each behind its own flag. If the followed object is
// destroyed during play, the follower holds its last pose.
void FollowObject::Update() {
    engine::Transform* following = followingObject.Get();
    const engine::Transform* followed = followedObject.Get();
    if (!following || !followed) return;
    if (followPosition) following->SetPosition(followed->position());
    if (followRotation) following->SetRotation(followed->rotation());
}

void FreezeRotation::Awake() {
    fixedRotation = useOriginalRotation ? transform().rotation()
                                        : engine::Quaternion::Euler(assignedRotation.x, assignedRotation.y,
                                                                    assignedRotation.z);
}

// Rewriting the world rotation each frame cancels whatever turn a moving parent has passed on
// since the last one.
void FreezeRotation::Update() { transform().SetRotation(fixedRotation); }

// The camera is looked up once, by tag, so a camera that takes over the tag later is not picked
// up.
void LookAtCamera::Awake() {
    if (engine::GameObject* cam = engine::GameObject::FindWithTag("MainCamera"))
        camTransform = &cam->transform();
    else
        Missing(*this, "LookAtCamera", "no object tagged \"MainCamera\"; it keeps its turn");
}

void LookAtCamera::Update() {
    engine::Transform* l = looker.Get();
    const engine::Transform* cam = camTransform.Get();
    if (!l || !cam) return;  // no camera in the scene: it keeps its turn
    const engine::Vector3 forward = cam->position() - l->position();
    // The threshold is a squared length, so it stands for a distance of 1e-6. A looker sitting on
    // the camera has no direction to face and keeps its last turn.
    if (forward.sqrMagnitude() > 1e-12f)
        l->SetRotation(engine::Quaternion::LookRotation(forward, engine::Vector3::up));
}

void LineRendererPositions::Start() {
    if (!lineRenderer) Missing(*this, "LineRendererPositions", "no lineRenderer set; nothing is drawn");
    // Room for all nodes at once lets Update refill the same buffer without allocating.
    positions.reserve(nodes.size());
}

void LineRendererPositions::Update() {
    engine::LineRenderer* line = lineRenderer.Get();
    if (!line) return;
    // The line runs through the nodes that are still there: a destroyed one leaves no stale point.
    positions.clear();
    // With nodes A, B and C and B destroyed, two points remain and the line runs straight from A
    // to C.
    for (const auto& node : nodes)
        if (const engine::Transform* n = node.Get()) positions.push_back(n->position());
    if (line->positionCount() != static_cast<int>(positions.size()))
        line->SetPositionCount(static_cast<int>(positions.size()));
    line->SetPositions(positions);
}

void MainCharacterVisibility::Awake() {
    if (engine::GameObject* pivot = engine::GameObject::Find("Pivot_Character")) {
        pivot->transform().SetRotation(engine::Quaternion::identity);
        pivot->transform().SetLocalScale({1, 1, 1});
    }
    const CharacterPartsReference* parts = CharacterPartsReference::Instance();
    if (engine::Transform* root = parts ? parts->mainTransform.Get() : nullptr)
        root->SetLocalScale(engine::Vector3{1, 1, 1} * characterScale);
    else
        Missing(
            *this, "MainCharacterVisibility",
            parts
                ? "the body-part registry has no mainTransform; the hero keeps its size"
                : "no body-part registry (CharacterPartsReference); the hero keeps its size and visibility");
}

// Without a registry this stays quiet, because Awake has already warned that size and visibility
// are kept.
void MainCharacterVisibility::Start() {
    const CharacterPartsReference* parts = CharacterPartsReference::Instance();
    if (engine::Transform* mesh = parts ? parts->mesh.Get() : nullptr)
        mesh->gameObject().SetActive(isVisible);
    else if (parts)
        Missing(*this, "MainCharacterVisibility",
                "the body-part registry has no mesh; the hero stays as it is");
}

void MoveUpDownOverLifetime::Start() {
    if (!m_Transform) m_Transform = &transform();
    // The rest position is local, so the bobbing rides along with a moving parent.
    m_Original = m_Transform->localPosition();
    m_Adjustment = {0, 0, 0};
    // A loop of no length has no phase to walk: the object stays where it was placed.
    m_Mult = m_LoopTime > 0 ? 1 / m_LoopTime : 0;
    // Written as a negated comparison so that a loop time that is not a number is caught along
    // with 0 and negative ones.
    if (!(m_LoopTime > 0))
        engine::Log::Warning("MoveUpDownOverLifetime on '" + gameObject().name() + "': a loop time of " +
                             std::to_string(m_LoopTime) + " s does not move; give it more than 0");
}

void MoveUpDownOverLifetime::Update() {
    engine::Transform* t = m_Transform.Get();
    // A multiplier of 0 is Start's mark for an unusable loop time.
    if (!t || m_Mult == 0) return;
    // m_ETA is the phase within one loop, from 0 up to but not including 1. With a loop time of 2
    // s, a 0.5 s frame adds 0.25, so 0.9 becomes 1.15 and wraps to 0.15; keeping the remainder
    // avoids drift from loop to loop.
    m_ETA = std::fmod(m_ETA + engine::Time::deltaTime() * m_Mult, 1.f);
    m_Adjustment.y = m_Curve.Evaluate(m_ETA) * m_MovementMagnitude;
    // Adding to the recorded position, not the current one, keeps offsets from piling up: a curve
    // value of 0.5 with magnitude 2 is 1 unit above rest, whatever the last frame wrote.
    t->SetLocalPosition(m_Original + m_Adjustment);
}

void RotateOverLifetime::Update() {
    engine::Transform* r = m_Rotator.Get();
    if (!r) return;
    // About its own up axis.
    r->SetLocalRotation(r->localRotation() * engine::Quaternion::AngleAxis(
                                                 m_Speed * engine::Time::deltaTime(), engine::Vector3::up));
}

// Records the spawn rotation and turns the three axis flags into a 0-or-1 mask, so one angle can
// be applied to the chosen axes together.
void RotateOnSpawn::Start() {
    originalRotation = transform().rotation();
    rot = {xAxis ? 1.f : 0.f, yAxis ? 1.f : 0.f, zAxis ? 1.f : 0.f};
}

void RotateOnSpawn::Update() {
    t += engine::Time::deltaTime();
    // No duration: the end angle from the first frame on.
    const float k = duration > 0 ? engine::Mathf::Clamp01(t / duration) : 1.f;
    // From 0 to 720 over 2 s, the angle after 0.5 s is 180 and after 1.5 s it is 540, reduced to
    // 180. Once the duration has passed, k stays at 1 and the end angle is rewritten each frame.
    const float angle = std::fmod(startRotation + (endRotation - startRotation) * k, 360.f);
    const engine::Vector3 e = originalRotation.eulerAngles() + rot * angle;
    transform().SetEulerAngles(e);
}

void SineWaveAnimation::Awake() {
    if (!movedObject) movedObject = &transform();
    originalPosition = movedObject->localPosition();
}

void SineWaveAnimation::Update() {
    engine::Transform* m = movedObject.Get();
    // The clock stands still while canMove is off, so the motion resumes from the same phase
    // instead of jumping ahead.
    if (!m || !canMove || !(moveInX || moveInY || moveInZ)) return;
    innerTime += engine::Time::deltaTime();
    if (innerTime > kTwoPi) innerTime = std::fmod(innerTime, kTwoPi);
    // Each axis has its own frequency and amplitude on the one clock. With frequencyY 2 and
    // amplitudeY 0.5, an innerTime of about 0.785 gives sin(1.57), so the object is 0.5 above its
    // original position.
    const engine::Vector3 offset{moveInX ? std::sin(innerTime * frequencyX) * amplitudeX : 0.f,
                                 moveInY ? std::sin(innerTime * frequencyY) * amplitudeY : 0.f,
                                 moveInZ ? std::sin(innerTime * frequencyZ) * amplitudeZ : 0.f};
    m->SetLocalPosition(originalPosition + offset);
}

void SelfDestroyOnTime::Update() {
    t += engine::Time::deltaTime();
    // Takes the whole object with it, unlike FollowObject, which removes just its own component.
    if (t >= timer) Object::Destroy(&gameObject());
}

// Shows the rate of the latest frame alone; despite the field's name nothing is averaged. A frame
// of 0.02 s reads as 50.
void ShowFPSAux::Update() {
    const double dt = engine::Time::unscaledDeltaTime();
    // A frame of no time has no rate (and 1/0 would not fit an int). The small nudge keeps a
    // frame time of 1/60 s, stored as a float a hair above it, from reading as 59.
    const double rate = dt > 0 ? 1.0 / dt + 1e-4 : 0.0;
    // The cap comes before the cast, since converting a double too large for an int is undefined.
    avgFrameRate = rate < 1e6 ? static_cast<int>(rate) : 1000000;
    if (engine::Text* text = display_Text.Get()) text->SetText(std::to_string(avgFrameRate) + " FPS");
}

void PlayParticles::ReproduceParticles() {
    for (const auto& p : particles)
        if (engine::ParticleSystem* system = p.Get()) system->Play(true);
}

// Runs once with no retry, so the registry has to exist by the time this Awake is called.
void AssignPlayerToCameraLookAt::Awake() {
    engine::VirtualCamera* cam = vcam.Get();
    if (!cam || bodyPart == CharacterBodyParts::None || cam->lookAt())
        return;  // a target set in the scene stays
    const CharacterPartsReference* parts = CharacterPartsReference::Instance();
    if (!parts) {
        Missing(*this, "AssignPlayerToCameraLookAt",
                "no body-part registry (CharacterPartsReference); the camera looks nowhere new");
        return;
    }
    bpart = parts->GetBodyPartTransform(bodyPart);
    if (!bpart) Missing(*this, "AssignPlayerToCameraLookAt", "the body-part registry has no such part");
    // The part may be null here, but only a camera that had no target gets this far, so no
    // existing target is lost.
    cam->SetLookAt(bpart.Get());
}

void AnimationLoader::Awake() {
    engine::GameObject* player = engine::GameObject::FindWithTag("Player");
    n_StageClipSetter* clips = player ? player->GetComponent<n_StageClipSetter>() : nullptr;
    if (!clips) {
        engine::Log::Warning("AnimationLoader on '" + gameObject().name() +
                             "': no n_StageClipSetter on an object tagged \"Player\"");
        return;
    }
    // The level data is read from this same object. The clip setter lives on the player, keeps
    // what it is given as its stage clips and applies stage 0.
    const CompleteLevelData* level = GetComponent<CompleteLevelData>();
    clips->InitializeAnimations(level ? level->m_LevelAnimationData : nullptr);
}

// Both colours are rewritten each frame from m_Slider, so whatever changes that value needs no
// further call. At 0.25 each colour is a quarter of the way from its first to its second.
void sliderMaterial::Update() {
    const engine::Material* m = m_Material.Get();
    if (!m) return;
    m->SetColor("_BaseColor", engine::Color::Lerp(m_albedoFrom, m_albedoTo, m_Slider));  // clamped
    m->SetColor("_EmissionColor", engine::Color::Lerp(m_emissionFrom, m_emissionTo, m_Slider));
}
