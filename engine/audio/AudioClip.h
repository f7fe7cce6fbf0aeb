#pragma once
// A sound asset: decoded float samples with their rate and channel count. Loaded from WAV
// or Ogg Vorbis files, or made in code. A file that cannot be decoded gives an empty
// clip (no samples), which plays as silence and ends at once. An Ogg Vorbis file is only
// checked and measured when read; its samples are decoded when first needed (EnsureSamples).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/PcmBuffer.h"
#include "engine/content/Asset.h"

namespace engine {

class AudioClip : public Asset {
public:
    // An empty clip.
    AudioClip();

    // A clip made in code from interleaved samples; an incomplete last frame is dropped,
    // and bad channel counts or rates give an empty clip with a warning naming it.
    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                             std::vector<float> samples);
    // Decodes WAV or Ogg Vorbis bytes (told apart by their contents). Bad input gives an
    // empty clip and sets `warning` to what is wrong; it never throws.
    static std::shared_ptr<AudioClip> Decode(std::span<const unsigned char> bytes, std::string& warning);
    // Reads and decodes a file, naming the clip after it; like Decode, `warning` says what
    // is wrong (the caller names the file: the content loader gives its asset path).
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, std::string& warning);
    // Load decodes Ogg files at once when set (for content checks, which must find damage
    // anywhere in a stream); by default it leaves them for EnsureSamples.
    static void SetDecodeOnLoad(bool now);

    // Length in seconds (samples / frequency).
    float length() const;
    // Frames per channel.
    int64_t samples() const { return m_Pcm->frames; }
    int frequency() const { return m_Pcm->frequency; }
    int channels() const { return m_Pcm->channels; }
    bool empty() const { return m_Pcm->frames == 0; }
    // The samples, shared with the mixer; they may still be encoded (see EnsureSamples).
    const std::shared_ptr<const PcmBuffer>& pcm() const { return m_Pcm; }

private:
    std::shared_ptr<const PcmBuffer> m_Pcm;
};

// Decodes `pcm`'s samples if they are still encoded (at most once; game thread only). A
// stream that turns out damaged, or longer or shorter than its pages said, keeps the length
// it was read with, as silence where samples are missing, and logs a warning naming it.
// Afterwards pcm.samples holds frames * channels values.
void EnsureSamples(const PcmBuffer& pcm);

}  // namespace engine
