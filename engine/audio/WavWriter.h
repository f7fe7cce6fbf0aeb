#pragma once
// Streams float frames into a WAV file (16-bit PCM or 32-bit float); the header's sizes
// are filled in on Close.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace engine {

enum class WavSampleFormat { Pcm16, Float32 };

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { Close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates (truncates) `path`; false with `error` set when it cannot be written.
    bool Open(const std::filesystem::path& path, int sampleRate, int channels, WavSampleFormat format,
              std::string& error);
    // Appends `frames` interleaved frames; 16-bit output clamps to [-1, 1]. False on a
    // write error (the writer then stops writing).
    bool Write(const float* samples, int64_t frames);
    // Finishes the header and closes the file; false when that failed. Safe to repeat.
    bool Close();

    bool isOpen() const { return m_File != nullptr; }
    int64_t framesWritten() const { return m_Frames; }

private:
    bool WriteHeader();

    std::FILE* m_File = nullptr;
    int m_Rate = 0;
    int m_Channels = 0;
    WavSampleFormat m_Format = WavSampleFormat::Pcm16;
    int64_t m_Frames = 0;
    bool m_Failed = false;
};

}  // namespace engine
