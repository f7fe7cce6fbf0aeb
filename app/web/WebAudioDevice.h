#pragma once
// Sound in the browser: the virtual device mixes in step with game time, and each frame's
// mix is queued on the page's Web Audio context, which the page starts on the first touch
// (browsers allow sound only after one). Until then the mix is dropped.
#include "engine/audio/VirtualDevice.h"

namespace quillo {

class WebAudioDevice : public engine::VirtualDevice {
public:
    WebAudioDevice() : engine::VirtualDevice(48000) {}
    const char* name() const override { return "web audio"; }

protected:
    bool WantsOutput() const override { return true; }
    void Consume(const float* stereo, int frames) override;
};

}  // namespace quillo
