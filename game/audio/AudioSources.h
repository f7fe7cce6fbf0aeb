#pragma once
// Owns every sound-producing audio source of the game and the rules for using them: layered
// music tracks (hard switches, crossfades, follow-up tracks after a number of rounds), a
// fixed pool of one-shot slots released by the audio tick, and a pool of looping effects.
// Everything is addressed by AudioCore id; ids, layers and clip indices outside the
// authored arrays are refused with a warning.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/AssetRef.h"
#include "engine/scene/Behaviour.h"
#include "game/audio/AudioCore.h"

class AudioSources : public engine::Behaviour {
public:
    // The authored description of one sound.
    struct AudioUnit {
        bool m_MultipleClips = false;  // music: one clip per layer; one-shots: a random one
        bool m_UniqueID = false;       // one-shots: not while a slot still holds this id
        engine::AssetRef<engine::AudioClip> m_Clip;
        std::vector<engine::AssetRef<engine::AudioClip>> m_Clips;
        float m_Volume = 1.f;
        bool m_ignoreListenerPause = false;

        template <class V>
        void Fields(V& v) {
            v("m_MultipleClips", m_MultipleClips);
            v("m_UniqueID", m_UniqueID);
            v("m_Clip", m_Clip);
            v("m_Clips", m_Clips);
            v("m_Volume", m_Volume);
            v("m_ignoreListenerPause", m_ignoreListenerPause);
        }
    };

    // One music track: a source per layer, all started together and kept sample-aligned.
    class MusicTracks {
    public:
        bool m_IsLoop = false;
        int32_t m_Rounds = 0;
        AudioCore::MusicID m_ToPlayAtFinish = AudioCore::MusicID::TRACK_HOME_MENU;
        int32_t m_CurrentLayer = 0;
        std::vector<engine::Ref<engine::AudioSource>> m_MusicSource;
        bool m_FadeToNextTrack = false;
        float m_FadeDuration = 0.f;
        float m_FadeOffset = 0.f;
        bool m_ApplyFadeToNewTrack = false;

        template <class V>
        void Fields(V& v) {
            v("m_IsLoop", m_IsLoop);
            v("m_Rounds", m_Rounds);
            v("m_ToPlayAtFinish", m_ToPlayAtFinish);
            v("m_CurrentLayer", m_CurrentLayer);
            v("m_MusicSource", m_MusicSource);  // layer order; source 0 keeps the track's time
            v("m_FadeToNextTrack", m_FadeToNextTrack);
            v("m_FadeDuration", m_FadeDuration);
            v("m_FadeOffset", m_FadeOffset);
            v("m_ApplyFadeToNewTrack", m_ApplyFadeToNewTrack);
        }

        void Initialize(bool _ignorePause);
        bool IsInitialized() const { return m_Initialized; }
        int LayerCount() const { return static_cast<int>(m_MusicSource.size()); }
        void SetMaxVolume(float _volume) { m_MaxVolume = _volume; }
        float MaxVolume() const { return m_MaxVolume; }
        void PlayFromLayer(int _layer, bool _startMuted);
        void PlayAgain(bool _fromLayer0);
        void PlayNextLayer();
        void ReturnToPreviousLayer();
        void SetTimeSamples(int64_t _timeSample);
        void StopAll();
        void SetMute(bool _mute);
        void SetVolumeSliders(float _sliderValue);
        void SetPitch(float _pitch);
        float Slider(int _layer) const;
        // Position in samples and seconds of source 0, and the length of its clip (0 without one).
        int64_t GetTimeSample() const;
        float GetTrackTime() const;
        float GetTrackLength() const;
        // Samples of source 0's clip (0 without one).
        int64_t GetTrackSamples() const;

    private:
        void ApplyLayerVolume(int _layer);

        std::vector<float> m_MusicVolumeSliders;
        float m_MaxVolume = 0.f;
        bool m_Initialized = false;
    };

    template <class V>
    void Fields(V& v) {
        v("m_Music", m_Music);      // by MusicID
        v("m_Sfx", m_Sfx);          // by P_SfxID
        v("m_SfxLoop", m_SfxLoop);  // by P_LoopID
        v("m_SfxLang", m_SfxLang);
        v("m_MusicTracks", m_MusicTracks);  // by MusicID, at least 7
        v("m_SFX_Source", m_SFX_Source);    // the one-shot slots
        v("m_SFX_LoopSource", m_SFX_LoopSource);
        v("m_SFX_LangSource", m_SFX_LangSource);
    }

    // The component created last; no search.
    static AudioSources* Instance() { return s_instance.Get(); }

    void Awake() override;

    // Sets up the tracks and both pools; the audio manager calls it once.
    void Initialize();

    void MusicSourcesPlay(AudioCore::MusicID _toPlay, int _initialLayer);
    void MusicSourcesPlayFadeNoSync(AudioCore::MusicID _toPlay, bool _useFadeIn, bool _useFadeOut,
                                    int _initialLayer, float _fadeDuration);
    void MusicSourcesPlayFadeWithSync(AudioCore::MusicID _toPlay, bool _useFadeIn, bool _useFadeOut,
                                      int _initialLayer, float _fadeDuration);
    void MusicSourcesPlayWithFade(AudioCore::MusicID _toPlay, int _initialLayer);
    void MusicSourcesStopWithFade(AudioCore::MusicID _toStop);
    void MusicSourcesStop();
    void MusicSourcesPlayNextLayer();
    void MusicSourcesReturnToPreviousLayer();
    void MusicSourcesMute(bool _mute);
    void SfxSourcesMute(bool _mute);
    void LoopSfxSourcesMute(bool _mute);
    void MusicSourcesPitch(float _pitch);

    AudioCore::MusicID GetCurrentMusicID() const {
        return m_IsInFade ? m_NextCurrentActiveMusicSource : m_CurrentActiveMusicSource;
    }
    bool FadeInProgress() const { return m_IsInFade; }
    float MusicVolume() const { return m_MasterMusicVolume; }
    void SetMusicVolume(float _volume);
    float SfxVolume() const { return m_MasterSfxVolume; }
    void SetSfxVolume(float _volume) { m_MasterSfxVolume = _volume; }
    float LoopSfxVolume() const { return m_MasterSfxLoopVolume; }
    void SetLoopSfxVolume(float _volume) { m_MasterSfxLoopVolume = _volume; }

    void SfxPlay(AudioCore::P_SfxID _toPlay, float _pitch);
    void SfxOnTick();
    void LoopSfxPlay(AudioCore::P_LoopID _toPlay);
    void LoopSfxStop(AudioCore::P_LoopID _toStop);
    void LoopSFXStopAll();

    // Seconds until the follow-up of `_toPlay` is due, by the switch that started it.
    float GetTimeToWaitForMusicEnd(AudioCore::MusicID _toPlay, AudioCore::MusicSwitchType _type) const;

    // For tests and inspection.
    const MusicTracks* Track(AudioCore::MusicID _id) const;
    uint8_t CoroutineToken() const { return m_CoroutineToken; }
    AudioCore::P_SfxID SfxSlot(size_t _slot) const { return m_SFX_PlayingID.at(_slot); }
    AudioCore::P_LoopID LoopSlot(size_t _slot) const { return m_LoopSFX_PlayingID.at(_slot); }
    AudioCore::MusicID CurrentTrack() const { return m_CurrentActiveMusicSource; }

    std::vector<AudioUnit> m_Music;
    std::vector<AudioUnit> m_Sfx;
    std::vector<AudioUnit> m_SfxLoop;
    std::vector<AudioUnit> m_SfxLang;
    std::vector<MusicTracks> m_MusicTracks;
    std::vector<engine::Ref<engine::AudioSource>> m_SFX_Source;
    std::vector<engine::Ref<engine::AudioSource>> m_SFX_LoopSource;
    std::vector<engine::Ref<engine::AudioSource>> m_SFX_LangSource;

private:
    // The track of `_id` when it is one of the initialized tracks, else null with a warning
    // naming `what` (nothing for None, which callers treat themselves).
    MusicTracks* UsableTrack(AudioCore::MusicID _id, const char* what);
    MusicTracks* TrackOf(AudioCore::MusicID _id);
    bool LayerFits(const MusicTracks& _track, AudioCore::MusicID _id, int _layer, const char* what);
    void ScheduleEndCheck(AudioCore::MusicID _toPlay, const MusicTracks& _track,
                          AudioCore::MusicSwitchType _type);
    void StartFade(AudioCore::MusicID _from, AudioCore::MusicID _to, float _duration);
    // A hard switch or stop ends the fade that runs: its routine stops and its flags clear.
    void AbortFade();
    void TraceMusic(AudioCore::MusicID _id, AudioCore::MusicSwitchType _type, bool _ignored,
                    std::string_view _fade = {}, bool _stop = false) const;

    engine::Routine FadeProcess(AudioCore::MusicID _currentActive, AudioCore::MusicID _nextActive);
    engine::Routine CheckIfMusicEnded(float _wait, uint8_t _token);

    static inline engine::Ref<AudioSources> s_instance;

    AudioCore::MusicID m_CurrentActiveMusicSource = AudioCore::MusicID::TRACK_HOME_MENU;
    AudioCore::MusicID m_NextCurrentActiveMusicSource = AudioCore::MusicID::TRACK_HOME_MENU;
    bool m_IsInFade = false;
    bool m_UsingFadeIn = false;
    bool m_UsingFadeOut = false;
    float m_MasterMusicVolume = 1.f;
    float m_MasterSfxVolume = 1.f;
    float m_MasterSfxLoopVolume = 1.f;
    [[maybe_unused]] float m_MasterSfxLangVolume = 1.f;  // declared by the design, never read
    float m_FadeDuration = 1.f;
    float m_CurFadeETA = 0.f;
    float m_MusicCompletionOffset = 0.29f;
    uint8_t m_CoroutineToken = 0;
    std::vector<bool> m_SFX_Available;
    std::vector<bool> m_SFXLang_Available;
    std::vector<AudioCore::P_LoopID> m_LoopSFX_PlayingID;
    std::vector<AudioCore::P_SfxID> m_SFX_PlayingID;

    engine::RoutineId m_FadeRoutine{};
    bool m_HasFadeRoutine = false;
    AudioCore::MusicID m_FadeFrom = AudioCore::MusicID::None;  // what the running fade acts on
    AudioCore::MusicID m_FadeTo = AudioCore::MusicID::None;
    // Fixed seed: a run picks the same random clips every time.
    std::minstd_rand m_Random{0x5157u};
};
