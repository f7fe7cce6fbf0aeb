#pragma once
// The ears of the scene. The listener's volume and pause are global (one per world):
// they scale and hold every audio source, except that sources set to ignore the
// listener's pause keep playing.
#include "engine/scene/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    // Global volume in [0, 1] (clamped); 1 when there is no world.
    static float volume();
    static void SetVolume(float volume);
    // Global pause of every source that does not ignore it.
    static bool pause();
    static void SetPause(bool paused);
};

}  // namespace engine
