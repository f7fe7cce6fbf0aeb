#pragma once
// Top of the game flow in the gameplay scene: wires the managers to the hub when created,
// brings up the main menu on its first frame, and runs the fixed event sequences of play,
// restart, continue, next level and leaving a level.
#include "engine/scene/Behaviour.h"

class GameplayConductor : public engine::Behaviour {
public:
    void Awake() override;
    void Start() override;

    void PlayLevel();
    void PlaySpecificLevel(int _level);
    void ResetLevel();
    void ResetPuzzle();
    void ResetPuzzleVideo();
    void NextLevel();
    void ExitLevel();

    // True while a transition waits for its interstitial to close.
    bool TransitionPending() const;

    template <class V>
    void Fields(V&) {}

private:
    void LoadLevelSequence();
    void ResetLevelInternal();
    void NextLevelInternal();
    void ExitLevelInternal();
    // Shows the interstitial and runs `then` when it closes; a request while any transition's
    // interstitial is pending (the countdown's too) is ignored, so a double press never
    // advances twice.
    void AfterInterstitial(void (GameplayConductor::*then)(), const char* what);
};
