#pragma once
// Small UI components that connect buttons and toggles to the audio manager: click sounds,
// toggle sounds and the persistent mute toggles.
#include <random>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Toggle.h"
#include "game/audio/AudioCore.h"

// Plays a one-shot when the button on the same object is clicked.
class AudioSuscribeToUIButton : public engine::Behaviour {
public:
    template <class V>
    void Fields(V& v) {
        v("m_SFXID", m_SFXID);
        v("m_RandomPitch", m_RandomPitch);  // between 0.9 and 1.1
    }
    void Start() override;
    void Press();
    // 1.0, or a uniform pitch in [0.9, 1.1] with m_RandomPitch.
    float RandomPitch();

    AudioCore::P_SfxID m_SFXID = AudioCore::P_SfxID::UI_BUTTON_GENERIC;
    bool m_RandomPitch = false;

private:
    std::minstd_rand m_Random{0x7A11u};
};

// Plays a one-shot when the toggle on the same object changes, either way.
class AudioSubscribeToUIToggle : public engine::Behaviour {
public:
    template <class V>
    void Fields(V& v) {
        v("m_SFXID", m_SFXID);
        v("m_RandomPitch", m_RandomPitch);
    }
    void Start() override;
    void Press(bool _pressed);
    float RandomPitch();

    AudioCore::P_SfxID m_SFXID = AudioCore::P_SfxID::UI_BUTTON_GENERIC;
    bool m_RandomPitch = false;

private:
    std::minstd_rand m_Random{0x7A12u};
};

// A mute toggle: on while its kind of sound is muted; shows m_ShowObject[0] while not
// muted and m_ShowObject[1] while muted.
class AudioUIToggleSubscriptor : public engine::Behaviour {
public:
    template <class V>
    void Fields(V& v) {
        v("m_isMusicToggle", m_isMusicToggle);  // false: the effects toggle
        v("m_ShowObject", m_ShowObject);
    }
    // Finds the toggle, follows it and the audio manager's mute events (called by the audio manager).
    void InitToggle();
    void SubscribeEvents();
    void UnSubscribeEvents();

    bool m_isMusicToggle = false;
    std::vector<engine::Ref<engine::GameObject>> m_ShowObject;

private:
    void OnToggleChanged(bool _mute);
    void UpdateMuteState(bool _mute);

    engine::Ref<engine::Toggle> m_toggle;
};

// Listens to its button's clicks and does nothing with them.
class UIButtonSubscribeSound : public engine::Behaviour {
public:
    template <class V>
    void Fields(V&) {}
    void Start() override;
    void PlaySound() {}
};
