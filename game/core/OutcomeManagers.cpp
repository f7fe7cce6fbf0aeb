/*
 * Plays out a right or wrong choice as a coroutine that waits, raises hub events and, for a right
 * one, moves the character. SetPerformAnimation turns the duration into a rate and zeroes m_ETA
 * before starting its routine, which advances m_ETA towards 1 and hands it to PlaceCharacter;
 * LevelManager turns that fraction into a position. The movement manager also listens to two
 * events its own routine raises, so m_CurrentPivot is refreshed where the walk begins and where it
 * ends. The wrong outcome keeps no state and only spaces its three events.
 */
#include "game/core/OutcomeManagers.h"

#include "engine/runtime/Log.h"
#include "engine/scene/Transform.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/LevelManager.h"

using ESM = EventSubscriptionManager;

void CharacterAndCameraMovementManager::Start() {
    if (ESM* hub = ESM::Instance()) {
        hub->OnAnimationCorrectDelayEnd += {this, &CharacterAndCameraMovementManager::SetCurrentPivot};
        hub->OnAnimationCorrectFinished += {this, &CharacterAndCameraMovementManager::SetCurrentPivot};
    }
}

void CharacterAndCameraMovementManager::SetPerformAnimation(float _delay, float _duration) {
    // Written as a negated comparison so that NaN also counts as instant, not just zero and
    // negative values.
    m_InstantWalk = !(_duration > 0);
    if (m_InstantWalk) {
        engine::Log::Warning("CharacterAndCameraMovementManager on '" + GetName() + "': movement duration " +
                             std::to_string(_duration) + " is not positive; the walk is instant");
    }
    // Progress per second: a 2 s walk gives 0.5, so a 0.1 s frame adds 0.05 to m_ETA.
    m_TimeMultiplier = m_InstantWalk ? 0.f : 1.f / _duration;
    m_ETA = 0;
    StartRoutine(PerformCorrectAnimation(_delay), "PerformCorrectAnimation");
}

void CharacterAndCameraMovementManager::PlaceCharacter(float _progress) {
    LevelManager* lm = LevelManager::Instance();
    engine::Transform* character = m_MainCharacterTransform.Get();
    if (!lm || !character) {
        if (!character) engine::Log::Warning("CharacterAndCameraMovementManager on '" + GetName() + "' has no character");
        return;
    }
    character->SetPosition(lm->GetCharacterPosition(_progress));
}

engine::Routine CharacterAndCameraMovementManager::PerformCorrectAnimation(float _delay) {
    PlaceCharacter(m_ETA);
    ESM::Raise(&ESM::OnAnimationCorrectStart);
    co_await engine::WaitSeconds{_delay};
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    while (m_ETA < 1.f) {
        m_ETA = m_InstantWalk ? 1.f : m_ETA + engine::Time::deltaTime() * m_TimeMultiplier;
        PlaceCharacter(m_ETA);
        // An instant walk also waits here once, so its finished event comes after the frame that
        // placed the character.
        co_await engine::EndOfFrame{};
    }
    ESM::Raise(&ESM::OnAnimationCorrectFinished);
}

void CharacterAndCameraMovementManager::PositionCharacterAndCamera() { PlaceCharacter(0); }

void CharacterAndCameraMovementManager::OnReset() { StopAllRoutines(); }

void CharacterAndCameraMovementManager::SetCurrentPivot() {
    if (const engine::Transform* character = m_MainCharacterTransform.Get()) m_CurrentPivot = character->position();
}

void WrongAnimationManager::SetPerformaAnimations(float _delay, float _duration) {
    StartRoutine(PerformIncorrectAnimation(_delay, _duration), "PerformIncorrectAnimation");
}

engine::Routine WrongAnimationManager::PerformIncorrectAnimation(float _delay, float _duration) {
    ESM::Raise(&ESM::OnAnimationIncorrectStart);
    co_await engine::WaitSeconds{_delay};
    ESM::Raise(&ESM::OnAnimationIncorrectDelayEnd);
    co_await engine::WaitSeconds{_duration};
    ESM::Raise(&ESM::OnAnimationIncorrectFinished);
}

void WrongAnimationManager::OnReset() { StopAllRoutines(); }
