#pragma once
// Content registration of the audio types (components, operations, clip loader).

namespace engine {

// Registers AudioSource, AudioListener and AudioClip (loaded from .wav and .ogg files).
void RegisterAudioTypes();

}  // namespace engine
