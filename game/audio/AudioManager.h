#pragma once
// The audio facade the rest of the game talks to: forwards requests by id to the audio
// sources (optionally logging them), owns the persistent music and effects mutes and
// announces their changes to the UI toggles, runs the audio tick that frees one-shot slots,
// and starts a track's follow-up once it has played its rounds.
#include <vector>

#include "engine/runtime/Multicast.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Singleton.h"
#include "game/audio/AudioCore.h"

class AudioUIToggleSubscriptor;

class AudioManager : public engine::Behaviour, public engine::Singleton<AudioManager> {
public:
    using OnMuteStateChanged = engine::Multicast<bool>;

    static constexpr const char* MUSIC_KEY = "MutedMusic";
    static constexpr const char* SFX_KEY = "MutedSFX";

    template <class V>
    void Fields(V& v) {
        v("m_AllowDebugOfTracksAndSounds", m_AllowDebugOfTracksAndSounds);  // log every request by name
        v("m_audioTickFrequency", m_audioTickFrequency);  // Audio tick frequency in seconds.
        v("m_AudioToggles", m_AudioToggles);              // empty: every mute toggle of the scene
    }

    bool MutedMusic() const { return m_mutedMusic; }
    bool MutedSFX() const { return m_mutedSFX; }
    bool Initialized() const { return m_Initialized; }
    AudioCore::MusicID GetCurrentMusicID() const;

    // Once: sets up the audio sources, starts the tick, loads the mutes (writing 0 when absent).
    void Initialization();
    // Sets up every mute toggle and announces both mute states.
    void SetAudioToggles();
    // The end check of the current track fired: its follow-up starts, if it has one.
    void MusicHasEnded(AudioCore::MusicID _ended);

    void PlayMusic(AudioCore::MusicID _toPlay, bool _useFadeIn, bool _useFadeOut, bool _synced,
                   int _initialLayer, float _fadeDuration);
    void PlayMusicFade(AudioCore::MusicID _toPlay, int _initialLayer);
    void StopMusicFade(AudioCore::MusicID _toStop);
    void PlayNextMusicLayer();
    void StopMusic();
    void PlaySFX(AudioCore::P_SfxID _toPlay, float _pitch);
    void GenericButtonSFX() {}
    void GenericBuySFX() {}
    void PlayLoopSFX(AudioCore::P_LoopID _toPlay);
    void StopLoopSFX(AudioCore::P_LoopID _toStop);
    void StopAllLoopsSFX();

    bool ToggleMusicButton();
    void ToggleMusic() { ToggleMusicButton(); }
    void SetMuteMusic(bool _muted);
    bool ToggleSFXButton();
    void ToggleSFX() { ToggleSFXButton(); }
    void SetMuteSFX(bool _mute);

    void SetMusicVolume(float _volume);
    void SetSfxVolume(float _volume);
    void SetLoopSfxVolume(float _volume);
    void MuteAll(bool _mute);
    void PauseListener(bool _pause);
    void ModifyPlaybackSpd(float _pitch);

    OnMuteStateChanged OnMusicMute;
    OnMuteStateChanged OnSFXMute;

    bool m_AllowDebugOfTracksAndSounds = false;
    float m_audioTickFrequency = 0.5f;
    std::vector<engine::Ref<AudioUIToggleSubscriptor>> m_AudioToggles;

private:
    engine::Routine AudioTick();
    void ApplyMusicMute(bool _muted);
    void ApplySfxMute(bool _muted);

    bool m_mutedMusic = false;
    bool m_mutedSFX = false;
    bool m_Initialized = false;
};
