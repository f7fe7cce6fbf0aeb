/*
 * Drives a mixer from game time instead of a sound card. Submit and the read calls first go
 * through CatchUp, which turns the time into a frame total and moves the mixer forward by the
 * difference. Commands and reads therefore land on the frame of their own time.
 */
#include "engine/audio/VirtualDevice.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr int kBlockFrames = 1024;
}

VirtualDevice::VirtualDevice(int sampleRate) : m_Rate(sampleRate > 0 ? sampleRate : 48000) {}

VirtualDevice::~VirtualDevice() = default;

bool VirtualDevice::Open(const MixerConfig& config) {
    MixerConfig c = config;
    c.sampleRate = m_Rate;
    m_Mixer = std::make_unique<Mixer>(c);
    m_Block.assign(2 * kBlockFrames, 0.f);
    return true;
}

void VirtualDevice::CatchUp(double now) {
    // Written as a negation so that NaN is rejected too.
    if (!m_Mixer || !(now > 0)) return;
    const double target = std::floor(now * m_Rate + 0.5);
    if (!(target < 9e18)) return;
    const int64_t left = static_cast<int64_t>(target) - m_Mixer->renderedFrames();
    if (left <= 0) return;
    if (!WantsOutput()) {
        m_Mixer->Advance(left);
        return;
    }
    // With 2500 frames left the blocks are 1024, 1024 and 452, so m_Block is never overrun.
    for (int64_t done = 0; done < left;) {
        const int n = static_cast<int>(std::min<int64_t>(kBlockFrames, left - done));
        m_Mixer->Render(m_Block.data(), n);
        Consume(m_Block.data(), n);
        done += n;
    }
}

void VirtualDevice::Submit(const MixerCommand& cmd, double now) {
    if (!m_Mixer) return;
    CatchUp(now);
    m_Mixer->Apply(cmd);
    ++m_Applied;
}

ChannelState VirtualDevice::ReadChannel(uint32_t channel, double now) {
    if (!m_Mixer) return {};
    CatchUp(now);
    return m_Mixer->channel(channel);
}

bool VirtualDevice::OneShotActive(uint32_t slot, double now) {
    if (!m_Mixer) return false;
    CatchUp(now);
    return m_Mixer->oneShotActive(slot);
}

}  // namespace engine
