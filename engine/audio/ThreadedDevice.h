#pragma once
// A device whose mixer runs on another thread that pulls output (the desktop audio
// thread). The game thread never touches that mixer:
//  - commands of one frame are staged and handed over together at the end of the frame,
//    so everything the game set in one frame takes effect in the same output block;
//  - the audio thread publishes positions after each block, and the game reads the copy
//    taken at the end of the previous frame, overlaid by its own changes until the audio
//    thread has applied them (a value just set reads back as set);
//  - both hand-overs use a mutex that the audio thread only try-locks: it never waits,
//    never allocates, and simply picks up the hand-over at its next block when busy.
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class ThreadedDevice : public AudioDevice {
public:
    explicit ThreadedDevice(int sampleRate = 48000);
    ~ThreadedDevice() override;

    bool Open(const MixerConfig& config) override;
    int sampleRate() const override { return m_Rate; }
    const char* name() const override { return "threaded"; }
    void Submit(const MixerCommand& cmd, double now) override;
    ChannelState ReadChannel(uint32_t channel, double now) override;
    bool OneShotActive(uint32_t slot, double now) override;
    bool OneShotReleased(uint32_t slot, double now) override;
    void Update(double now) override;
    uint64_t AppliedCommands() const override { return m_Seen.applied; }

    // Audio thread: applies the commands handed over so far and renders `frames` frames of
    // interleaved stereo into `out`. Never allocates and never blocks.
    void RenderAudio(float* out, int frames);

protected:
    // For devices that learn their rate when they open.
    void SetSampleRate(int rate) { m_Rate = rate > 0 ? rate : m_Rate; }

private:
    struct Staged {
        MixerCommand cmd;
        int64_t seenFrames;  // output frames the game had seen when it issued the command
    };
    struct Snapshot {
        std::vector<ChannelState> channels;
        std::vector<uint8_t> oneShots;
        uint64_t applied = 0;
        int64_t rendered = 0;
        uint32_t highWater = 0;
    };
    static void CopySnapshot(const Snapshot& from, Snapshot& to);
    bool Pending(uint64_t seq) const { return seq > m_Seen.applied; }

    int m_Rate;

    // Game thread.
    std::unique_ptr<Mixer> m_Shadow;  // the game's own changes, for reading back
    std::vector<uint64_t> m_ChannelTouched;
    std::vector<uint64_t> m_SlotTouched;
    uint64_t m_AllSlotsTouched = 0;  // a stop reaches every one-shot of its channel
    uint64_t m_Submitted = 0;
    std::vector<Staged> m_Staged;
    Snapshot m_Seen;

    // Shared.
    std::mutex m_InboxMutex;
    std::vector<Staged> m_Inbox;
    std::mutex m_SnapshotMutex;
    Snapshot m_Published;

    // Audio thread.
    std::unique_ptr<Mixer> m_Mixer;
    std::vector<Staged> m_Work;
    uint64_t m_AudioApplied = 0;
};

}  // namespace engine
