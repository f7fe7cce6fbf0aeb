#include "game/GameTypes.h"

#include "engine/content/EngineTypes.h"
#include "engine/content/Registry.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/GameplayConductor.h"
#include "game/core/KorvoSingleton.h"
#include "game/core/LevelAux.h"
#include "game/core/LevelData.h"
#include "game/core/LevelManager.h"
#include "game/core/OutcomeManagers.h"
#include "game/ui/LanguageData.h"
#include "game/ui/PuzzleButtonsManager.h"

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterEngineTypes();
    using engine::RegisterAsset;
    using engine::RegisterComponent;
    using engine::RegisterOperation;

    RegisterComponent<EventSubscriptionManager>("EventSubscriptionManager");
    RegisterComponent<EventSubscriptionBehaviour>("EventSubscriptionBehaviour");

    RegisterAsset<LanguageData>("LanguageData");
    RegisterAsset<PuzzleButtonsData>("PuzzleButtonsData");
    RegisterAsset<ObjectMovementData>("ObjectMovementData");
    RegisterAsset<LevelPuzzlesData>("LevelPuzzlesData");
    RegisterAsset<AnimationData>("AnimationData");
    RegisterAsset<LevelNameAndTuningData>("LevelNameAndTuningData");
    RegisterComponent<LevelPivotData>("LevelPivotData");
    RegisterComponent<CompleteLevelData>("CompleteLevelData");
    RegisterComponent<LevelNameAndTuningAux>("LevelNameAndTuningAux");
    RegisterComponent<LevelCarrierAux>("LevelCarrierAux");

    RegisterComponent<KorvoSingleton>("KorvoSingleton");
    RegisterComponent<LoadGameplayOnKorvoLoad>("LoadGameplayOnKorvoLoad");
    RegisterComponent<LevelManager>("LevelManager");
    RegisterComponent<CharacterAndCameraMovementManager>("CharacterAndCameraMovementManager");
    RegisterComponent<WrongAnimationManager>("WrongAnimationManager");

    auto& buttons = RegisterComponent<PuzzleButtonsManager>("PuzzleButtonsManager");
    RegisterOperation(buttons, "OptionA", &PuzzleButtonsManager::OptionA);
    RegisterOperation(buttons, "OptionB", &PuzzleButtonsManager::OptionB);
    RegisterOperation(buttons, "OptionPremium", &PuzzleButtonsManager::OptionPremium);

    auto& conductor = RegisterComponent<GameplayConductor>("GameplayConductor");
    RegisterOperation(conductor, "PlayLevel", &GameplayConductor::PlayLevel);
    RegisterOperation(conductor, "PlaySpecificLevel", &GameplayConductor::PlaySpecificLevel);
    RegisterOperation(conductor, "ResetLevel", &GameplayConductor::ResetLevel);
    RegisterOperation(conductor, "ResetPuzzle", &GameplayConductor::ResetPuzzle);
    RegisterOperation(conductor, "ResetPuzzleVideo", &GameplayConductor::ResetPuzzleVideo);
    RegisterOperation(conductor, "NextLevel", &GameplayConductor::NextLevel);
    RegisterOperation(conductor, "ExitLevel", &GameplayConductor::ExitLevel);
}
