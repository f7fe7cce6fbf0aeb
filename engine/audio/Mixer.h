#pragma once
// The mixer sums every playing voice into a stereo float buffer. It is driven by one
// thread at a time (the game thread for the virtual devices, the audio thread for the
// desktop device) and never allocates after construction: channel and one-shot tables
// are sized up front.
//
// Positions are integer clip frames plus a fraction in units of 1 / (device rate * 2^16),
// so a voice advances by exactly frames * pitch * clipRate / deviceRate with no rounding
// drift whenever pitch * clipRate * 2^16 is a whole number (pitch 1 always is).
#include <cstdint>
#include <vector>

#include "engine/audio/PcmBuffer.h"

namespace engine {

struct MixerConfig {
    int sampleRate = 48000;  // output frames per second
    int maxChannels = 1024;  // one per audio source
    int maxOneShots = 64;    // overlapping one-shot sounds over all sources
};

// What the game reads back of one channel.
struct ChannelState {
    int64_t timeSamples = 0;  // position of the main clip, in clip frames
    bool playing = false;     // started, not stopped and not past its end (also while paused)
    bool paused = false;      // held by Pause; one-shots of the channel are held too
};

// One change to the mixer's state; plain data so it can cross threads in a queue.
struct MixerCommand {
    enum class Type : uint8_t {
        SetClip,      // channel, clip: replaces the main clip and stops it
        SetParams,    // channel, volume, pitch, loop, mute, ignoreListenerPause
        Play,         // channel: main clip from the start (or from a position set while stopped)
        Stop,         // channel: main clip and its one-shots; position back to 0
        Pause,        // channel
        UnPause,      // channel
        Seek,         // channel, position (clip frames, clamped to the clip)
        PlayOneShot,  // slot, channel, clip, volume (scale on top of the channel's volume)
        Release,      // channel: stops everything and forgets the clip
        SetListener,  // volume (global), paused (global)
    };
    Type type = Type::SetParams;
    bool loop = false;
    bool mute = false;
    bool ignoreListenerPause = false;
    bool paused = false;
    uint32_t channel = 0;
    uint32_t slot = 0;
    const PcmBuffer* clip = nullptr;
    float volume = 1.f;
    float pitch = 1.f;
    int64_t position = 0;
};

class Mixer {
public:
    explicit Mixer(const MixerConfig& config);

    const MixerConfig& config() const { return m_Config; }
    int sampleRate() const { return m_Config.sampleRate; }

    // Applies one command. `lateFrames` is how many output frames have been rendered since
    // the game read the positions it based the command on: a seek on a running voice is
    // advanced by that much so voices aligned by the game stay aligned. Out-of-range
    // channels and slots are ignored.
    void Apply(const MixerCommand& cmd, int64_t lateFrames = 0);

    // Sums `frames` frames of stereo output into `out` (2 * frames floats, overwritten) and
    // advances every running voice.
    void Render(float* out, int frames);
    // Advances every running voice by `frames` output frames without producing output;
    // positions end exactly where Render would leave them.
    void Advance(int64_t frames);

    // Output frames rendered or advanced so far.
    int64_t renderedFrames() const { return m_Rendered; }

    ChannelState channel(uint32_t index) const;
    bool oneShotActive(uint32_t slot) const;
    // One past the highest channel index ever configured (bounds snapshot copies).
    uint32_t channelHighWater() const { return m_HighWater; }
    float listenerVolume() const { return m_ListenerVolume; }
    // Overwrite what a channel or one-shot reads back: the game thread's copy of a mixer
    // that runs elsewhere starts from the positions that mixer published.
    void Restore(uint32_t channel, const ChannelState& state);
    void RestoreOneShot(uint32_t slot, bool active);
    bool listenerPaused() const { return m_ListenerPaused; }

private:
    struct Cursor {
        int64_t frame = 0;
        uint64_t frac = 0;  // in 1 / m_Den clip frames
    };
    struct Channel {
        const PcmBuffer* clip = nullptr;
        float volume = 1.f;
        float pitch = 1.f;
        bool loop = false;
        bool mute = false;
        bool ignoreListenerPause = false;
        bool playing = false;
        bool paused = false;
        bool fresh = false;  // started and not advanced since
        Cursor cursor;
    };
    struct OneShot {
        const PcmBuffer* clip = nullptr;
        uint32_t channel = 0;
        float scale = 1.f;
        bool active = false;
        Cursor cursor;
    };

    bool Runs(const Channel& c) const { return !c.paused && (!m_ListenerPaused || c.ignoreListenerPause); }
    uint64_t StepFor(float pitch, const PcmBuffer& clip) const;
    // Advances one voice by `frames` output frames, mixing into `out` when not null.
    // Returns false when a non-looping voice ran past its end.
    bool RunVoice(const PcmBuffer& clip, Cursor& cur, uint64_t step, bool loop, float gain, float* out,
                  int64_t frames) const;
    void MixSpan(const PcmBuffer& clip, Cursor& cur, uint64_t step, bool loop, float gain, float* out,
                 int64_t frames) const;
    void Process(float* out, int64_t frames);
    void StopOneShotsOf(uint32_t channel);

    MixerConfig m_Config;
    uint64_t m_Den;  // sampleRate * 2^16
    std::vector<Channel> m_Channels;
    std::vector<OneShot> m_OneShots;
    uint32_t m_HighWater = 0;
    float m_ListenerVolume = 1.f;
    bool m_ListenerPaused = false;
    int64_t m_Rendered = 0;
};

}  // namespace engine
