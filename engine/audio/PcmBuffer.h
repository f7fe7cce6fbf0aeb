#pragma once
// Decoded sound: interleaved float samples in [-1, 1] at a fixed rate. Immutable once
// built and shared (held by shared_ptr), so the mixer can read it from the audio thread
// while the clip that made it may already have been released.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct PcmBuffer {
    std::vector<float> samples;  // frames * channels values, interleaved
    int64_t frames = 0;          // samples per channel
    int channels = 1;
    int frequency = 44100;  // frames per second

    // Value of channel `ch` at frame `f`; callers keep both in range.
    float At(int64_t f, int ch) const {
        return samples[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(ch)];
    }
};

}  // namespace engine
