/*
 * Runs a mixer on an output thread while the game thread reads from a mirrored copy. Submit stages
 * commands, Update moves them to a locked inbox and fetches the latest snapshot, and RenderAudio
 * applies them, mixes a block and publishes a new snapshot. Commands are numbered on submission
 * and counted on application in the same order; comparing the two decides whether a read comes
 * from the shadow mixer or the snapshot. Open must run first, as it creates both mixers.
 */
#include "engine/audio/ThreadedDevice.h"

#include <algorithm>

namespace engine {

namespace {
constexpr size_t kQueueReserve = 1024;
}

ThreadedDevice::ThreadedDevice(int sampleRate) : m_Rate(sampleRate > 0 ? sampleRate : 48000) {}

ThreadedDevice::~ThreadedDevice() = default;

bool ThreadedDevice::Open(const MixerConfig& config) {
    MixerConfig c = config;
    c.sampleRate = m_Rate;
    m_Mixer = std::make_unique<Mixer>(c);
    m_Shadow = std::make_unique<Mixer>(c);
    const auto channels = static_cast<size_t>(std::max(c.maxChannels, 0));
    const auto slots = static_cast<size_t>(std::max(c.maxOneShots, 0));
    m_ChannelTouched.assign(channels, 0);
    m_SlotTouched.assign(slots, 0);
    // Both snapshots get their full, equal size here, so later copies only overwrite elements and
    // never resize.
    for (Snapshot* s : {&m_Seen, &m_Published}) {
        s->channels.assign(channels, ChannelState{});
        s->oneShots.assign(slots, 0);
    }
    m_Staged.reserve(kQueueReserve);
    m_Inbox.reserve(kQueueReserve);
    m_Work.reserve(kQueueReserve);
    return true;
}

void ThreadedDevice::Submit(const MixerCommand& cmd, double /*now*/) {
    if (!m_Mixer) return;
    using T = MixerCommand::Type;
    // Equals the applied count the audio thread reaches once it has run this command: the third
    // command is 3 and stays pending while m_Seen.applied is 2.
    const uint64_t seq = ++m_Submitted;
    // Start the game's copy of whatever the command touches from the last published state.
    const auto syncSlot = [this](uint32_t slot) {
        if (slot < m_SlotTouched.size() && !Pending(std::max(m_SlotTouched[slot], m_AllSlotsTouched))) {
            m_Shadow->RestoreOneShot(slot, m_Seen.oneShots[slot] != 0);
        }
    };
    if (cmd.type == T::PlayOneShot) {
        syncSlot(cmd.slot);
        if (cmd.slot < m_SlotTouched.size()) m_SlotTouched[cmd.slot] = seq;
    } else if (cmd.type != T::SetListener && cmd.channel < m_ChannelTouched.size()) {
        // Only a channel with nothing in flight is refreshed, since restoring a pending one would
        // wipe earlier predicted changes. This has to precede the stamp below, which makes the
        // channel pending.
        if (!Pending(m_ChannelTouched[cmd.channel]))
            m_Shadow->Restore(cmd.channel, m_Seen.channels[cmd.channel]);
        if (cmd.type == T::Stop || cmd.type == T::Release) {
            // The stop may end one-shots in several slots, so every slot is refreshed first and
            // then marked pending through one shared number.
            for (uint32_t s = 0; s < m_SlotTouched.size(); ++s) syncSlot(s);
            m_AllSlotsTouched = seq;
        }
        m_ChannelTouched[cmd.channel] = seq;
    }
    m_Shadow->Apply(cmd);
    m_Staged.push_back({cmd, m_Seen.rendered});
}

ChannelState ThreadedDevice::ReadChannel(uint32_t channel, double /*now*/) {
    if (channel >= m_ChannelTouched.size()) return {};
    return Pending(m_ChannelTouched[channel]) ? m_Shadow->channel(channel) : m_Seen.channels[channel];
}

bool ThreadedDevice::OneShotActive(uint32_t slot, double /*now*/) {
    if (slot >= m_SlotTouched.size()) return false;
    if (Pending(std::max(m_SlotTouched[slot], m_AllSlotsTouched))) return m_Shadow->oneShotActive(slot);
    return m_Seen.oneShots[slot] != 0;
}

bool ThreadedDevice::OneShotReleased(uint32_t slot, double /*now*/) {
    // While a command touching the slot is still on its way, only the prediction knows
    // the state, and the audio thread may still be reading the clip.
    if (slot >= m_SlotTouched.size()) return true;
    if (Pending(std::max(m_SlotTouched[slot], m_AllSlotsTouched))) return false;
    return m_Seen.oneShots[slot] == 0;
}

void ThreadedDevice::Update(double /*now*/) {
    if (!m_Mixer) return;
    if (!m_Staged.empty()) {
        std::lock_guard<std::mutex> lock(m_InboxMutex);
        m_Inbox.insert(m_Inbox.end(), m_Staged.begin(), m_Staged.end());
    }
    m_Staged.clear();
    std::lock_guard<std::mutex> lock(m_SnapshotMutex);
    CopySnapshot(m_Published, m_Seen);
}

void ThreadedDevice::CopySnapshot(const Snapshot& from, Snapshot& to) {
    to.applied = from.applied;
    to.rendered = from.rendered;
    to.highWater = from.highWater;
    // Publishing writes only channels below highWater, so copying those is enough and keeps the
    // lock short.
    std::copy_n(from.channels.begin(), std::min<size_t>(from.highWater, from.channels.size()),
                to.channels.begin());
    std::copy(from.oneShots.begin(), from.oneShots.end(), to.oneShots.begin());
}

void ThreadedDevice::RenderAudio(float* out, int frames) {
    if (!m_Mixer) return;
    if (m_InboxMutex.try_lock()) {
        // m_Work was cleared after the previous block, so the swap gives the inbox an empty vector
        // that keeps its capacity, without allocating here.
        if (!m_Inbox.empty()) m_Work.swap(m_Inbox);
        m_InboxMutex.unlock();
    }
    for (const Staged& s : m_Work) {
        // If the game had seen 48000 frames and the mixer is now at 49024, the command is applied
        // as 1024 frames late.
        m_Mixer->Apply(s.cmd, std::max<int64_t>(0, m_Mixer->renderedFrames() - s.seenFrames));
        ++m_AudioApplied;
    }
    m_Work.clear();
    m_Mixer->Render(out, frames);
    if (m_SnapshotMutex.try_lock()) {
        const uint32_t high = std::min<uint32_t>(m_Mixer->channelHighWater(),
                                                 static_cast<uint32_t>(m_Published.channels.size()));
        for (uint32_t i = 0; i < high; ++i) m_Published.channels[i] = m_Mixer->channel(i);
        for (uint32_t s = 0; s < m_Published.oneShots.size(); ++s)
            m_Published.oneShots[s] = m_Mixer->oneShotActive(s);
        m_Published.highWater = high;
        m_Published.applied = m_AudioApplied;
        m_Published.rendered = m_Mixer->renderedFrames();
        m_SnapshotMutex.unlock();
    }
}

}  // namespace engine
