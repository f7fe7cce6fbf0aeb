/*
 * Connects UI controls and the audio manager in both directions. The two sound components attach
 * Press to their control in Start and request one effect per event, with a pitch from PitchFrom.
 * The mute toggle sends user changes through OnToggleChanged to the manager, and the manager's
 * mute events come back through UpdateMuteState, which updates the toggle and its two objects.
 */
#include "game/audio/UISoundHooks.h"

#include "engine/runtime/Log.h"
#include "engine/ui/Button.h"
#include "game/audio/AudioManager.h"

namespace {
float PitchFrom(std::minstd_rand& random, bool randomPitch) {
    if (!randomPitch) return 1.0f;
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    // Maps a draw from 0 to 1 onto 0.9 to 1.1: 0.5 gives 1.0, and 0.75 gives 0.15 - 0.1 + 1.0 =
    // 1.05.
    return unit(random) * 0.2f - 0.1f + 1.0f;
}
}  // namespace

void AudioSuscribeToUIButton::Start() {
    engine::Button* button = GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Warning("AudioSuscribeToUIButton on '" + GetName() +
                             "': no Button on the object; it stays silent");
        return;
    }
    // Removed first, so the handler is attached once.
    button->onClick -= {this, &AudioSuscribeToUIButton::Press};
    button->onClick += {this, &AudioSuscribeToUIButton::Press};
}

// The generator is a member with a fixed seed, so each button runs through the same pitch
// sequence.
float AudioSuscribeToUIButton::RandomPitch() { return PitchFrom(m_Random, m_RandomPitch); }

void AudioSuscribeToUIButton::Press() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFX(m_SFXID, RandomPitch());
}

void AudioSubscribeToUIToggle::Start() {
    engine::Toggle* toggle = GetComponent<engine::Toggle>();
    if (!toggle) {
        engine::Log::Warning("AudioSubscribeToUIToggle on '" + GetName() +
                             "': no Toggle on the object; it stays silent");
        return;
    }
    toggle->onValueChanged -= {this, &AudioSubscribeToUIToggle::Press};
    toggle->onValueChanged += {this, &AudioSubscribeToUIToggle::Press};
}

float AudioSubscribeToUIToggle::RandomPitch() { return PitchFrom(m_Random, m_RandomPitch); }

void AudioSubscribeToUIToggle::Press(bool) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFX(m_SFXID, RandomPitch());
}

void AudioUIToggleSubscriptor::InitToggle() {
    m_toggle = GetComponent<engine::Toggle>();
    engine::Toggle* toggle = m_toggle.Get();
    if (!toggle) {
        engine::Log::Warning("AudioUIToggleSubscriptor on '" + GetName() +
                             "': no Toggle on the object; not set up");
        return;
    }
    toggle->onValueChanged += {this, &AudioUIToggleSubscriptor::OnToggleChanged};
    AudioManager* audio = AudioManager::Instance();
    // Takes over the current mute state here, because the event cannot tell a toggle what was set
    // before it subscribed.
    if (audio) UpdateMuteState(m_isMusicToggle ? audio->MutedMusic() : audio->MutedSFX());
    SubscribeEvents();
    engine::Log::Warning("Subscribed Audio Toggle!");
}

void AudioUIToggleSubscriptor::SubscribeEvents() {
    AudioManager* audio = AudioManager::Instance();
    if (!audio) return;
    // UnSubscribeEvents picks the event by the same flag, so m_isMusicToggle must not change in
    // between, or the handler stays on the first event.
    auto& event = m_isMusicToggle ? audio->OnMusicMute : audio->OnSFXMute;
    event += {this, &AudioUIToggleSubscriptor::UpdateMuteState};
}

void AudioUIToggleSubscriptor::UnSubscribeEvents() {
    AudioManager* audio = AudioManager::Instance();
    if (!audio) return;
    auto& event = m_isMusicToggle ? audio->OnMusicMute : audio->OnSFXMute;
    event -= {this, &AudioUIToggleSubscriptor::UpdateMuteState};
}

void AudioUIToggleSubscriptor::UpdateMuteState(bool _mute) {
    engine::Log::Warning("Update toggle!");
    if (engine::Toggle* toggle = m_toggle.Get()) toggle->SetIsOn(_mute);
    // Both objects are needed: with fewer than two entries neither is switched, and entries after
    // the second are ignored.
    if (m_ShowObject.size() > 1) {
        if (engine::GameObject* shown = m_ShowObject[0].Get()) shown->SetActive(!_mute);
        if (engine::GameObject* muted = m_ShowObject[1].Get()) muted->SetActive(_mute);
    }
}

void AudioUIToggleSubscriptor::OnToggleChanged(bool _mute) {
    engine::Log::Warning("On Toggle!");
    AudioManager* audio = AudioManager::Instance();
    if (!audio) return;
    if (m_isMusicToggle) {
        // SetIsOn in UpdateMuteState may raise onValueChanged again; comparing with the manager's
        // state ends that echo here instead of setting the mute a second time.
        if (_mute != audio->MutedMusic()) audio->SetMuteMusic(_mute);
    } else if (_mute != audio->MutedSFX()) {
        audio->SetMuteSFX(_mute);
    }
}

void UIButtonSubscribeSound::Start() {
    if (engine::Button* button = GetComponent<engine::Button>())
        button->onClick += {this, &UIButtonSubscribeSound::PlaySound};
}
