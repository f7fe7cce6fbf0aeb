/*
 * Switches the level's camera between timelines on a single director. Awake looks up the camera
 * brain once, and SetTrack checks everything it needs before it touches the director, so a refused
 * request leaves the running timeline alone.
 */
#include "game/core/LevelCameraTrackManager.h"

#include <string>

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"

void LevelCameraTrackManager::Awake() {
    if (engine::GameObject* cam = engine::GameObject::FindWithTag("MainCamera"))
        maincam = cam->GetComponent<engine::CameraBrain>();
}

void LevelCameraTrackManager::SetTrack(int i) {
    // currentIndex starts at -1, so SetTrack(-1) before the first switch returns here without the
    // warning below.
    if (i == currentIndex) return;
    const std::string who = gameObject().GetName() + ": SetTrack(" + std::to_string(i) + ")";
    if (i < 0 || i >= static_cast<int>(levelTimelines.size()) || !levelTimelines[static_cast<size_t>(i)]) {
        engine::Log::Warning(who + ": no timeline at that index (" + std::to_string(levelTimelines.size()) +
                             " in the list); nothing changes");
        return;
    }
    const engine::AssetRef<engine::TimelineAsset>& timeline = levelTimelines[static_cast<size_t>(i)];
    engine::PlayableDirector* director = dir.Get();
    if (!director || !maincam || !timeline->GetOutputTrack(1)) {
        engine::Log::Warning(who + (!director ? ": no director" : !maincam ? ": no camera brain on the main camera"
                                                                           : ": the timeline has no second track") +
                             "; nothing changes");
        return;
    }
    director->SetPlayableAsset(timeline);
    // Stored only after the checks have passed, so a refused index can be asked for again.
    currentIndex = i;
    currentTrack = timeline->GetOutputTrack(1);
    director->SetGenericBinding(currentTrack, maincam.Get());
    // Rewinds explicitly, so the new timeline does not depend on the time the director had
    // reached.
    director->SetTime(0);
    director->Play();
}
