#pragma once
// The headless device: the mixer runs on the game thread and its output clock is game
// time itself. At game time t exactly round(t * rate) frames have been mixed, counted
// from the start (no drift from summing float frame times), and a command takes effect
// at the sample of the game time it was issued at, so runs are deterministic.
#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class VirtualDevice : public AudioDevice {
public:
    explicit VirtualDevice(int sampleRate = 48000);
    ~VirtualDevice() override;

    bool Open(const MixerConfig& config) override;
    int sampleRate() const override { return m_Rate; }
    const char* name() const override { return "virtual"; }
    void Submit(const MixerCommand& cmd, double now) override;
    ChannelState ReadChannel(uint32_t channel, double now) override;
    bool OneShotActive(uint32_t slot, double now) override;
    void Update(double now) override { CatchUp(now); }
    uint64_t AppliedCommands() const override { return m_Applied; }
    bool ReadsSamples() const override { return WantsOutput(); }

    // Output frames mixed so far.
    int64_t framesMixed() const { return m_Mixer ? m_Mixer->renderedFrames() : 0; }
    // Brings the mix up to game time `now` (earlier times are ignored).
    void CatchUp(double now);

protected:
    // Devices that keep the output say so; the plain virtual device only advances voices.
    virtual bool WantsOutput() const { return false; }
    // Receives each rendered block of interleaved stereo frames, in order.
    virtual void Consume(const float* /*stereo*/, int /*frames*/) {}

private:
    int m_Rate;
    std::unique_ptr<Mixer> m_Mixer;
    std::vector<float> m_Block;
    uint64_t m_Applied = 0;
};

}  // namespace engine
