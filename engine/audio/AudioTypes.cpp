/*
 * Registers the audio components, the clip asset and its file loader with the content registry,
 * along with the AudioSource methods that can be invoked by name.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Registry.h"

namespace engine {

void RegisterAudioTypes() {
    // Set before the registrations run, so every later call, even one made from inside them,
    // returns at once.
    static bool done = false;
    if (done) return;
    done = true;
    auto& source = RegisterComponent<AudioSource>("AudioSource");
    // Operations attach to the entry returned above, so the component has to be registered first.
    RegisterOperation(source, "Play", &AudioSource::Play);
    RegisterOperation(source, "Stop", &AudioSource::Stop);
    RegisterOperation(source, "Pause", &AudioSource::Pause);
    RegisterOperation(source, "UnPause", &AudioSource::UnPause);
    RegisterOperation(source, "SetVolume", &AudioSource::SetVolume);
    RegisterOperation(source, "SetPitch", &AudioSource::SetPitch);
    RegisterOperation(source, "SetMute", &AudioSource::SetMute);
    RegisterOperation(source, "SetLoop", &AudioSource::SetLoop);
    RegisterComponent<AudioListener>("AudioListener");
    RegisterAsset<AudioClip>("AudioClip");
    // A file that does not decode still loads, as an empty clip, with one warning.
    RegisterAssetLoader<AudioClip>({".wav", ".ogg"},
                                   [](const std::filesystem::path& file, std::string& warning) {
                                       return AudioClip::Load(file, warning);
                                   });
}

}  // namespace engine
