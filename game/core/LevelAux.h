#pragma once
// The two lookups that persist across scene loads: the ordered list of every level with
// its tuning, and how many levels are unlocked.
#include <string>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Singleton.h"
#include "game/core/LevelData.h"

class LevelNameAndTuningAux : public engine::Behaviour, public engine::Singleton<LevelNameAndTuningAux> {
public:
    std::vector<engine::AssetRef<LevelNameAndTuningData>> m_Levels;

    // The neutral light colour restored when a level ends.
    static engine::Color m_DefaultColor() { return {1, 0.9784f, 0.9198f, 1}; }
    // What a dialog lookup past the end of the level list answers.
    static constexpr const char* kPlaceholderDialog = "Let's solve this one!";

    void Awake() override;

    int GetAllLevels() const { return static_cast<int>(m_Levels.size()); }
    std::string LevelToLoad(int _idx) const;
    int ContinueTime(int _idx) const;
    bool CheckIfHasQuilloDialog(int _lvlIdx, int _puzzleIdx) const;
    std::string GetQuilloDialog(int _lvlIdx, int _puzzleIdx) const;
    engine::Vector3 GetQuilloDialogSize(int _lvlIdx, int _puzzleIdx) const;
    std::string GetEndCard(int _idx) const;
    engine::Color GetSkyboxColor(int _idx) const;
    engine::Color GetLightColor(int _idx) const;
    bool HasQuilloBodyOverride(int _idx) const;
    engine::AssetRef<engine::Texture> GetBodyTexture(int _idx) const;
    bool HasQuilloFaceOverride(int _idx) const;
    engine::Color GetFaceAlbedo(int _idx) const;
    engine::Color GetFaceEmission(int _idx) const;
    engine::AssetRef<engine::Texture> GetFaceTexture(int _idx) const;

    template <class V>
    void Fields(V& v) {
        v("m_Levels", m_Levels);
    }

private:
    // The tuning of level `_idx`, or null when the index is outside the list (or the entry
    // is empty).
    const LevelNameAndTuningData* At(int _idx) const;
};

class LevelCarrierAux : public engine::Behaviour, public engine::Singleton<LevelCarrierAux> {
public:
    // Also keeps the found component's object across scene loads.
    static LevelCarrierAux* Instance();
    static bool isAlive() { return Instance() != nullptr; }
    // The 1-based number of the first unplayed level (levels below it are open).
    int GetMaxLevel() const;

    template <class V>
    void Fields(V&) {}
};
