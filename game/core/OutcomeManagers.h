#pragma once
// The two outcome routines: a right choice (start, delay, walk, finished) and a wrong
// one (start, delay, conclusion, duration, finished). They keep time, move the
// character and raise the hub's events; everything seen and heard is done by handlers.
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Singleton.h"

class CharacterAndCameraMovementManager : public engine::Behaviour,
                                          public engine::Singleton<CharacterAndCameraMovementManager> {
public:
    void Start() override;

    // Starts the correct outcome; its first steps (placing the character and raising
    // OnAnimationCorrectStart) run before this returns. A duration of 0 or less makes the
    // walk instant (logged).
    void SetPerformAnimation(float _delay, float _duration);
    // Places the character at the start of the opening walk.
    void PositionCharacterAndCamera();
    // Stops a running outcome where it is; it raises nothing more.
    void OnReset();
    void SetCurrentPivot();
    const engine::Vector3& GetCurrentPivot() const { return m_CurrentPivot; }
    float ETA() const { return m_ETA; }

    template <class V>
    void Fields(V& v) {
        v("m_MainCharacterTransform", m_MainCharacterTransform);
    }

private:
    engine::Routine PerformCorrectAnimation(float _delay);
    void PlaceCharacter(float _progress);

    engine::Ref<engine::Transform> m_MainCharacterTransform;
    float m_TimeMultiplier = 0;
    bool m_InstantWalk = false;
    float m_ETA = 0;
    engine::Vector3 m_CurrentPivot{0, 0, 0};
};

class WrongAnimationManager : public engine::Behaviour, public engine::Singleton<WrongAnimationManager> {
public:
    // Starts the wrong outcome; OnAnimationIncorrectStart is raised before this returns.
    void SetPerformaAnimations(float _delay, float _duration);
    void OnReset();

    template <class V>
    void Fields(V&) {}

private:
    engine::Routine PerformIncorrectAnimation(float _delay, float _duration);
};
