#pragma once
// A virtual device that also writes what it mixes to a WAV file (stereo, at the device
// rate), so tests can listen to what the game played. Timing is the virtual device's:
// at game time t the file holds round(t * rate) frames.
#include <filesystem>
#include <string>

#include "engine/audio/VirtualDevice.h"
#include "engine/audio/WavWriter.h"

namespace engine {

class DiskDevice : public VirtualDevice {
public:
    explicit DiskDevice(std::filesystem::path path, int sampleRate = 48000,
                        WavSampleFormat format = WavSampleFormat::Pcm16);
    ~DiskDevice() override;

    // Also creates the file; a file that cannot be written logs an error naming it and
    // the device goes on mixing without output.
    bool Open(const MixerConfig& config) override;
    const char* name() const override { return "disk"; }

    // Finishes the file; later output is dropped. Called by the destructor too.
    void Close();
    const std::filesystem::path& path() const { return m_Path; }
    int64_t framesWritten() const { return m_Writer.framesWritten(); }

protected:
    bool WantsOutput() const override { return m_Writer.isOpen(); }
    void Consume(const float* stereo, int frames) override;

private:
    std::filesystem::path m_Path;
    WavSampleFormat m_Format;
    WavWriter m_Writer;
};

}  // namespace engine
