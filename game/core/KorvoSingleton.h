#pragma once
// The game's one front to the maker's SDK: level progress, ads and tracking. Lives in the
// loader scene and persists into the gameplay scene.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Singleton.h"

namespace sdk {
class GameApplication;
}

class KorvoSingleton : public engine::Behaviour, public engine::Singleton<KorvoSingleton> {
public:
    // Also keeps the found component's object across scene loads.
    static KorvoSingleton* Instance();
    static bool isAlive() { return Instance() != nullptr; }

    void Awake() override;
    void Start() override;

    bool HasLoaded() const;
    // Entries in the SDK's level list; -1 when it is missing or empty.
    int GetAllLevels() const;
    // The 1-based number of the first level not played yet; the count when all are
    // played; 0 without levels.
    int GetMaxLevel() const;
    void SetLevelIDToPlay(int _id);
    int GetCurrentLevel() const;
    void BeginLevel();
    void SaveLevel();
    void GoToNextLevel();
    bool VideorewardReady() const;
    // Completes `callback` with true once a video was watched; with false at once when
    // none is ready.
    void ShowVideoReward(std::function<void(bool)> callback);
    // `callback` runs exactly once, when the interstitial closes (or none is shown).
    void ShowInterstitial(std::function<void()> callback);
    // The interstitial ahead of a level transition (next level, exit, restart, the countdown's
    // return to the menu): `then` runs when it closes. While another transition's interstitial
    // is pending nothing is shown, `what` is logged as ignored and false is answered, so two
    // transitions never both run, whichever came first.
    bool ShowTransitionInterstitial(std::function<void()> then, const char* what);
    // True while a transition's interstitial has not closed yet.
    bool TransitionPending() const { return m_TransitionPending; }
    void TryTurnOffAds();
    void TrackLevelStart();
    void TrackLevelFinish();
    // 0-based index of the SDK's current level, from its name "Level_<n>"; 0 (logged) for
    // a name that does not have that form or a number below 1. A number past the bundled
    // levels is kept: the lookups give level 0's template and the past-the-end defaults.
    int GetLevelToLoad() const;

    // The number part of a level name, checked: "Level_12" -> 11, "Level_3_x" -> 2;
    // -1 for no number or a number below 1.
    static int ParseLevelIndex(const std::string& name);

    template <class V>
    void Fields(V&) {}

private:
    sdk::GameApplication* App(const char* what) const;
    void Track(const char* word);

    // GetMaxLevel's answer, kept while the SDK's progress stamp stays the same: every level
    // button asks it on each level change.
    mutable uint64_t m_MaxLevelStamp = 0;
    mutable int m_MaxLevel = 0;
    bool m_TransitionPending = false;
};

// In the loader scene: once the SDK has loaded, begins its level and loads the gameplay scene.
class LoadGameplayOnKorvoLoad : public engine::Behaviour {
public:
    void Update() override;

    template <class V>
    void Fields(V&) {}

private:
    bool m_Requested = false;
};
