#pragma once
// Reactions that change the look or the state of the scene and (mostly) put it back on
// resets and at level start: show or hide an object, recolour the main light or the sky,
// the hero's textures and face, particles, an explosion, gravity, destruction, a sound, the
// camera track, a speech line, and a restorer of objects.
//
// Several kinds undo their action after a set time (a "timed restore"); a time of 0 or less
// never starts it, so the change lasts until the kind's restore undoes it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/AssetRef.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Routine.h"
#include "game/core/LevelCameraTrackManager.h"
#include "game/reactions/AnimationEventDelegate.h"
#include "game/reactions/AnimatorReactions.h"
#include "game/ui/DialogueBox.h"
#include "game/ui/LanguageData.h"

// Registers the animator-driven and visual-state reaction kinds and their helpers.
void RegisterVisualReactionTypes();

// Shows or hides an object: flips its own active state (so overlapping runs can cancel).
class DelegateToggleObject : public AnimationEventDelegate {
public:
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override;

    // "Toggle properties"
    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("toggledObject", toggledObject);
        v("findWithTag", findWithTag);
        v("objectTag", objectTag);
        v("toggledTime", toggledTime);  // the time is indefinite when this value is 0
        v("startActive", startActive);
        v("toggleTheMainCharacter", toggleTheMainCharacter);
    }

    engine::GameObject* ToggledObject() const { return toggledObject.Get(); }

    engine::Ref<engine::GameObject> toggledObject;  // re-resolved at level start by the next fields
    bool findWithTag = true;                        // take the first object tagged objectTag
    std::string objectTag;
    float toggledTime = 0;
    bool startActive = false;
    bool toggleTheMainCharacter = false;  // the hero's body; before findWithTag

private:
    engine::Routine FlipBack(float _time);
};

// Gives the main light a colour; the restore goes back to its colour at the last level start.
class DelegateLightColor : public AnimationEventDelegate {
public:
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override;

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("activeTime", activeTime);  // the time is indefinite when this value is 0
        v("m_newLightColor", m_newLightColor);
    }

    float activeTime = 0;

private:
    engine::Routine RestoreAfter(float _time);

    engine::Color m_newLightColor{1, 0.9784f, 0.9198f, 1};
    engine::Ref<engine::Light> m_Light;
    std::string m_lightTag = "MainLight";
    engine::Color m_originalLColor{0, 0, 0, 0};
};

// Gives the main camera's background a colour; restores as the light colour does.
class DelegateSkyboxColor : public AnimationEventDelegate {
public:
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override;

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("activeTime", activeTime);  // the time is indefinite when this value is 0
        v("m_newColor", m_newColor);
    }

    float activeTime = 0;

private:
    engine::Routine RestoreAfter(float _time);

    engine::Color m_newColor{0.21f, 0.53f, 0.94f, 1};
    engine::Ref<engine::Camera> m_Camera;
    engine::Color m_originalColor{0, 0, 0, 0};
};

// Swaps the hero's body and face textures through the looks manager.
class DelegateChangeCharTextures : public AnimationEventDelegate {
public:
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override;

    // "Texture properties"
    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("bodyTexture", bodyTexture);
        v("faceTexture", faceTexture);
    }

    engine::AssetRef<engine::Texture> bodyTexture;  // none leaves the body as it is
    engine::AssetRef<engine::Texture> faceTexture;  // none leaves the face as it is
};

// Blends the hero's face colour (a routine of this reaction, so it ends with it).
class DelegateChangeQuilloFaceColor : public AnimationEventDelegate {
public:
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override;

    // "Face color properties"
    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("faceColor", faceColor);
        v("faceEmissionColor", faceEmissionColor);
        v("transitionTime", transitionTime);
        v("duration", duration);
    }

    engine::Color faceColor{0, 0, 0, 0};
    engine::Color faceEmissionColor{0, 0, 0, 0};
    float transitionTime = 0;  // of the blend there and of the blend back
    float duration = 0;        // hold before blending back; 0 or less keeps the target
};

// Plays an emitter, and stops it after playTime.
class DelegatePlayParticles : public AnimationEventDelegate {
public:
    void Start() override;
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override;

    // "Particle properties"
    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("particles", particles);
        v("playTime", playTime);  // 0 or less leaves it playing
    }

    engine::Ref<engine::ParticleSystem> particles;  // the own object's when unset
    float playTime = 1;

private:
    engine::Routine StopAfter(float _time);
    void Stop();
};

// Pauses an emitter: stops it, and plays it again after `timer` seconds.
class DelegateStopParticles : public AnimationEventDelegate {
public:
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override;
    void DescribeContent(ReactionContentRules& rules) const override { rules.required.push_back("particle"); }

    // "Particle properties"
    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("particle", particle);
        v("timer", timer);  // 0 or less keeps it stopped
    }

private:
    engine::Routine PlayAfter(float _time);
    void Play();

    engine::Ref<engine::ParticleSystem> particle;
    float timer = 0;
};

// Releases a set of bodies and pushes them away from a centre; the restore holds them again
// where they were when the level content was made.
class DelegateExplosion : public AnimationEventDelegate {
public:
    void Awake() override;
    void Execute() override;
    void ResetMe() override { Restore(); }
    void StartLevel() override { Restore(); }
    void DescribeContent(ReactionContentRules& rules) const override {
        rules.required.push_back("affectedObjects");
    }

    // "Explosion properties"
    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("source", source);
        v("affectedObjects", affectedObjects);
        v("explosionForce", explosionForce);
        v("explosionRadius", explosionRadius);
    }

private:
    void Restore();

    engine::Ref<engine::Transform> source;  // the own object when unset
    std::vector<engine::Ref<engine::GameObject>> affectedObjects;
    float explosionForce = 1;
    float explosionRadius = 1;
    // Index for index with affectedObjects, made only when it is not empty.
    std::vector<engine::Vector3> originalPositions;
    std::vector<engine::Quaternion> originalRotations;
    std::vector<engine::Ref<engine::Rigidbody>> rigidbodies;
};

// Lets a held body fall; the restore holds it again at its first position.
class DelegateApplyGravity : public AnimationEventDelegate {
public:
    void Awake() override;
    void Execute() override;
    void ResetMe() override { Restore(); }
    void StartLevel() override { Restore(); }

    // "Gravity Enable Properties"
    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("rb", rb);
    }

private:
    void Restore();

    engine::Ref<engine::Rigidbody> rb;  // the own object's (added when missing) when unset
    engine::Vector3 startPosition{0, 0, 0};
};

// Destroys an object `delay` seconds after Execute, which itself ran `delay` seconds after the
// event: the object goes twice the delay after its event.
class DelegateDestroyObject : public AnimationEventDelegate {
public:
    void Execute() override;
    // Where a spawn or throw reaction hands over the copy it made.
    void SetObjectToDestroy(engine::Transform* t) { objectToDestroy = t; }
    engine::Transform* ObjectToDestroy() const { return objectToDestroy.Get(); }

    // "DestroyedObjectProperties"
    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("receiveObjectInRuntime", receiveObjectInRuntime);
        v("objectToDestroy", objectToDestroy);
    }

    bool receiveObjectInRuntime = true;  // kept with the component; nothing reads it

private:
    engine::Routine DestroyAfter(float _time);

    engine::Ref<engine::Transform> objectToDestroy;
};

// Plays a clip once on an audio source, over whatever it plays.
class DelegatePlayOneShot : public AnimationEventDelegate {
public:
    void Start() override;
    void Execute() override;

    // "Audio Properties"
    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("aSource", aSource);
        v("clip", clip);
    }

    engine::Ref<engine::AudioSource> aSource;  // the own object's when unset
    engine::AssetRef<engine::AudioClip> clip;  // with aSource unset too, that source's clip
};

// Switches the level's camera track.
class DelegateCameraTimelineSetter : public AnimationEventDelegate {
public:
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override;
    void DescribeContent(ReactionContentRules& rules) const override {
        rules.required.push_back("camLevelManager");
    }

    // "Timeline Setter properties", then "Reset properties"
    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("camLevelManager", camLevelManager);
        v("timelineIndex", timelineIndex);
        v("startIndex", startIndex);
        v("resetIndex", resetIndex);
    }

    engine::Ref<LevelCameraTrackManager> camLevelManager;
    int32_t timelineIndex = 0;  // chosen by Execute
    int32_t startIndex = 0;     // at level start
    int32_t resetIndex = 0;     // on reset

private:
    void SetTrack(int32_t index);
};

// Shows a line in a speech box: either the puzzle's question (up until a choice is pressed,
// back after a puzzle reset) or a timed line.
class DelegateDialogue : public AnimationEventDelegate {
public:
    void Execute() override;
    void ResetMe() override;
    void StartLevel() override;
    void AdditionalOnEnable() override;
    void AdditionalOnDisable() override;
    void HideDialog();
    void DescribeContent(ReactionContentRules& rules) const override {
        rules.required.push_back("m_TextDialogue");
        rules.required.push_back("m_DialogBox");
    }

    // "Dialogue properties"
    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("m_TextDialogue", m_TextDialogue);
        v("m_DialogBox", m_DialogBox);
        v("m_IsButtonChoiceDialog", m_IsButtonChoiceDialog);
        v("m_DialogDuration", m_DialogDuration);
    }

private:
    // Shows the line in the player's language; false when a reference is missing.
    bool ShowLine();
    engine::Routine WaitCloseDialog();

    engine::AssetRef<LanguageData> m_TextDialogue;
    engine::Ref<DialogueBox> m_DialogBox;
    bool m_IsButtonChoiceDialog = false;
    float m_DialogDuration = 0;  // 0 or less keeps it up
    bool m_Warned = false;
};

// Puts objects back as they were when the level content was made: active state, transform,
// and a trigger sent to a state machine. It has no action of its own.
class DelegateResetter : public AnimationEventDelegate {
public:
    void Awake() override;
    void ResetMe() override;
    void StartLevel() override { Restore(); }
    void DescribeContent(ReactionContentRules& rules) const override {
        if (!animResetTrigger.empty())
            rules.triggers.push_back({"resettableAnimator", "animResetTrigger", true, false});
    }

    template <class V>
    void Fields(V& v) {
        AnimationEventDelegate::Fields(v);
        v("activeStatusObject", activeStatusObject);
        v("resettableTransform", resettableTransform);
        v("resettableAnimator", resettableAnimator);
        v("animResetTrigger", animResetTrigger);
    }

private:
    void Restore();

    engine::Ref<engine::GameObject> activeStatusObject;
    engine::Ref<engine::Transform> resettableTransform;
    engine::Ref<AnimatorInterface> resettableAnimator;
    std::string animResetTrigger;
    bool startActiveStatus = false;
    engine::Vector3 startPosition{0, 0, 0};
    engine::Vector3 startScale{0, 0, 0};
    engine::Quaternion startRotation{};
};
