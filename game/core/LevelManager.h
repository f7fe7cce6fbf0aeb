#pragma once
// Owns the level being played: loads its template, keeps the level and stage indices,
// answers questions about the current stage and starts its outcomes.
#include <string>

#include "engine/content/AssetRef.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Singleton.h"
#include "game/core/LevelData.h"

class LevelManager : public engine::Behaviour, public engine::Singleton<LevelManager> {
public:
    static constexpr const char* LEVEL_PATH = "Levels/{0}";

    // Hub handlers (wired by the conductor).
    void LoadLevel();  // the SDK's current level
    void ResetCurrentPuzzle() { m_CurrentPuzzle = 0; }
    void StartLevel() { ProceedToNextPuzzle(); }
    void ProceedToNextPuzzle();
    void DoIncorrectAnimation();
    void CheckIfPlaySteps();
    void OnAnimationFinished();
    void OnLevelReset();

    // Loads level `_level` (no debug level, no ambient loop restart).
    void LoadLevel(int _level);

    int CurrentLevel() const { return m_CurrentLevel; }
    int CurrentPuzzle() const { return m_CurrentPuzzle; }
    bool HasButtonData() const;
    engine::Vector3 GetCharacterPosition(float _lerp) const;
    int PuzzlesOnLevel() const;
    int GetPuzzleIndex() const { return m_CurrentPuzzle - 1; }
    int GetMaxLevels() const;
    bool IsLastLevel() const { return GetMaxLevels() == m_CurrentLevel + 1; }
    bool CurrentStageHasButtonData() const { return HasButtonData(); }
    bool CurrentStageHasPremiumButton() const;
    bool CurrentStageIsOptionA() const;
    bool CurrentStageIsOptionB() const;
    engine::AssetRef<engine::ObjectTemplate> CurrentStageOptionA() const;
    engine::AssetRef<engine::ObjectTemplate> CurrentStageOptionB() const;
    engine::AssetRef<engine::ObjectTemplate> CurrentStageOptionPremium() const;
    engine::AssetRef<engine::AudioClip> CurrentStageOptionClipA() const;
    engine::AssetRef<engine::AudioClip> CurrentStageOptionClipB() const;
    engine::AssetRef<engine::AudioClip> CurrentStageOptionClipPremium() const;
    // The level instance now in use (null while none is loaded).
    engine::GameObject* CurrentLevelInstance() const { return m_CurrentLevelReference.Get(); }
    // Number of stage entries of the level in use (0 without level data).
    int StageCount() const;

    template <class V>
    void Fields(V& v) {
        v("m_DebugReference", m_DebugReference);
        v("m_WorldTransform", m_WorldTransform);
        v("levelPrefix", levelPrefix);
    }

private:
    const CompleteLevelData* LevelData() const;
    // The current stage entry, or null when there is none (no level data, or an index
    // outside the entries).
    const PuzzleData* CurrentEntry() const;
    const PuzzleButtonsData* CurrentButtonData() const;
    engine::Vector3 StartPivot_Character() const;
    engine::Vector3 EndPivot_Character() const;
    void DestroyCurrentInstance();
    void InstantiateLevel();

    engine::Ref<CompleteLevelData> m_DebugReference;
    engine::Ref<engine::Transform> m_WorldTransform;
    std::string levelPrefix = "Level_";
    engine::Ref<CompleteLevelData> m_LevelReference;
    int m_CurrentPuzzle = 0;
    bool m_DebugData = false;
    int m_CurrentLevel = 0;
    engine::Ref<engine::GameObject> m_StaleLevel;
    engine::Ref<engine::GameObject> m_CurrentLevelReference;
};
