/*
 * Declares components that share one pattern: Fields passes each setting to a visitor under a
 * string name, and the lifecycle overrides then work from those settings. The visitor gets the
 * member itself, so one template can serve for reading and for writing. Members that Fields leaves
 * out are working state, filled in at run time by Awake, Start or Update. The string names belong
 * to the stored data, so renaming a member is harmless only if its string stays the same.
 */
#pragma once
// Small components designers put on level and UI objects: idle motions, orientation aids, a
// line through moving points, timed removal, a frame-rate label, a material colour slider, and
// the helpers that fit the hero and its camera to a level's content when it is created.
#include <string>
#include <vector>

#include "engine/anim/VirtualCamera.h"
#include "engine/content/AssetRef.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/Text.h"
#include "game/reactions/CharacterPartsReference.h"

// Copies one transform's world position, rotation or both onto another; the component need not sit
// on either of them.
class FollowObject : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;
    template <class V>
    void Fields(V& v) {
        v("followingObject", followingObject);
        v("followedObject", followedObject);
        v("followPosition", followPosition);
        v("followRotation", followRotation);
    }

private:
    engine::Ref<engine::Transform> followingObject, followedObject;
    bool followPosition = false, followRotation = false;
};

// Holds a world rotation against whatever else turns the object, a moving parent included, by
// writing it again every frame.
class FreezeRotation : public engine::Behaviour {
public:
    void Awake() override;
    void Update() override;
    template <class V>
    void Fields(V& v) {
        v("useOriginalRotation", useOriginalRotation);
        // Euler angles, used only when useOriginalRotation is off.
        v("assignedRotation", assignedRotation);
    }

private:
    bool useOriginalRotation = true;
    engine::Vector3 assignedRotation{0, 0, 0};
    engine::Quaternion fixedRotation = engine::Quaternion::identity;
};

class LookAtCamera : public engine::Behaviour {
public:
    void Awake() override;
    void Update() override;
    template <class V>
    void Fields(V& v) {
        v("looker", looker);
    }

private:
    // camTransform is not a setting: Awake finds it by tag, which is why Fields passes only
    // looker.
    engine::Ref<engine::Transform> looker, camTransform;
};

class LineRendererPositions : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;
    template <class V>
    void Fields(V& v) {
        v("lineRenderer", lineRenderer);
        v("nodes", nodes);
    }

private:
    engine::Ref<engine::LineRenderer> lineRenderer;
    std::vector<engine::Ref<engine::Transform>> nodes;
    // One point per node, kept between frames so that a missing node still has a place on the
    // line.
    std::vector<engine::Vector3> positions;
};

// Acts on the shared hero, not on its own object, in two steps: Awake sets the scale, Start shows
// or hides the mesh.
class MainCharacterVisibility : public engine::Behaviour {
public:
    void Awake() override;
    void Start() override;
    template <class V>
    void Fields(V& v) {
        v("isVisible", isVisible);
        v("characterScale", characterScale);
    }

private:
    bool isVisible = true;
    float characterScale = 1;
};

class MoveUpDownOverLifetime : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;
    template <class V>
    void Fields(V& v) {
        v("m_MovementMagnitude", m_MovementMagnitude);
        v("m_LoopTime", m_LoopTime);
        v("m_Curve", m_Curve);
        // May be left empty: Start then uses the component's own transform.
        v("m_Transform", m_Transform);
    }

private:
    float m_MovementMagnitude = 1;
    float m_LoopTime = 1;
    // Read over a phase from 0 to 1, whatever the loop time. Its value times m_MovementMagnitude
    // is the local height offset: 0.5 with a magnitude of 2 lifts the object by 2 times 0.5, that
    // is 1 unit.
    engine::AnimationCurve m_Curve;
    engine::Ref<engine::Transform> m_Transform;
    engine::Vector3 m_Original{0, 0, 0}, m_Adjustment{0, 0, 0};
    // m_ETA is the phase within the loop, not a time left, and m_Mult is loops per second. An
    // m_Mult of 0 marks a loop that does not run.
    float m_ETA = 0, m_Mult = 0;
};

class RotateOverLifetime : public engine::Behaviour {
public:
    void Update() override;
    template <class V>
    void Fields(V& v) {
        v("m_Rotator", m_Rotator);
        v("m_Speed", m_Speed);
    }

private:
    engine::Ref<engine::Transform> m_Rotator;
    // Turn per second of game time; a negative value turns the other way.
    float m_Speed = 0;
};

// Makes one timed turn from startRotation to endRotation, in degrees, added to the Euler angles
// the object had in Start, and then holds the end angle.
class RotateOnSpawn : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;
    template <class V>
    void Fields(V& v) {
        v("xAxis", xAxis);
        v("yAxis", yAxis);
        v("zAxis", zAxis);
        v("startRotation", startRotation);
        v("endRotation", endRotation);
        v("duration", duration);
    }

private:
    bool xAxis = false, yAxis = false, zAxis = false;
    // A duration of 0, the default, means the end angle applies from the first Update.
    float startRotation = 0, endRotation = 0, duration = 0;
    engine::Quaternion originalRotation = engine::Quaternion::identity;
    engine::Vector3 rot{0, 0, 0};
    float t = 0;
};

class SineWaveAnimation : public engine::Behaviour {
public:
    void Awake() override;
    void Update() override;
    void StartMovement() { canMove = true; }
    // The object stays at its current offset, and since the clock stops too, StartMovement resumes
    // from the same point of the wave.
    void StopMovement() { canMove = false; }
    template <class V>
    void Fields(V& v) {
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
        // Also a setting, so an object can be placed at rest and wait for StartMovement.
        v("canMove", canMove);
    }

private:
    engine::Ref<engine::Transform> movedObject;
    bool moveInX = false, moveInY = false, moveInZ = false;
    // Radians per second, as they multiply the time inside the sine: a value of 2 completes a wave
    // in about 3.14 s.
    float frequencyX = 0, frequencyY = 0, frequencyZ = 0;
    float amplitudeX = 0, amplitudeY = 0, amplitudeZ = 0;
    bool canMove = true;
    engine::Vector3 originalPosition{0, 0, 0};
    float innerTime = 0;
};

class SelfDestroyOnTime : public engine::Behaviour {
public:
    void Update() override;
    template <class V>
    void Fields(V& v) {
        v("timer", timer);
    }

private:
    // Seconds of game time, counted from the first Update.
    float timer = 2;
    float t = 0;
};

class ShowFPSAux : public engine::Behaviour {
public:
    void Update() override;
    template <class V>
    void Fields(V& v) {
        v("display_Text", display_Text);
    }

private:
    // The rate of the latest frame alone; no averaging over frames takes place.
    int avgFrameRate = 0;
    engine::Ref<engine::Text> display_Text;
};

class PlayParticles : public engine::Behaviour {
public:
    void ReproduceParticles();
    template <class V>
    void Fields(V& v) {
        v("particles", particles);
    }

private:
    std::vector<engine::Ref<engine::ParticleSystem>> particles;
};

// Points a virtual camera at a part of the hero once, in Awake. It gives way to a target already
// set, and None as body part switches it off.
class AssignPlayerToCameraLookAt : public engine::Behaviour {
public:
    void Awake() override;
    template <class V>
    void Fields(V& v) {
        v("vcam", vcam);
        v("bodyPart", bodyPart);
    }

private:
    engine::Ref<engine::VirtualCamera> vcam;
    CharacterBodyParts bodyPart = CharacterBodyParts::None;
    engine::Ref<engine::Transform> bpart;
};

// Has no settings: it passes the animation data of the level on its own object to the hero's clip
// setter.
class AnimationLoader : public engine::Behaviour {
public:
    void Awake() override;
    template <class V>
    void Fields(V&) {}
};

class sliderMaterial : public engine::Behaviour {
public:
    void Update() override;
    template <class V>
    void Fields(V& v) {
        v("m_Material", m_Material);
        v("m_Slider", m_Slider);
        v("m_albedoFrom", m_albedoFrom);
        v("m_albedoTo", m_albedoTo);
        v("m_emissionFrom", m_emissionFrom);
        v("m_emissionTo", m_emissionTo);
    }

private:
    engine::AssetRef<engine::Material> m_Material;
    // Blend position from 0 to 1 for both colour pairs; values outside that range act like the
    // nearer end.
    float m_Slider = 0;
    engine::Color m_albedoFrom{1, 1, 1, 1}, m_albedoTo{1, 1, 1, 1};
    engine::Color m_emissionFrom{0, 0, 0, 1}, m_emissionTo{0, 0, 0, 1};
};
