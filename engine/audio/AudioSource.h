#pragma once
// Plays an audio clip. Each source owns one mixer channel: its main clip (played, paused,
// seeked, looped) plus any one-shots it started, which share its volume, pitch, mute and
// pause. Positions are whole clip samples (64-bit); time in seconds is derived from them.
//
// On the headless device a source's position follows game time exactly: n output frames
// after it started (n = round(t * rate) - round(t0 * rate)) it is at clip sample
// floor(n * pitch * clipRate / deviceRate); a non-looping one reads as stopped from the
// first frame at or after its end, and a looping one wraps without losing a sample.
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/content/AssetRef.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    template <class V>
    void Fields(V& v) {
        v("m_Clip", m_Clip);
        v("m_Volume", m_Volume);  // 0..1
        v("m_Pitch", m_Pitch);    // playing speed, 0..3
        v("m_Loop", m_Loop);
        v("m_Mute", m_Mute);  // plays on silently
        v("m_PlayOnAwake", m_PlayOnAwake);
        v("m_IgnoreListenerPause", m_IgnoreListenerPause);
    }

    // The main clip. Setting another clip stops the main clip (one-shots go on).
    const AssetRef<AudioClip>& clip() const { return m_Clip; }
    void SetClip(AssetRef<AudioClip> clip);
    // Volume in [0, 1] (clamped); applies at once to what plays.
    float volume() const { return m_Volume; }
    void SetVolume(float volume);
    // Playing speed in [0, 3] (clamped): 2 plays twice as fast, an octave up.
    float pitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    bool loop() const { return m_Loop; }
    void SetLoop(bool loop);
    // A muted source keeps playing (and advancing) without being heard.
    bool mute() const { return m_Mute; }
    void SetMute(bool mute);
    // Keeps playing while the listener is paused.
    bool ignoreListenerPause() const { return m_IgnoreListenerPause; }
    void SetIgnoreListenerPause(bool ignore);
    // Plays the clip when the source is enabled.
    bool playOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }

    // Plays the main clip from the start (or from a position set while it was stopped).
    // A disabled source logs a warning and stays silent.
    void Play();
    // Stops the main clip and the one-shots; the position goes back to 0.
    void Stop();
    // Holds the main clip and the one-shots where they are; UnPause goes on from there.
    void Pause();
    void UnPause();
    // Plays `clip` once on top of whatever this source plays, at volume * volumeScale.
    void PlayOneShot(const AssetRef<AudioClip>& clip, float volumeScale = 1.f);

    // The main clip or a one-shot is playing and the source is not paused (a paused
    // listener does not change this).
    bool isPlaying() const;
    // Position of the main clip in seconds (timeSamples / clip frequency).
    float time() const;
    // Moves the main clip to `seconds` (rounded to a sample, clamped to the clip).
    void SetTime(float seconds);
    // Position of the main clip in clip samples.
    int64_t timeSamples() const;
    // Moves the main clip to sample `samples`, clamped to [0, samples - 1]. Sources set in
    // the same frame stay aligned with each other.
    void SetTimeSamples(int64_t samples);

    void OnEnable() override;
    // Stops playback.
    void OnDisable() override;
    // Gives the channel back.
    void OnDestroy() override;

private:
    bool EnsureChannel();
    void PushParams();
    void SyncClip();
    void Send(MixerCommand::Type type, int64_t position = 0);
    void ReleaseChannel();

    AssetRef<AudioClip> m_Clip;
    float m_Volume = 1.f;
    float m_Pitch = 1.f;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_PlayOnAwake = false;
    bool m_IgnoreListenerPause = false;

    std::shared_ptr<AudioSystem> m_System;
    int32_t m_Channel = -1;
    bool m_ChannelRefused = false;          // warned once already
    std::shared_ptr<const PcmBuffer> m_SentClip;  // what the channel holds
    int m_SentFrequency = 0;
};

}  // namespace engine
