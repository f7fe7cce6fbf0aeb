#pragma once
// What a level is made of: the component on each level template's root, its pivots, the
// stage entries and their choices, walk curves, per-stage clips, and the per-level tuning.
#include <array>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Asset.h"
#include "engine/content/AssetRef.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Texture.h"
#include "engine/scene/Behaviour.h"
#include "game/ui/LanguageData.h"

// One choice: what A, B and the premium option show, which are right, and their clips.
class PuzzleButtonsData : public engine::Asset {
public:
    const engine::AssetRef<engine::ObjectTemplate>& OptionA() const { return m_OptionA; }
    const engine::AssetRef<engine::ObjectTemplate>& OptionB() const { return m_OptionB; }
    const engine::AssetRef<engine::ObjectTemplate>& OptionPremium() const { return m_OptionPremium; }
    bool CorrectOptionA() const { return m_CorrectA; }
    bool CorrectOptionB() const { return m_CorrectB; }
    const engine::AssetRef<engine::AudioClip>& ClipOptionA() const { return m_ClipForOptionA; }
    const engine::AssetRef<engine::AudioClip>& ClipOptionB() const { return m_ClipForOptionB; }
    const engine::AssetRef<engine::AudioClip>& ClipOptionPremium() const { return m_ClipForOptionPremium; }
    // A premium template is present, so the puzzle may offer the premium option.
    bool CanUsePremium() const { return static_cast<bool>(m_OptionPremium); }

    template <class V>
    void Fields(V& v) {
        v("m_OptionA", m_OptionA);
        v("m_OptionB", m_OptionB);
        v("m_OptionPremium", m_OptionPremium);
        v("m_CorrectA", m_CorrectA);
        v("m_CorrectB", m_CorrectB);
        v("m_ClipForOptionA", m_ClipForOptionA);
        v("m_ClipForOptionB", m_ClipForOptionB);
        v("m_ClipForOptionPremium", m_ClipForOptionPremium);
    }

private:
    engine::AssetRef<engine::ObjectTemplate> m_OptionA;
    engine::AssetRef<engine::ObjectTemplate> m_OptionB;
    engine::AssetRef<engine::ObjectTemplate> m_OptionPremium;
    bool m_CorrectA = false;
    bool m_CorrectB = false;
    engine::AssetRef<engine::AudioClip> m_ClipForOptionA;
    engine::AssetRef<engine::AudioClip> m_ClipForOptionB;
    engine::AssetRef<engine::AudioClip> m_ClipForOptionPremium;
};

// A walk between two points: one curve per world axis maps progress to the factor
// between the start and the end pivot (not clamped, so curves may overshoot).
class ObjectMovementData : public engine::Asset {
public:
    // Position at progress `_l` between `_a` and `_b`; also kept as the last composite value.
    engine::Vector3 GetPosition(const engine::Vector3& _a, const engine::Vector3& _b, float _l) const;

    template <class V>
    void Fields(V& v) {
        v("m_InterpolationAxisX", m_InterpolationAxisX);
        v("m_InterpolationAxisY", m_InterpolationAxisY);
        v("m_InterpolationAxisZ", m_InterpolationAxisZ);
    }

private:
    engine::AnimationCurve m_InterpolationAxisX;
    engine::AnimationCurve m_InterpolationAxisY;
    engine::AnimationCurve m_InterpolationAxisZ;
    // Scratch: the last position computed. Assets are shared read-only, so this one
    // mutable value is the only state written at run time.
    mutable engine::Vector3 m_CompositeValue{0, 0, 0};
};

// One stage entry: entry 0 is the opening walk, entry k the puzzle at pivot k.
struct PuzzleData {
    engine::AssetRef<engine::AudioClip> m_StartingPuzzleAudioLoop;
    engine::AssetRef<PuzzleButtonsData> m_PuzzleButtonData;
    engine::AssetRef<ObjectMovementData> m_CharacterMovementData;
    engine::AssetRef<ObjectMovementData> m_CameraMovementData;
    float m_AnimationDelay = 0;
    float m_MovementDuration = 1;
    float m_IncorrectAnimationDelay = 0;
    float m_IncorrectAnimationDuration = 0;

    bool HasButtonData() const { return static_cast<bool>(m_PuzzleButtonData); }

    template <class V>
    void Fields(V& v) {
        v("m_StartingPuzzleAudioLoop", m_StartingPuzzleAudioLoop);
        v("m_PuzzleButtonData", m_PuzzleButtonData);
        v("m_CharacterMovementData", m_CharacterMovementData);
        v("m_CameraMovementData", m_CameraMovementData);
        v("m_AnimationDelay", m_AnimationDelay);
        v("m_MovementDuration", m_MovementDuration);
        v("m_IncorrectAnimationDelay", m_IncorrectAnimationDelay);
        v("m_IncorrectAnimationDuration", m_IncorrectAnimationDuration);
    }
};

class LevelPuzzlesData : public engine::Asset {
public:
    const std::vector<PuzzleData>& Data() const { return m_PuzzleData; }
    // Entries that offer a choice (what the progress bar counts).
    int GetTotalPuzzles() const;
    bool HasAudioLoop() const { return static_cast<bool>(m_LevelAudioLoop); }
    const engine::AssetRef<engine::AudioClip>& AudioLoop() const { return m_LevelAudioLoop; }

    template <class V>
    void Fields(V& v) {
        v("m_LevelAudioLoop", m_LevelAudioLoop);
        v("m_PuzzleData", m_PuzzleData);
    }

private:
    engine::AssetRef<engine::AudioClip> m_LevelAudioLoop;
    std::vector<PuzzleData> m_PuzzleData;
};

// The character's six clips of one stage.
struct AnimationClips {
    engine::AssetRef<engine::AnimationClip> c_walkToTarget;
    engine::AssetRef<engine::AnimationClip> c_wait;
    engine::AssetRef<engine::AnimationClip> c_correct;
    engine::AssetRef<engine::AnimationClip> c_incorrectStart;
    engine::AssetRef<engine::AnimationClip> c_incorrectConclusion;
    engine::AssetRef<engine::AnimationClip> c_premium;

    template <class V>
    void Fields(V& v) {
        v("c_walkToTarget", c_walkToTarget);
        v("c_wait", c_wait);
        v("c_correct", c_correct);
        v("c_incorrectStart", c_incorrectStart);
        v("c_incorrectConclusion", c_incorrectConclusion);
        v("c_premium", c_premium);
    }
};

class AnimationData : public engine::Asset {
public:
    std::vector<AnimationClips> puzzleClips;  // indexed by stage entry

    template <class V>
    void Fields(V& v) {
        v("puzzleClips", puzzleClips);
    }
};

struct PivotPair {
    engine::Ref<engine::Transform> m_PivotCharacter;

    template <class V>
    void Fields(V& v) {
        v("m_PivotCharacter", m_PivotCharacter);
    }
};

// The pivots of a level instance: where the character stands at each stage.
class LevelPivotData : public engine::Behaviour {
public:
    // Number of pivots minus 1.
    int TotalPuzzles() const { return static_cast<int>(m_PivotsPerPuzzle.size()) - 1; }
    engine::Vector3 GetStartPivot_Character(int _index) const { return GetCharacterPivot(_index); }
    engine::Vector3 GetEndPivot_Character(int _index) const { return GetCharacterPivot(_index + 1); }
    int PivotCount() const { return static_cast<int>(m_PivotsPerPuzzle.size()); }

    template <class V>
    void Fields(V& v) {
        v("m_PivotsPerPuzzle", m_PivotsPerPuzzle);
    }

private:
    // World position of pivot `_index`; past the end the last pivot is used (logged).
    engine::Vector3 GetCharacterPivot(int _index) const;

    std::vector<PivotPair> m_PivotsPerPuzzle;
};

// On the root of each level template.
class CompleteLevelData : public engine::Behaviour {
public:
    engine::Ref<LevelPivotData> m_LevelPivotData;
    engine::AssetRef<LevelPuzzlesData> m_LevelPuzzleData;
    engine::AssetRef<AnimationData> m_LevelAnimationData;

    template <class V>
    void Fields(V& v) {
        v("m_LevelPivotData", m_LevelPivotData);
        v("m_LevelPuzzleData", m_LevelPuzzleData);
        v("m_LevelAnimationData", m_LevelAnimationData);
    }
};

// Per-level tuning: template name, texts, colours and the character's look overrides.
class LevelNameAndTuningData : public engine::Asset {
public:
    const std::string& GetName() const { return m_LevelNameToLoad; }
    int GetContinueTime() const { return m_DefaultContinueTime; }
    const engine::Color& GetSkyboxColor() const { return m_SkyboxColor; }
    const engine::Color& GetLightColor() const { return m_LightColor; }
    bool HasBodyOverride() const { return m_HasBodyOverride; }
    const engine::AssetRef<engine::Texture>& QuilloBodyTexture() const { return m_QuilloBodyTexture; }
    bool HasFaceOverride() const { return m_HasFaceOverride; }
    const engine::AssetRef<engine::Texture>& QuilloFaceTexture() const { return m_QuilloFaceTexture; }
    const engine::Color& QuilloFaceAlbedo() const { return m_QuilloFaceAlbedoColor; }
    const engine::Color& QuilloFaceEmission() const { return m_QuilloFaceEmissionColor; }

    // The end-of-level phrase in the current language ("" without one).
    std::string EndCard() const;
    const LanguageData* EndCardData() const { return m_EndCard.Get(); }
    // Dialog of the puzzle at pivot `_puzzleIdx` (entry `_puzzleIdx` - 1); null when there
    // is none (also for a puzzle index of 0 or below, which has no dialog).
    const LanguageData* GetQuilloDialog(int _puzzleIdx) const;
    bool CheckQuilloDialog(int _puzzleIdx) const;

    template <class V>
    void Fields(V& v) {
        v("m_LevelNameToLoad", m_LevelNameToLoad);
        v("m_DefaultContinueTime", m_DefaultContinueTime);
        v("m_EndCard", m_EndCard);
        v("m_QuilloDialogs", m_QuilloDialogs);
        v("m_SkyboxColor", m_SkyboxColor);
        v("m_LightColor", m_LightColor);
        v("m_HasBodyOverride", m_HasBodyOverride);
        v("m_QuilloBodyTexture", m_QuilloBodyTexture);
        v("m_HasFaceOverride", m_HasFaceOverride);
        v("m_QuilloFaceTexture", m_QuilloFaceTexture);
        v("m_QuilloFaceAlbedoColor", m_QuilloFaceAlbedoColor);
        v("m_QuilloFaceEmissionColor", m_QuilloFaceEmissionColor);
    }

private:
    std::string m_LevelNameToLoad;
    int m_DefaultContinueTime = 5;
    engine::AssetRef<LanguageData> m_EndCard;
    std::vector<engine::AssetRef<LanguageData>> m_QuilloDialogs;
    engine::Color m_SkyboxColor{0, 0, 0, 0};
    engine::Color m_LightColor{1, 0.9784f, 0.9198f, 1};
    bool m_HasBodyOverride = false;
    engine::AssetRef<engine::Texture> m_QuilloBodyTexture;
    bool m_HasFaceOverride = false;
    engine::AssetRef<engine::Texture> m_QuilloFaceTexture;
    engine::Color m_QuilloFaceAlbedoColor{0, 0, 0, 0};
    engine::Color m_QuilloFaceEmissionColor{0, 0, 0, 0};
};
