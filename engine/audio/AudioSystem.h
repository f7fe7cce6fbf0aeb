#pragma once
// The game-thread side of audio for one world: the device, the listener, the channels of
// the audio sources and the one-shot slots, and the clips the mixer may still read.
// Each world gets its own system on first use, with a virtual device; Install puts
// another device in place (before audio sources are created). The system lives as long
// as its world (and any audio source that still holds it).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/PcmBuffer.h"

namespace engine {

class World;

struct AudioSystemOptions {
    int maxChannels = 1024;  // audio sources that can exist at once
    int maxOneShots = 64;    // one-shot sounds that can overlap
};

class AudioSystem {
public:
    using Options = AudioSystemOptions;

    // The system of the current world (made on first use), or null without a world.
    static std::shared_ptr<AudioSystem> Current();
    // The system of `world`, made with a virtual device on first use.
    static std::shared_ptr<AudioSystem> ForWorld(World& world);
    // Gives `world` a new system on `device` (a device that cannot open is replaced by a
    // virtual one, with an error logged). Audio sources made earlier keep the old system.
    static std::shared_ptr<AudioSystem> Install(World& world, std::unique_ptr<AudioDevice> device,
                                                Options options = {});

    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The device in use (a virtual one when the installed device could not open).
    AudioDevice& device() { return *m_Device; }
    // Output frames per second of the device.
    int sampleRate() const { return m_Device->sampleRate(); }
    // Game time of the world (frozen once the world is gone).
    double now() const;

    // Global listener volume in [0, 1] and pause (sources that ignore it keep playing).
    float listenerVolume() const { return m_ListenerVolume; }
    void SetListenerVolume(float volume);
    bool listenerPaused() const { return m_ListenerPaused; }
    void SetListenerPause(bool paused);

    // A free channel for an audio source, or -1 when all are taken.
    int32_t AcquireChannel();
    // How many channels there are.
    size_t maxChannels() const { return m_ChannelUsed.size(); }
    // Stops the channel and frees it for reuse.
    void ReleaseChannel(uint32_t channel);
    // Sets the channel's clip (stopping its main voice); the buffer is kept alive until the
    // mixer can no longer read it.
    void SetClip(uint32_t channel, std::shared_ptr<const PcmBuffer> clip);
    // Sends a command that holds no clip (parameters, play, stop, pause, seek).
    void Send(const MixerCommand& cmd);
    // What the game reads of `channel` at the current game time.
    ChannelState ReadChannel(uint32_t channel);
    // Starts `clip` once on `channel`, overlapping what it plays. False when every slot is busy.
    bool PlayOneShot(uint32_t channel, std::shared_ptr<const PcmBuffer> clip, float volumeScale);
    // True while a one-shot of `channel` sounds (paused or not).
    bool OneShotPlaying(uint32_t channel);
    // Channels held by audio sources.
    size_t channelsInUse() const { return m_ChannelsInUse; }

    // Once per frame (the world's frame hook): lets the device catch up and frees clips
    // the mixer is done with.
    void Update();

private:
    struct Slot {
        bool busy = false;
        uint32_t channel = 0;
        uint64_t startSeq = 0;
        std::shared_ptr<const PcmBuffer> clip;
    };
    struct Retired {
        uint64_t seq;
        std::shared_ptr<const PcmBuffer> clip;
    };
    struct HookToken;

    AudioSystem(World* world, std::unique_ptr<AudioDevice> device, Options options);
    static std::shared_ptr<AudioSystem> Make(World& world, std::unique_ptr<AudioDevice> device,
                                             Options options);
    uint64_t Submit(const MixerCommand& cmd);
    void Retire(std::shared_ptr<const PcmBuffer> clip);
    void ReclaimSlots();

    World* m_World;
    int m_HookId = 0;
    mutable double m_LastTime = 0;  // the world's time as last seen
    std::unique_ptr<AudioDevice> m_Device;
    uint64_t m_Sent = 0;
    float m_ListenerVolume = 1.f;
    bool m_ListenerPaused = false;
    std::vector<uint8_t> m_ChannelUsed;
    std::vector<std::shared_ptr<const PcmBuffer>> m_ChannelClips;
    size_t m_ChannelsInUse = 0;
    std::vector<Slot> m_Slots;
    std::vector<Retired> m_Retired;
};

}  // namespace engine
