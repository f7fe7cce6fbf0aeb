/*
 * Builds audio test data in memory and measures the result. Generated float samples, interleaved
 * by channel, can be wrapped directly in a clip or encoded as the bytes of a WAV file. Those bytes
 * can then go to disk and come back as raw bytes for comparison. The RMS helper works at the other
 * end: it reduces one channel of a clip to a single level that a test can compare with a computed
 * value.
 */
#pragma once
// Test sounds made on the spot: tones, ramps, and WAV files in several sample formats.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/AssetRef.h"

namespace engine::test {

// `frames` frames of a sine of `hz` at `amplitude`, the same on every channel.
inline std::vector<float> Sine(int64_t frames, int channels, int rate, double hz, float amplitude) {
    std::vector<float> s;
    s.reserve(static_cast<size_t>(frames * channels));
    for (int64_t i = 0; i < frames; ++i) {
        // The phase is computed afresh from the frame index in double, so rounding errors do not
        // add up over a long tone.
        const auto v = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c) s.push_back(v);
    }
    return s;
}

inline AssetRef<AudioClip> MakeClip(std::string name, int channels, int rate, std::vector<float> samples) {
    return AssetRef<AudioClip>(AudioClip::Create(std::move(name), channels, rate, std::move(samples)));
}

// A mono clip of constant value `level` lasting `frames` frames.
inline AssetRef<AudioClip> DcClip(int64_t frames, int rate = 48000, float level = 0.5f) {
    return MakeClip("dc", 1, rate, std::vector<float>(static_cast<size_t>(frames), level));
}

enum class WavEncoding { U8, S16, S24, S32, F32 };

// Appends the low `bytes` bytes of `v`, lowest first. Higher bits are dropped, so a negative
// number widened to 64 bits comes out in two's complement: -2 in 2 bytes is fe ff.
inline void PutLe(std::vector<unsigned char>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
}

// A complete WAV file holding `samples` (interleaved, in [-1, 1]).
inline std::vector<unsigned char> MakeWav(int channels, int rate, WavEncoding enc,
                                          const std::vector<float>& samples) {
    const int bytes = enc == WavEncoding::U8    ? 1
                      : enc == WavEncoding::S16 ? 2
                      : enc == WavEncoding::S24 ? 3
                                                : 4;
    std::vector<unsigned char> data;
    for (float f : samples) {
        // Clamping keeps the scaled values below inside their integer formats.
        const double v = std::fmax(-1.0, std::fmin(1.0, f));
        switch (enc) {
            case WavEncoding::U8:
                // 8-bit WAV samples are unsigned with silence at 128, so -1, 0 and 1 become 1, 128
                // and 255.
                PutLe(data, static_cast<uint64_t>(std::lround(v * 127.0) + 128), 1);
                break;
            case WavEncoding::S16:
                // Scaling by 32767 keeps both ends symmetric: -1 becomes -32767, and -32768 is not
                // produced.
                PutLe(data, static_cast<uint64_t>(static_cast<int64_t>(std::lround(v * 32767.0))), 2);
                break;
            case WavEncoding::S24:
                PutLe(data, static_cast<uint64_t>(static_cast<int64_t>(std::lround(v * 8388607.0))), 3);
                break;
            case WavEncoding::S32:
                PutLe(data, static_cast<uint64_t>(static_cast<int64_t>(std::llround(v * 2147483647.0))), 4);
                break;
            case WavEncoding::F32: {
                const float g = static_cast<float>(v);
                uint32_t bits;
                std::memcpy(&bits, &g, 4);
                PutLe(data, bits, 4);
                break;
            }
        }
    }
    std::vector<unsigned char> w;
    const auto push = [&](const char* tag) {
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<unsigned char>(tag[i]));
    };
    push("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36.
    PutLe(w, 36 + data.size(), 4);
    push("WAVE");
    push("fmt ");
    PutLe(w, 16, 4);
    // Format tag 3 means IEEE float, 1 means integer PCM.
    PutLe(w, enc == WavEncoding::F32 ? 3 : 1, 2);
    PutLe(w, static_cast<uint64_t>(channels), 2);
    PutLe(w, static_cast<uint64_t>(rate), 4);
    PutLe(w, static_cast<uint64_t>(rate * channels * bytes), 4);
    PutLe(w, static_cast<uint64_t>(channels * bytes), 2);
    PutLe(w, static_cast<uint64_t>(bytes * 8), 2);
    push("data");
    PutLe(w, data.size(), 4);
    w.insert(w.end(), data.begin(), data.end());
    return w;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<unsigned char> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Root mean square of channel `ch` of a clip.
inline double Rms(const AudioClip& clip, int ch) {
    const PcmBuffer& p = *clip.pcm();
    // A clip loaded from a file may still be encoded, so its samples must be made ready before At
    // reads them.
    EnsureSamples(p);
    if (p.frames == 0) return 0;
    double sum = 0;
    for (int64_t f = 0; f < p.frames; ++f) sum += static_cast<double>(p.At(f, ch)) * p.At(f, ch);
    return std::sqrt(sum / static_cast<double>(p.frames));
}

}  // namespace engine::test
