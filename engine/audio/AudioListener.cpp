/*
 * Forwards the global volume and pause to the current audio system; without one, reads answer full
 * volume and not paused, and writes are dropped.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace engine {

float AudioListener::volume() {
    const auto sys = AudioSystem::Current();
    return sys ? sys->listenerVolume() : 1.f;
}

void AudioListener::SetVolume(float volume) {
    if (const auto sys = AudioSystem::Current()) sys->SetListenerVolume(volume);
}

bool AudioListener::pause() {
    const auto sys = AudioSystem::Current();
    return sys && sys->listenerPaused();
}

void AudioListener::SetPause(bool paused) {
    if (const auto sys = AudioSystem::Current()) sys->SetListenerPause(paused);
}

}  // namespace engine
