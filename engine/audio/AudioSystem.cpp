/*
 * Forms the game-thread half of a world's audio: it hands out channels, turns requests into
 * numbered mixer commands, and owns the clip buffers those commands point to. Commands carry raw
 * pointers, so a replaced buffer moves from the channel table to a retired list and is freed only
 * once the device's applied count has reached its number. One-shots hold their buffers in slots
 * until the device lets go of them. An after-frame hook on the world drives Update and holds an
 * owning reference, while a static list finds a world's system.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/VirtualDevice.h"
#include "engine/runtime/Log.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
struct Entry {
    World* world;
    // Weak, so the list never keeps a system alive; stale entries go when Make next runs.
    std::weak_ptr<AudioSystem> system;
};
std::vector<Entry>& Systems() {
    static std::vector<Entry> systems;
    return systems;
}
}  // namespace

// The world has no teardown callback for subsystems, so the frame hook owns the system:
// the hook is destroyed with its world, and this token then cuts the system loose.
struct AudioSystem::HookToken {
    // No ownership cycle arises, since the system keeps only the hook's id.
    std::shared_ptr<AudioSystem> system;
    ~HookToken() {
        system->m_World = nullptr;
        system->m_HookId = 0;
    }
};

AudioSystem::AudioSystem(World* world, std::unique_ptr<AudioDevice> device, Options options)
    : m_World(world), m_Device(std::move(device)) {
    options.maxChannels = std::max(options.maxChannels, 1);
    options.maxOneShots = std::max(options.maxOneShots, 0);
    MixerConfig config;
    config.maxChannels = options.maxChannels;
    config.maxOneShots = options.maxOneShots;
    if (!m_Device || !m_Device->Open(config)) {
        if (m_Device)
            Log::Error(std::string("Audio: the ") + m_Device->name() +
                       " device cannot open; audio is silent");
        // The fallback opens with the same limits, so the tables sized below match the mixer's
        // channel and slot indices.
        m_Device = std::make_unique<VirtualDevice>();
        m_Device->Open(config);
    }
    m_ChannelUsed.assign(static_cast<size_t>(options.maxChannels), 0);
    m_ChannelClips.resize(static_cast<size_t>(options.maxChannels));
    m_Slots.resize(static_cast<size_t>(options.maxOneShots));
}

AudioSystem::~AudioSystem() {
    // The device goes first: an audio thread may still read the clips held below.
    m_Device.reset();
}

std::shared_ptr<AudioSystem> AudioSystem::Make(World& world, std::unique_ptr<AudioDevice> device,
                                               Options options) {
    std::shared_ptr<AudioSystem> sys(new AudioSystem(&world, std::move(device), options));
    auto token = std::make_shared<HookToken>();
    token->system = sys;
    // Copies of the callback share one token, so its destructor runs once, when the last copy is
    // gone.
    sys->m_HookId = world.AddFrameHook(FramePhase::AfterFrame, [token](float) { token->system->Update(); });
    auto& all = Systems();
    // Dropping this world's earlier entry keeps one system per world in the list, so ForWorld
    // finds the newest.
    std::erase_if(all, [&](const Entry& e) { return e.world == &world || e.system.expired(); });
    all.push_back({&world, sys});
    return sys;
}

std::shared_ptr<AudioSystem> AudioSystem::ForWorld(World& world) {
    for (const Entry& e : Systems()) {
        if (e.world != &world) continue;
        // A system outliving its world (held elsewhere) is not the one of a new world at
        // the same address.
        if (auto sys = e.system.lock(); sys && sys->m_World == &world) return sys;
    }
    return Make(world, std::make_unique<VirtualDevice>(), {});
}

std::shared_ptr<AudioSystem> AudioSystem::Current() {
    World* w = World::Current();
    return w ? ForWorld(*w) : nullptr;
}

std::shared_ptr<AudioSystem> AudioSystem::Install(World& world, std::unique_ptr<AudioDevice> device,
                                                  Options options) {
    for (const Entry& e : Systems()) {
        auto old = e.system.lock();
        if (e.world != &world || !old || old->m_World != &world) continue;
        if (old->channelsInUse() > 0) {
            Log::Warning("Audio: a new device replaces one that " + std::to_string(old->channelsInUse()) +
                         " audio sources still use; they stay on the old one");
        }
        if (old->m_HookId) world.RemoveFrameHook(old->m_HookId);
    }
    return Make(world, std::move(device), options);
}

double AudioSystem::now() const {
    // Caching the time on each read leaves the last seen value to return after m_World is cleared.
    if (m_World) m_LastTime = m_World->time();
    return m_LastTime;
}

// Returns the command's number, counted from 1: the third command gets 3 and counts as applied
// once AppliedCommands() is at least 3.
uint64_t AudioSystem::Submit(const MixerCommand& cmd) {
    m_Device->Submit(cmd, now());
    return ++m_Sent;
}

// Call this after submitting the command that replaces the clip, since the buffer is stamped with
// the latest number. If that command was number 7, Update frees the buffer at an applied count of
// 7 or more.
void AudioSystem::Retire(std::shared_ptr<const PcmBuffer> clip) {
    if (clip) m_Retired.push_back({m_Sent, std::move(clip)});
}

void AudioSystem::SetListenerVolume(float volume) {
    // NaN fails the comparison and becomes 0.
    m_ListenerVolume = volume >= 0.f ? std::min(volume, 1.f) : 0.f;
    MixerCommand c;
    c.type = MixerCommand::Type::SetListener;
    c.volume = m_ListenerVolume;
    c.paused = m_ListenerPaused;
    Submit(c);
}

void AudioSystem::SetListenerPause(bool paused) {
    m_ListenerPaused = paused;
    // One command carries both volume and pause, so the stored volume is sent again with the new
    // flag.
    SetListenerVolume(m_ListenerVolume);
}

int32_t AudioSystem::AcquireChannel() {
    for (size_t i = 0; i < m_ChannelUsed.size(); ++i) {
        if (m_ChannelUsed[i]) continue;
        m_ChannelUsed[i] = 1;
        ++m_ChannelsInUse;
        return static_cast<int32_t>(i);
    }
    return -1;
}

void AudioSystem::ReleaseChannel(uint32_t channel) {
    // Ignoring a channel that is already free keeps the in-use count from dropping twice.
    if (channel >= m_ChannelUsed.size() || !m_ChannelUsed[channel]) return;
    MixerCommand c;
    c.type = MixerCommand::Type::Release;
    c.channel = channel;
    Submit(c);
    Retire(std::exchange(m_ChannelClips[channel], nullptr));
    m_ChannelUsed[channel] = 0;
    --m_ChannelsInUse;
}

void AudioSystem::SetClip(uint32_t channel, std::shared_ptr<const PcmBuffer> clip) {
    if (channel >= m_ChannelClips.size()) return;
    MixerCommand c;
    c.type = MixerCommand::Type::SetClip;
    c.channel = channel;
    c.clip = clip.get();
    Submit(c);
    Retire(std::exchange(m_ChannelClips[channel], std::move(clip)));
}

void AudioSystem::Send(const MixerCommand& cmd) {
    // Commands that carry clips go through SetClip / PlayOneShot, which keep them alive.
    if (cmd.type == MixerCommand::Type::SetClip || cmd.type == MixerCommand::Type::PlayOneShot) return;
    Submit(cmd);
}

ChannelState AudioSystem::ReadChannel(uint32_t channel) { return m_Device->ReadChannel(channel, now()); }

void AudioSystem::ReclaimSlots() {
    const uint64_t applied = m_Device->AppliedCommands();
    for (uint32_t s = 0; s < m_Slots.size(); ++s) {
        Slot& slot = m_Slots[s];
        // A one-shot still waiting to be applied could look released, so its start number must be
        // reached first.
        if (slot.busy && applied >= slot.startSeq && m_Device->OneShotReleased(s, now())) {
            slot.busy = false;
            slot.clip.reset();
        }
    }
}

bool AudioSystem::PlayOneShot(uint32_t channel, std::shared_ptr<const PcmBuffer> clip, float volumeScale) {
    if (!clip || channel >= m_ChannelUsed.size()) return false;
    // Frees slots that finished since the last frame before looking for one.
    ReclaimSlots();
    for (uint32_t s = 0; s < m_Slots.size(); ++s) {
        Slot& slot = m_Slots[s];
        if (slot.busy) continue;
        MixerCommand c;
        c.type = MixerCommand::Type::PlayOneShot;
        c.slot = s;
        c.channel = channel;
        c.clip = clip.get();
        c.volume = volumeScale;
        slot.busy = true;
        slot.channel = channel;
        slot.clip = std::move(clip);
        slot.startSeq = Submit(c);
        return true;
    }
    return false;
}

bool AudioSystem::OneShotPlaying(uint32_t channel) {
    for (uint32_t s = 0; s < m_Slots.size(); ++s) {
        if (m_Slots[s].busy && m_Slots[s].channel == channel && m_Device->OneShotActive(s, now()))
            return true;
    }
    return false;
}

void AudioSystem::Update() {
    m_Device->Update(now());
    // Read after the device update so that buffers whose commands it just applied can go this
    // frame.
    const uint64_t applied = m_Device->AppliedCommands();
    std::erase_if(m_Retired, [applied](const Retired& r) { return r.seq <= applied; });
    ReclaimSlots();
}

}  // namespace engine
