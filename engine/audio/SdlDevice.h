#pragma once
// The desktop device: SDL2 pulls the mix on its audio thread. Where no sound card can be
// opened it falls back to SDL's dummy driver, which consumes output at the same pace.
#include <string>

#include "engine/audio/ThreadedDevice.h"

namespace engine {

class SdlDevice : public ThreadedDevice {
public:
    struct Options {
        int sampleRate = 48000;
        int bufferFrames = 1024;  // frames per audio-thread block
        std::string driver;       // SDL audio driver; empty: SDL's choice, then "dummy"
    };
    SdlDevice();
    explicit SdlDevice(Options options);
    ~SdlDevice() override;
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;

    // Opens the output and starts the audio thread; false (with an error logged) when no
    // driver, not even the dummy one, could be opened.
    bool Open(const MixerConfig& config) override;
    const char* name() const override { return "sdl"; }
    // The SDL driver in use ("pulseaudio", "alsa", "dummy", ...), empty before Open.
    const std::string& driver() const { return m_Driver; }

private:
    bool TryOpen(const char* driver);
    void CloseDevice();

    Options m_Options;
    std::string m_Driver;
    uint32_t m_Device = 0;
    bool m_SubsystemUp = false;
};

}  // namespace engine
