/*
 * Acts as the game's front door for music and effects: play, stop, volume and pitch requests are
 * passed on to the scene's AudioSources, which is looked up anew on each call. It owns the two
 * mute flags, loads them from the settings store, applies them to the sources and to the
 * per-puzzle sounds, and writes changes back. Initialization loads those flags and starts the
 * routine that ticks the effects; SetAudioToggles calls it itself, while other callers must have
 * it run before relying on the stored mutes.
 */
#include "game/audio/AudioManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Log.h"
#include "game/audio/AudioSources.h"
#include "game/audio/AudioTrace.h"
#include "game/audio/PerPuzzleAudioManager.h"
#include "game/audio/UISoundHooks.h"

using AudioCore::MusicID;
using AudioCore::P_LoopID;
using AudioCore::P_SfxID;

namespace {
// For requests that cannot work without sources. The tick and the mutes ask AudioSources::Instance
// directly, so a scene without sources does not log an error on each tick.
AudioSources* Sources() {
    AudioSources* s = AudioSources::Instance();
    if (!s) engine::Log::Error("AudioManager: there are no AudioSources in the scene; nothing sounds");
    return s;
}

// Reads a mute key, writing 0 when it is absent; only a stored 1 means muted.
bool LoadMute(const char* key) {
    // Without a store the answer is unmuted and nothing is written.
    engine::SettingsStore* store = engine::SettingsStore::Current();
    if (!store) return false;
    if (store->HasKey(key)) {
        const int v = store->GetInt(key);
        engine::Log::Info("has key" + std::to_string(v));
        return v == 1;
    }
    store->SetInt(key, 0);
    return false;
}

void StoreMute(const char* key, bool muted) {
    if (engine::SettingsStore* store = engine::SettingsStore::Current()) store->SetInt(key, muted ? 1 : 0);
}

void TraceMute(const char* kind, bool muted) {
    if (!AudioTrace::Enabled()) return;
    AudioReport r;
    r.kind = "mute";
    r.id = kind;
    r.on = muted;
    r.hasOn = true;
    AudioTrace::Report(r);
}

// The audio tick's wait: its period, or the next frame for a period of 0 or less, which would
// spin within one frame. One awaiter, not a branch between two co_awaits: the web toolchain's
// compiler crashes splitting that coroutine.
struct TickWait {
    float seconds;
    // Never ready, so the tick loop gives up control on each round.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<engine::detail::RoutinePromise> h) const noexcept {
        // A period of 0.25 waits a quarter of a second; 0, a negative value or one that is not a
        // number fails the test and waits for the next frame.
        if (seconds > 0.f)
            engine::WaitSeconds{seconds}.await_suspend(h);
        else
            engine::NextFrame{}.await_suspend(h);
    }
    void await_resume() const noexcept {}
};
}  // namespace

MusicID AudioManager::GetCurrentMusicID() const {
    AudioSources* s = AudioSources::Instance();
    return s ? s->GetCurrentMusicID() : MusicID::None;
}

void AudioManager::Initialization() {
    if (m_Initialized) return;
    // Set before the work starts, so a repeated or nested call returns at once and a second tick
    // routine is never started.
    m_Initialized = true;
    if (AudioSources* s = Sources()) s->Initialize();
    StartRoutine(AudioTick(), "AudioTick");
    m_mutedMusic = LoadMute(MUSIC_KEY);
    m_mutedSFX = LoadMute(SFX_KEY);
    // Applied after the sources have been initialized, so the stored mutes act on sources that are
    // already set up.
    ApplyMusicMute(m_mutedMusic);
    ApplySfxMute(m_mutedSFX);
    // A list that is already filled is kept; the scene is searched only when it is empty.
    if (m_AudioToggles.empty()) {
        if (engine::World* w = engine::World::Current()) {
            for (AudioUIToggleSubscriptor* t : w->FindObjectsOfType<AudioUIToggleSubscriptor>(true))
                m_AudioToggles.emplace_back(t);
        }
    }
}

engine::Routine AudioManager::AudioTick() {
    for (;;) {
        if (AudioSources* s = AudioSources::Instance()) s->SfxOnTick();
        co_await TickWait{m_audioTickFrequency};
    }
}

void AudioManager::SetAudioToggles() {
    // The toggles must show the stored mutes, so those are loaded first.
    Initialization();
    for (auto& toggle : m_AudioToggles) {
        if (AudioUIToggleSubscriptor* t = toggle.Get()) t->InitToggle();
    }
    // Listeners are told the loaded state as well, not just later changes, so they start in step
    // with the toggles.
    if (OnMusicMute) OnMusicMute(m_mutedMusic);
    if (OnSFXMute) OnSFXMute(m_mutedSFX);
}

// Chains tracks: the ended track's own data names its successor, and None there ends the chain.
// The successor starts at layer 0.
void AudioManager::MusicHasEnded(MusicID _ended) {
    AudioSources* s = Sources();
    if (!s) return;
    const AudioSources::MusicTracks* track = s->Track(_ended);
    if (_ended == MusicID::None || !track) return;
    if (track->m_ToPlayAtFinish == MusicID::None) return;
    if (track->m_FadeToNextTrack) {
        // The ended track's side is always asked to fade out; whether the new one fades in is the
        // authored choice.
        s->MusicSourcesPlayFadeNoSync(track->m_ToPlayAtFinish, track->m_ApplyFadeToNewTrack, true, 0,
                                      track->m_FadeDuration);
    } else {
        s->MusicSourcesPlay(track->m_ToPlayAtFinish, 0);
    }
}

void AudioManager::PlayMusic(MusicID _toPlay, bool _useFadeIn, bool _useFadeOut, bool _synced,
                             int _initialLayer, float _fadeDuration) {
    if (m_AllowDebugOfTracksAndSounds) engine::Log::Info("Playing Music: " + AudioName(_toPlay));
    if (_toPlay == MusicID::None) {
        engine::Log::Info("Can't play an undefined type of music!");
        return;
    }
    AudioSources* s = Sources();
    if (!s) return;
    // With both fades off, _synced and _fadeDuration have no effect. Either fade alone is enough
    // to take one of the fading paths, and _synced then picks which.
    if (!_useFadeIn && !_useFadeOut)
        s->MusicSourcesPlay(_toPlay, _initialLayer);
    else if (_synced)
        s->MusicSourcesPlayFadeWithSync(_toPlay, _useFadeIn, _useFadeOut, _initialLayer, _fadeDuration);
    else
        s->MusicSourcesPlayFadeNoSync(_toPlay, _useFadeIn, _useFadeOut, _initialLayer, _fadeDuration);
}

void AudioManager::PlayMusicFade(MusicID _toPlay, int _initialLayer) {
    if (m_AllowDebugOfTracksAndSounds) engine::Log::Info("Playing Music: " + AudioName(_toPlay));
    if (AudioSources* s = Sources()) s->MusicSourcesPlayWithFade(_toPlay, _initialLayer);
}

void AudioManager::StopMusicFade(MusicID _toStop) {
    if (m_AllowDebugOfTracksAndSounds) engine::Log::Info("Stopping Music: " + AudioName(_toStop));
    if (AudioSources* s = Sources()) s->MusicSourcesStopWithFade(_toStop);
}

void AudioManager::PlayNextMusicLayer() {
    if (AudioSources* s = Sources()) s->MusicSourcesPlayNextLayer();
}

void AudioManager::StopMusic() {
    if (AudioSources* s = Sources()) s->MusicSourcesStop();
}

void AudioManager::PlaySFX(P_SfxID _toPlay, float _pitch) {
    // None is an ordinary "no sound" value here, so it returns before the debug log and the
    // sources lookup.
    if (_toPlay == P_SfxID::None) return;
    if (m_AllowDebugOfTracksAndSounds) engine::Log::Info("Playing SFX: " + AudioName(_toPlay));
    if (AudioSources* s = Sources()) s->SfxPlay(_toPlay, _pitch);
}

void AudioManager::PlayLoopSFX(P_LoopID _toPlay) {
    if (m_AllowDebugOfTracksAndSounds) engine::Log::Info("Playing Loop SFX: " + AudioName(_toPlay));
    if (AudioSources* s = Sources()) s->LoopSfxPlay(_toPlay);
}

void AudioManager::StopLoopSFX(P_LoopID _toStop) {
    if (AudioSources* s = Sources()) s->LoopSfxStop(_toStop);
}

void AudioManager::StopAllLoopsSFX() {
    if (AudioSources* s = Sources()) s->LoopSFXStopAll();
}

void AudioManager::ApplyMusicMute(bool _muted) {
    // Quiet without sources: the callers still keep and store the flag, so the choice is not lost.
    if (AudioSources* s = AudioSources::Instance()) s->MusicSourcesMute(_muted);
}

void AudioManager::ApplySfxMute(bool _muted) {
    if (AudioSources* s = AudioSources::Instance()) {
        s->SfxSourcesMute(_muted);
        s->LoopSfxSourcesMute(_muted);
    }
    // The level's ambient, puzzle and option sounds are effects too.
    PerPuzzleAudioManager::FollowSfxMute(_muted);
}

// Flips the current flag and returns the new state for the caller to show; OnMusicMute is not
// raised. SetMuteMusic is the way to set a given state and notify the listener.
bool AudioManager::ToggleMusicButton() {
    m_mutedMusic = !m_mutedMusic;
    ApplyMusicMute(m_mutedMusic);
    StoreMute(MUSIC_KEY, m_mutedMusic);
    TraceMute("music", m_mutedMusic);
    return m_mutedMusic;
}

void AudioManager::SetMuteMusic(bool _muted) {
    ApplyMusicMute(_muted);
    m_mutedMusic = _muted;
    StoreMute(MUSIC_KEY, _muted);
    TraceMute("music", _muted);
    if (OnMusicMute) OnMusicMute(_muted);
}

// Same contract as the music toggle: the caller shows the returned state, and OnSFXMute is left to
// SetMuteSFX.
bool AudioManager::ToggleSFXButton() {
    m_mutedSFX = !m_mutedSFX;
    ApplySfxMute(m_mutedSFX);
    StoreMute(SFX_KEY, m_mutedSFX);
    TraceMute("sfx", m_mutedSFX);
    return m_mutedSFX;
}

void AudioManager::SetMuteSFX(bool _mute) {
    ApplySfxMute(_mute);
    m_mutedSFX = _mute;
    StoreMute(SFX_KEY, _mute);
    TraceMute("sfx", _mute);
    // Raised last, when the flag, the sources and the store already agree, so a listener that
    // reads any of them sees the new state.
    if (OnSFXMute) OnSFXMute(_mute);
}

// Unlike the mutes, the volumes set here and below are neither kept in this class nor written to
// the settings store by it.
void AudioManager::SetMusicVolume(float _volume) {
    if (AudioSources* s = Sources()) s->SetMusicVolume(_volume);
}

void AudioManager::SetSfxVolume(float _volume) {
    if (AudioSources* s = Sources()) s->SetSfxVolume(_volume);
}

void AudioManager::SetLoopSfxVolume(float _volume) {
    if (AudioSources* s = Sources()) s->SetLoopSfxVolume(_volume);
}

// Works on the listener and leaves the two mute flags and their stored values alone. Unmuting sets
// the volume to 1, not to an earlier level, and music muted by its own flag stays muted.
void AudioManager::MuteAll(bool _mute) { engine::AudioListener::SetVolume(_mute ? 0.f : 1.f); }

void AudioManager::PauseListener(bool _pause) { engine::AudioListener::SetPause(_pause); }

// Changes the pitch of the music sources alone; effects take theirs per call in PlaySFX.
void AudioManager::ModifyPlaybackSpd(float _pitch) {
    if (AudioSources* s = Sources()) s->MusicSourcesPitch(_pitch);
}
