/*
 * Enters the game's components and assets in the engine's registry under string names, together
 * with the methods that can be called by name. One guarded function does it all: engine types
 * first, then the game types group by group, with actions, visual and motion reactions and audio
 * handed to helpers of their own. RegisterComponent returns a reference to what it registered, and
 * RegisterOperation takes that reference to attach a named method. A type with no operations
 * simply drops it.
 */
#include "game/GameTypes.h"

#include "engine/content/EngineTypes.h"
#include "engine/content/Registry.h"
#include "game/actions/AnimEventSubscriptor.h"
#include "game/ambient/AmbientBehaviours.h"
#include "game/anim/StageClipSetter.h"
#include "game/audio/AudioTypes.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/GameplayConductor.h"
#include "game/core/KorvoSingleton.h"
#include "game/core/LevelAux.h"
#include "game/core/LevelCameraTrackManager.h"
#include "game/core/LevelData.h"
#include "game/core/LevelManager.h"
#include "game/core/OutcomeManagers.h"
#include "game/economy/CurrencyUI.h"
#include "game/economy/EconomyManager.h"
#include "game/looks/ColorBackgroundManager.h"
#include "game/looks/QuilloLooks.h"
#include "game/reactions/AnimationEventDelegate.h"
#include "game/reactions/CharacterPartsReference.h"
#include "game/reactions/VisualReactions.h"
#include "game/reactions/MotionReactions.h"
#include "game/ui/DialogueBox.h"
#include "game/ui/LanguageData.h"
#include "game/ui/LanguageManager.h"
#include "game/ui/LevelSelect.h"
#include "game/ui/PuzzleButtonsManager.h"
#include "game/ui/UIContinueManager.h"
#include "game/ui/UILevelProgressionManager.h"
#include "game/ui/UIScreensManager.h"

// To add a type, include its header and register it here or in one of the helpers called below.
// The guard is a plain bool without a lock, so calls must not overlap across threads.
void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    // Set before the work starts: a call made while registration is still running returns at once,
    // and an exception partway would not lead to a second attempt.
    done = true;
    // Brings in the engine's types as well, so a caller needs no separate call for them.
    engine::RegisterEngineTypes();
    using engine::RegisterAsset;
    using engine::RegisterComponent;
    using engine::RegisterOperation;

    // Throughout this function the registered name equals the class name, but the compiler does
    // not tie the two together. Renaming a class leaves its string as it was, and changing the
    // string changes the name the type is registered under.
    RegisterComponent<EventSubscriptionManager>("EventSubscriptionManager");
    RegisterComponent<EventSubscriptionBehaviour>("EventSubscriptionBehaviour");

    // Assets and components go through different templates, so the choice of call decides which
    // kind a name stands for.
    RegisterAsset<LanguageData>("LanguageData");
    RegisterAsset<PuzzleButtonsData>("PuzzleButtonsData");
    RegisterAsset<ObjectMovementData>("ObjectMovementData");
    RegisterAsset<LevelPuzzlesData>("LevelPuzzlesData");
    RegisterAsset<AnimationData>("AnimationData");
    RegisterAsset<LevelNameAndTuningData>("LevelNameAndTuningData");
    // From here on these are components, although several names end in Data like the assets above.
    // Go by the call, not by the name.
    RegisterComponent<LevelPivotData>("LevelPivotData");
    RegisterComponent<CompleteLevelData>("CompleteLevelData");
    RegisterComponent<LevelNameAndTuningAux>("LevelNameAndTuningAux");
    RegisterComponent<LevelCarrierAux>("LevelCarrierAux");

    RegisterComponent<KorvoSingleton>("KorvoSingleton");
    RegisterComponent<LoadGameplayOnKorvoLoad>("LoadGameplayOnKorvoLoad");
    RegisterComponent<LevelManager>("LevelManager");
    RegisterComponent<CharacterAndCameraMovementManager>("CharacterAndCameraMovementManager");
    RegisterComponent<WrongAnimationManager>("WrongAnimationManager");

    // The `auto&` matters: plain `auto` would make `buttons` a copy, and the operations would be
    // attached to that instead of the registered entry.
    auto& buttons = RegisterComponent<PuzzleButtonsManager>("PuzzleButtonsManager");
    // Each operation pairs a string with a member pointer. The compiler checks that the method
    // exists but not that the string matches it, so a swapped pair would still build.
    RegisterOperation(buttons, "OptionA", &PuzzleButtonsManager::OptionA);
    RegisterOperation(buttons, "OptionB", &PuzzleButtonsManager::OptionB);
    RegisterOperation(buttons, "OptionPremium", &PuzzleButtonsManager::OptionPremium);

    // Only the methods listed here become operations of UIScreensManager; a new public method is
    // not callable by name until it gets a line of its own.
    auto& screens = RegisterComponent<UIScreensManager>("UIScreensManager");
    RegisterOperation(screens, "ShowLevelSelection", &UIScreensManager::ShowLevelSelection);
    RegisterOperation(screens, "ShowMainMenu", &UIScreensManager::ShowMainMenu);
    RegisterOperation(screens, "ShowSettings", &UIScreensManager::ShowSettings);
    RegisterOperation(screens, "ShowRate", &UIScreensManager::ShowRate);
    RegisterOperation(screens, "WillRate", &UIScreensManager::WillRate);
    RegisterComponent<CamerasManager>("CamerasManager");
    auto& tracks = RegisterComponent<LevelCameraTrackManager>("LevelCameraTrackManager");
    // The operation belongs to LevelCameraTrackManager; CamerasManager just above is registered
    // without any.
    RegisterOperation(tracks, "SetTrack", &LevelCameraTrackManager::SetTrack);
    RegisterComponent<UIContinueManager>("UIContinueManager");
    RegisterComponent<UILevelProgressionManager>("UILevelProgressionManager");

    // None of the economy types gets an operation here, so the returned references are not kept.
    RegisterComponent<EconomyManager>("EconomyManager");
    RegisterComponent<CurrencyDisplay>("CurrencyDisplay");
    RegisterComponent<ButtonAddCurrency>("ButtonAddCurrency");
    RegisterComponent<ButtonSubtractCurrency>("ButtonSubtractCurrency");
    RegisterComponent<ObjectDisableOnCannotAfford>("ObjectDisableOnCannotAfford");
    RegisterComponent<UIButtonMultiplyCurrency>("UIButtonMultiplyCurrency");
    RegisterComponent<UIButtonClaimWithVideorewardManager>("UIButtonClaimWithVideorewardManager");
    RegisterComponent<UIButtonTurnOffAds>("UIButtonTurnOffAds");
    RegisterComponent<UIDIsplayWinnings>("UIDIsplayWinnings");

    RegisterComponent<ColorBackgroundManager>("ColorBackgroundManager");
    // SetDefaults and CheckOverrides are the only operations in this group; the types after it are
    // registered by name alone.
    auto& looks = RegisterComponent<QuilloMaterialManager>("QuilloMaterialManager");
    RegisterOperation(looks, "SetDefaults", &QuilloMaterialManager::SetDefaults);
    RegisterOperation(looks, "CheckOverrides", &QuilloMaterialManager::CheckOverrides);
    RegisterComponent<EmotionParticleManager>("EmotionParticleManager");
    RegisterComponent<NonGameplayFXManager>("NonGameplayFXManager");
    RegisterComponent<HapticFeedbackManager>("HapticFeedbackManager");
    RegisterComponent<RateUsButton>("RateUsButton");
    RegisterComponent<DiscordButton>("DiscordButton");

    RegisterComponent<UILevelSelectPopulator>("UILevelSelectPopulator");
    // LoadLevel is attached to the button component, not to UILevelSelectPopulator.
    auto& levelButton = RegisterComponent<ButtonLevelLoad>("ButtonLevelLoad");
    RegisterOperation(levelButton, "LoadLevel", &ButtonLevelLoad::LoadLevel);
    RegisterComponent<UICurrentLevelDisplay>("UICurrentLevelDisplay");

    // Reactions: kinds register with this base, so their Execute is found by name.
    auto& reaction = RegisterComponent<AnimationEventDelegate>("AnimationEventDelegate");
    // The one operation whose name differs from its method: "Execute" runs RunExecute. Keep the
    // string when renaming the method.
    RegisterOperation(reaction, "Execute", &AnimationEventDelegate::RunExecute);
    RegisterOperation(reaction, "ResetMe", &AnimationEventDelegate::ResetMe);
    RegisterOperation(reaction, "StartLevel", &AnimationEventDelegate::StartLevel);
    RegisterComponent<CharacterPartsReference>("CharacterPartsReference");
    // This call and the two reaction helpers below come after AnimationEventDelegate because the
    // reaction kinds register with it as their base, so its entry has to exist first.
    RegisterActionTypes();
    RegisterVisualReactionTypes();
    RegisterMotionReactionTypes();

    auto& clips = RegisterComponent<StageClipSetter>("StageClipSetter");
    RegisterOperation(clips, "SetAnimationClipsInvoke", &StageClipSetter::SetAnimationClipsInvoke);
    // A separate class with an entry of its own. Both setters use the same operation name, which
    // is told apart by the entry it is attached to, so passing `clips` here would put it on the
    // wrong type.
    auto& clips2 = RegisterComponent<n_StageClipSetter>("n_StageClipSetter");
    RegisterOperation(clips2, "SetAnimationClipsInvoke", &n_StageClipSetter::SetAnimationClipsInvoke);

    auto& languages = RegisterComponent<LanguageManager>("LanguageManager");
    RegisterOperation(languages, "CycleLanguages", &LanguageManager::CycleLanguages);
    RegisterComponent<UITextTranslator>("UITextTranslator");
    RegisterComponent<UIEndOfLevelText>("UIEndOfLevelText");
    auto& bubble = RegisterComponent<DialogueBox>("DialogueBox");
    // Both ways of hiding are operations of the box itself; DialogueBoxManager offers none.
    RegisterOperation(bubble, "Hide", &DialogueBox::Hide);
    RegisterOperation(bubble, "HideImmediate", &DialogueBox::HideImmediate);
    RegisterComponent<DialogueBoxManager>("DialogueBoxManager");

    // In this group only SineWaveAnimation and PlayParticles have operations, so only their
    // references are kept.
    RegisterComponent<FollowObject>("FollowObject");
    RegisterComponent<FreezeRotation>("FreezeRotation");
    RegisterComponent<LookAtCamera>("LookAtCamera");
    RegisterComponent<LineRendererPositions>("LineRendererPositions");
    RegisterComponent<MainCharacterVisibility>("MainCharacterVisibility");
    RegisterComponent<MoveUpDownOverLifetime>("MoveUpDownOverLifetime");
    RegisterComponent<RotateOverLifetime>("RotateOverLifetime");
    RegisterComponent<RotateOnSpawn>("RotateOnSpawn");
    auto& sine = RegisterComponent<SineWaveAnimation>("SineWaveAnimation");
    RegisterOperation(sine, "StartMovement", &SineWaveAnimation::StartMovement);
    RegisterOperation(sine, "StopMovement", &SineWaveAnimation::StopMovement);
    RegisterComponent<SelfDestroyOnTime>("SelfDestroyOnTime");
    RegisterComponent<ShowFPSAux>("ShowFPSAux");
    auto& particles = RegisterComponent<PlayParticles>("PlayParticles");
    RegisterOperation(particles, "ReproduceParticles", &PlayParticles::ReproduceParticles);
    RegisterComponent<AssignPlayerToCameraLookAt>("AssignPlayerToCameraLookAt");
    RegisterComponent<AnimationLoader>("AnimationLoader");
    // The lower-case first letter is the same in the class and in the string.
    RegisterComponent<sliderMaterial>("sliderMaterial");

    // Holds the most operations of any type in this function. If one of these methods gains an
    // overload, its bare member pointer can become ambiguous and may need a cast to pick the right
    // one.
    auto& conductor = RegisterComponent<GameplayConductor>("GameplayConductor");
    RegisterOperation(conductor, "PlayLevel", &GameplayConductor::PlayLevel);
    RegisterOperation(conductor, "PlaySpecificLevel", &GameplayConductor::PlaySpecificLevel);
    RegisterOperation(conductor, "ResetLevel", &GameplayConductor::ResetLevel);
    RegisterOperation(conductor, "ResetPuzzle", &GameplayConductor::ResetPuzzle);
    RegisterOperation(conductor, "ResetPuzzleVideo", &GameplayConductor::ResetPuzzleVideo);
    RegisterOperation(conductor, "NextLevel", &GameplayConductor::NextLevel);
    RegisterOperation(conductor, "ExitLevel", &GameplayConductor::ExitLevel);

    // Runs under the same guard as the rest, so this function calls it at most once.
    RegisterGameAudioTypes();
}
