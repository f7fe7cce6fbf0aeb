/*
 * Makes the audio components known to the content system by name and attaches the methods that
 * scene controls may call. RegisterComponent returns the entry of the type, and each
 * RegisterOperation adds one method to it under a string. Scenes refer to these strings, so
 * renaming one breaks the content that uses it.
 */
#include "game/audio/AudioTypes.h"

#include "engine/content/Registry.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioSources.h"
#include "game/audio/PerPuzzleAudioManager.h"
#include "game/audio/UISoundHooks.h"

void RegisterGameAudioTypes() {
    using engine::RegisterComponent;
    using engine::RegisterOperation;

    RegisterComponent<AudioSources>("AudioSources");
    auto& manager = RegisterComponent<AudioManager>("AudioManager");
    // For UI controls authored in the scenes.
    RegisterOperation(manager, "ToggleMusic", &AudioManager::ToggleMusic);
    RegisterOperation(manager, "ToggleSFX", &AudioManager::ToggleSFX);
    RegisterOperation(manager, "SetMuteMusic", &AudioManager::SetMuteMusic);
    RegisterOperation(manager, "SetMuteSFX", &AudioManager::SetMuteSFX);
    RegisterOperation(manager, "StopMusic", &AudioManager::StopMusic);
    RegisterOperation(manager, "PlayNextMusicLayer", &AudioManager::PlayNextMusicLayer);
    RegisterOperation(manager, "StopAllLoopsSFX", &AudioManager::StopAllLoopsSFX);
    RegisterOperation(manager, "MuteAll", &AudioManager::MuteAll);
    RegisterOperation(manager, "PauseListener", &AudioManager::PauseListener);
    RegisterOperation(manager, "SetMusicVolume", &AudioManager::SetMusicVolume);
    RegisterOperation(manager, "SetSfxVolume", &AudioManager::SetSfxVolume);
    RegisterOperation(manager, "SetLoopSfxVolume", &AudioManager::SetLoopSfxVolume);
    RegisterOperation(manager, "ModifyPlaybackSpd", &AudioManager::ModifyPlaybackSpd);
    // Only the continue music can be called from a scene; the component's other music methods are
    // reached through hub events or code.
    auto& perPuzzle = RegisterComponent<PerPuzzleAudioManager>("PerPuzzleAudioManager");
    RegisterOperation(perPuzzle, "PlayContinueMusic", &PerPuzzleAudioManager::PlayContinueMusic);
    auto& button = RegisterComponent<AudioSuscribeToUIButton>("AudioSuscribeToUIButton");
    RegisterOperation(button, "Press", &AudioSuscribeToUIButton::Press);
    // This type and the two after it get no operations: they hook themselves to the control on
    // their own object.
    RegisterComponent<AudioSubscribeToUIToggle>("AudioSubscribeToUIToggle");
    RegisterComponent<AudioUIToggleSubscriptor>("AudioUIToggleSubscriptor");
    RegisterComponent<UIButtonSubscribeSound>("UIButtonSubscribeSound");
}
