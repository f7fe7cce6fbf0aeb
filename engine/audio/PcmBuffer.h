#pragma once
// Decoded sound: interleaved float samples in [-1, 1] at a fixed rate. Immutable once
// built and shared (held by shared_ptr), so the mixer can read it from the audio thread
// while the clip that made it may already have been released.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The still encoded bytes of a clip read from a file, and its name for warnings.
struct EncodedPcm {
    std::vector<unsigned char> bytes;
    std::string name;
};

struct PcmBuffer {
    std::vector<float> samples;  // frames * channels values, interleaved
    int64_t frames = 0;          // samples per channel
    int channels = 1;
    int frequency = 44100;  // frames per second
    // Set while the samples of a clip read from a file are still encoded: frames, channels
    // and frequency are known, `samples` is empty until EnsureSamples (AudioClip.h) decodes
    // them on the game thread, before any voice that reads them can be heard.
    std::shared_ptr<const EncodedPcm> encoded;

    // Value of channel `ch` at frame `f`; callers keep both in range.
    float At(int64_t f, int ch) const {
        return samples[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(ch)];
    }
};

}  // namespace engine
