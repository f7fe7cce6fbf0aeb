/*
 * Builds the current level from its template and steps through its stages. LoadLevel picks a level
 * index, replaces the old instance and keeps references to the new one; m_CurrentPuzzle selects
 * the stage entry that the accessors read. ProceedToNextPuzzle hands that entry's timing to the
 * movement manager, and OnAnimationFinished moves the index on until it passes the last entry and
 * the level is torn down. Level data can be absent, so the accessors fall back to null, false,
 * zero or an empty reference.
 */
#include "game/core/LevelManager.h"

#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "game/anim/StageClipSetter.h"
#include "game/audio/PerPuzzleAudioManager.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/KorvoSingleton.h"
#include "game/core/LevelAux.h"
#include "game/core/OutcomeManagers.h"
#include "game/ui/PuzzleButtonsManager.h"

using ESM = EventSubscriptionManager;

// The data queries below go through this choice, so they work alike for both sources. LoadLevel()
// sets the flag, not this method.
const CompleteLevelData* LevelManager::LevelData() const {
    return m_DebugData ? m_DebugReference.Get() : m_LevelReference.Get();
}

// Null without level data or with an index outside the entries, as happens after the last stage:
// with 4 entries, index 4 is refused. The pointer leads into the puzzle asset's own list, so use
// it at once and do not keep it across a level change.
const PuzzleData* LevelManager::CurrentEntry() const {
    const CompleteLevelData* data = LevelData();
    if (!data || !data->m_LevelPuzzleData) return nullptr;
    const auto& entries = data->m_LevelPuzzleData->Data();
    if (m_CurrentPuzzle < 0 || static_cast<size_t>(m_CurrentPuzzle) >= entries.size()) return nullptr;
    return &entries[static_cast<size_t>(m_CurrentPuzzle)];
}

const PuzzleButtonsData* LevelManager::CurrentButtonData() const {
    const PuzzleData* entry = CurrentEntry();
    return entry ? entry->m_PuzzleButtonData.Get() : nullptr;
}

int LevelManager::StageCount() const {
    const CompleteLevelData* data = LevelData();
    return data && data->m_LevelPuzzleData ? static_cast<int>(data->m_LevelPuzzleData->Data().size()) : 0;
}

void LevelManager::DestroyCurrentInstance() {
    // Destruction is carried out at the end of the frame, once however often it is asked.
    if (engine::GameObject* current = m_CurrentLevelReference.Get()) {
        m_StaleLevel = current;
        engine::Object::Destroy(current);
    }
    // The references are dropped now although the object lives until the end of the frame, so
    // lookups no longer see the old level. A second call finds nothing current and leaves
    // m_StaleLevel alone.
    m_CurrentLevelReference.Reset();
    m_LevelReference.Reset();
}

// Expects DestroyCurrentInstance to have run: the early returns leave both references untouched,
// so an old level would otherwise stay current after a failed load.
void LevelManager::InstantiateLevel() {
    LevelNameAndTuningAux* aux = LevelNameAndTuningAux::Instance();
    const std::string name = aux ? aux->LevelToLoad(m_CurrentLevel) : std::string();
    const std::string path = "Levels/" + name;
    auto tmpl = engine::Resources::Load<engine::ObjectTemplate>(path);
    if (!tmpl) {
        engine::Log::Error("LevelManager: no level template at '" + path + "'; the level has no data");
        return;
    }
    engine::GameObject* instance = engine::Instantiate(tmpl);
    if (!instance) {
        engine::Log::Error("LevelManager: the level template '" + path + "' could not be instantiated");
        return;
    }
    m_CurrentLevelReference = instance;
    m_LevelReference = instance->GetComponent<CompleteLevelData>();
    if (!m_LevelReference) {
        engine::Log::Error("LevelManager: '" + path + "' has no CompleteLevelData on its root; the level has no data");
    }
    // The character plays this level's clips from its first stage on.
    if (engine::GameObject* player = engine::GameObject::FindWithTag("Player")) {
        if (auto* clips = player->GetComponent<n_StageClipSetter>())
            clips->InitializeAnimations(m_LevelReference ? m_LevelReference->m_LevelAnimationData : nullptr);
    } else {
        engine::Log::Error("LevelManager: no object tagged \"Player\" for '" + path + "'; its stage clips are not set");
    }
    // The instance waiting for destruction still holds its assets, so they stay.
    engine::Resources::UnloadUnusedAssets();
    // The position is set after parenting, so the parent change does not have the last say on
    // where the level stands.
    instance->transform().SetParent(m_WorldTransform.Get(), true);
    instance->transform().SetPosition({0, 0, 0});
}

void LevelManager::LoadLevel() {
    m_DebugData = static_cast<bool>(m_DebugReference);
    if (m_DebugData) return;
    DestroyCurrentInstance();
    KorvoSingleton* korvo = KorvoSingleton::Instance();
    m_CurrentLevel = korvo ? korvo->GetLevelToLoad() : 0;
    InstantiateLevel();
    if (PerPuzzleAudioManager* audio = PerPuzzleAudioManager::Instance()) {
        const CompleteLevelData* data = LevelData();
        const LevelPuzzlesData* puzzles = data ? data->m_LevelPuzzleData.Get() : nullptr;
        audio->PlayAmbientClip(puzzles ? puzzles->AudioLoop() : engine::AssetRef<engine::AudioClip>{});
    }
}

// OnLevelReset comes here with the present index. Unlike the overload above, this neither asks the
// SDK which level to load nor calls PlayAmbientClip.
void LevelManager::LoadLevel(int _level) {
    m_CurrentLevel = _level;
    DestroyCurrentInstance();
    InstantiateLevel();
}

void LevelManager::OnLevelReset() { LoadLevel(m_CurrentLevel); }

// Plays the stage m_CurrentPuzzle already points at; the index itself moves in
// OnAnimationFinished.
void LevelManager::ProceedToNextPuzzle() {
    const PuzzleData* entry = CurrentEntry();
    CharacterAndCameraMovementManager* movement = CharacterAndCameraMovementManager::Instance();
    if (!entry || !movement) {
        engine::Log::Error("LevelManager: stage " + std::to_string(m_CurrentPuzzle) + " has no data; nothing to play");
        return;
    }
    if (PerPuzzleAudioManager* audio = PerPuzzleAudioManager::Instance())
        audio->PlayPuzzleLoopClip(entry->m_StartingPuzzleAudioLoop);
    movement->SetPerformAnimation(entry->m_AnimationDelay, entry->m_MovementDuration);
}

void LevelManager::DoIncorrectAnimation() {
    const PuzzleData* entry = CurrentEntry();
    WrongAnimationManager* wrong = WrongAnimationManager::Instance();
    if (!entry || !wrong) {
        engine::Log::Error("LevelManager: stage " + std::to_string(m_CurrentPuzzle) + " has no data; nothing to play");
        return;
    }
    wrong->SetPerformaAnimations(entry->m_IncorrectAnimationDelay, entry->m_IncorrectAnimationDuration);
}

void LevelManager::CheckIfPlaySteps() {
    // Only a stage with a choice has a steps loop.
    if (!HasButtonData()) return;
    if (PerPuzzleAudioManager* audio = PerPuzzleAudioManager::Instance()) audio->PlayStepsLoop();
}

void LevelManager::OnAnimationFinished() {
    // Advanced first, so that the buttons are shown with the new stage current. With 4 entries,
    // finishing entry 2 gives 3 and shows them; finishing entry 3 gives 4, which is not below
    // StageCount, and ends the level.
    ++m_CurrentPuzzle;
    if (m_CurrentPuzzle < StageCount()) {
        if (PuzzleButtonsManager* buttons = PuzzleButtonsManager::Instance()) buttons->SetVisible();
        if (PerPuzzleAudioManager* audio = PerPuzzleAudioManager::Instance()) audio->PlayLevelMusic();
    } else {
        // Raised before the teardown, because DestroyCurrentInstance drops the references and an
        // instantiated level then has no data left to read.
        ESM::Raise(&ESM::OnLevelEnd);
        DestroyCurrentInstance();
    }
    ESM::Raise(&ESM::OnPostAnimationCorrectFinished);
}

bool LevelManager::HasButtonData() const { return CurrentButtonData() != nullptr; }

engine::Vector3 LevelManager::StartPivot_Character() const {
    // Stage 0 starts at the level's own first pivot; later stages start from the movement
    // manager's current pivot, not from the pivot list.
    if (m_CurrentPuzzle == 0) {
        const CompleteLevelData* data = LevelData();
        const LevelPivotData* pivots = data ? data->m_LevelPivotData.Get() : nullptr;
        return pivots ? pivots->GetStartPivot_Character(0) : engine::Vector3{0, 0, 0};
    }
    CharacterAndCameraMovementManager* movement = CharacterAndCameraMovementManager::Instance();
    return movement ? movement->GetCurrentPivot() : engine::Vector3{0, 0, 0};
}

// The target is the pivot one past the stage index: stage 0 walks to pivot 1, stage 2 to pivot 3.
engine::Vector3 LevelManager::EndPivot_Character() const {
    const CompleteLevelData* data = LevelData();
    const LevelPivotData* pivots = data ? data->m_LevelPivotData.Get() : nullptr;
    return pivots ? pivots->GetEndPivot_Character(m_CurrentPuzzle) : engine::Vector3{0, 0, 0};
}

engine::Vector3 LevelManager::GetCharacterPosition(float _lerp) const {
    const PuzzleData* entry = CurrentEntry();
    const engine::Vector3 start = StartPivot_Character();
    // Without movement curves the character holds its start position whatever `_lerp` is.
    if (!entry || !entry->m_CharacterMovementData) return start;
    return entry->m_CharacterMovementData->GetPosition(start, EndPivot_Character(), _lerp);
}

int LevelManager::PuzzlesOnLevel() const {
    const CompleteLevelData* data = LevelData();
    return data && data->m_LevelPuzzleData ? data->m_LevelPuzzleData->GetTotalPuzzles() : 0;
}

// Size of the game's own tuning list, not of the SDK's list that KorvoSingleton counts; without
// the lookup it is 0, not -1.
int LevelManager::GetMaxLevels() const {
    LevelNameAndTuningAux* aux = LevelNameAndTuningAux::Instance();
    return aux ? aux->GetAllLevels() : 0;
}

bool LevelManager::CurrentStageHasPremiumButton() const {
    const PuzzleButtonsData* b = CurrentButtonData();
    return b && b->CanUsePremium();
}

// False means either that A is not marked correct or that the stage has no choice; HasButtonData
// tells the two apart. A and B carry separate flags, so neither follows from the other.
bool LevelManager::CurrentStageIsOptionA() const {
    const PuzzleButtonsData* b = CurrentButtonData();
    return b && b->CorrectOptionA();
}

bool LevelManager::CurrentStageIsOptionB() const {
    const PuzzleButtonsData* b = CurrentButtonData();
    return b && b->CorrectOptionB();
}

// The generated accessors return by value, so a stage without button data can answer with an empty
// reference; returned by const reference, that temporary would dangle.
#define QUILLO_BUTTON_ACCESSOR(Type, Name, Getter)           \
    Type LevelManager::Name() const {                        \
        const PuzzleButtonsData* b = CurrentButtonData();    \
        return b ? b->Getter() : Type{};                     \
    }
QUILLO_BUTTON_ACCESSOR(engine::AssetRef<engine::ObjectTemplate>, CurrentStageOptionA, OptionA)
QUILLO_BUTTON_ACCESSOR(engine::AssetRef<engine::ObjectTemplate>, CurrentStageOptionB, OptionB)
QUILLO_BUTTON_ACCESSOR(engine::AssetRef<engine::ObjectTemplate>, CurrentStageOptionPremium, OptionPremium)
QUILLO_BUTTON_ACCESSOR(engine::AssetRef<engine::AudioClip>, CurrentStageOptionClipA, ClipOptionA)
QUILLO_BUTTON_ACCESSOR(engine::AssetRef<engine::AudioClip>, CurrentStageOptionClipB, ClipOptionB)
QUILLO_BUTTON_ACCESSOR(engine::AssetRef<engine::AudioClip>, CurrentStageOptionClipPremium, ClipOptionPremium)
#undef QUILLO_BUTTON_ACCESSOR
