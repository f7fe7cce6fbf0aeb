#pragma once
// One per staged level: plays one of the level's camera timelines with the main camera bound
// to its camera track; reactions of the level switch tracks by index.
#include <vector>

#include "engine/anim/CameraBrain.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/anim/TimelineAsset.h"
#include "engine/content/AssetRef.h"
#include "engine/scene/Behaviour.h"

class LevelCameraTrackManager : public engine::Behaviour {
public:
    void Awake() override;
    // Plays timeline `i` from 0 with the main camera on its second track; the running one is
    // not restarted. An index outside the list, a timeline without a second track, or no
    // director or camera brain warns and changes nothing.
    void SetTrack(int i);
    int CurrentIndex() const { return currentIndex; }

    template <class V>
    void Fields(V& v) {
        v("dir", dir);
        v("levelTimelines", levelTimelines);
    }

    engine::Ref<engine::PlayableDirector> dir;
    std::vector<engine::AssetRef<engine::TimelineAsset>> levelTimelines;

private:
    engine::Ref<engine::CameraBrain> maincam;
    const engine::TrackAsset* currentTrack = nullptr;
    int currentIndex = -1;
};
