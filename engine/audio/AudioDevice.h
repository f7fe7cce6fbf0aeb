#pragma once
// Where the mix goes and which thread runs the mixer. The audio system talks to exactly
// one device from the game thread; every call below is made on that thread.
#include <cstdint>

#include "engine/audio/Mixer.h"

namespace engine {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Called once, before anything else. The device builds its mixer from `config` (it
    // may use its own output rate). False when it cannot run; the system then falls
    // back to a virtual device.
    virtual bool Open(const MixerConfig& config) = 0;
    // Output frames per second (valid after Open).
    virtual int sampleRate() const = 0;
    // Short name for log lines.
    virtual const char* name() const = 0;

    // Hands one command to the mixer, issued at game time `now` (seconds).
    virtual void Submit(const MixerCommand& cmd, double now) = 0;
    // Channel and one-shot state as the game sees it at game time `now`.
    virtual ChannelState ReadChannel(uint32_t channel, double now) = 0;
    virtual bool OneShotActive(uint32_t slot, double now) = 0;
    // True once the mixer itself has let go of the one-shot in `slot`, so its clip may be
    // freed. A device whose mixer runs elsewhere answers from what that mixer published,
    // never from the game thread's prediction.
    virtual bool OneShotReleased(uint32_t slot, double now) { return !OneShotActive(slot, now); }
    // Once per frame, after the frame's game code ran.
    virtual void Update(double now) = 0;
    // How many submitted commands the mixer has applied: a clip referenced only by
    // earlier commands is no longer read by the mixer.
    virtual uint64_t AppliedCommands() const = 0;
    // False for a device whose mixer only advances voices and never reads a sample: clips
    // played through it stay encoded.
    virtual bool ReadsSamples() const { return true; }
};

}  // namespace engine
