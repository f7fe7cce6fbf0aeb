#pragma once
// Speech bubbles in the scene: a bubble grows to show a line and shrinks to hide it, eased,
// and turns about the vertical axis to face the camera. The manager drives the hero's bubble:
// the line of the puzzle on offer, hidden as soon as a choice is pressed.
#include <cstdint>
#include <string>

#include "engine/math/Vector3.h"
#include "engine/runtime/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class DialogueBox : public engine::Behaviour {
public:
    // Shows `_text` growing to the local scale `_size`.
    void Show(const std::string& _text, const engine::Vector3& _size);
    // Shrinks away.
    void Hide();
    // Gone at once; an animation still running goes on from there.
    void HideImmediate();

    void Update() override;

    // The key of the newest animation; only that one moves the bubble.
    uint8_t AnimKey() const { return m_AnimKey; }

    template <class V>
    void Fields(V& v) {
        v("m_ObjectRect", m_ObjectRect);
        v("m_Text", m_Text);
    }

private:
    engine::Routine AnimShow(uint8_t _key);
    engine::Routine AnimHide(uint8_t _key);
    engine::Routine AnimTo(uint8_t _key, engine::Vector3 _target);
    void StartAnim(bool show);
    void LookAt(const engine::Vector3& _camPos);

    engine::Ref<engine::RectTransform> m_ObjectRect;
    engine::Ref<engine::Text> m_Text;
    uint8_t m_AnimKey = 0;
    float m_TimeMultiplier = 0.5f;
    engine::Vector3 m_FinalSize{1, 1, 1};
    engine::Vector3 m_V0{0, 0, 0};
    engine::RoutineId m_Anim;
};

class DialogueBoxManager : public engine::Behaviour {
public:
    static constexpr const char* PhraseFetch = "Puzzle_{0}_{1}_Quillo";

    void Start() override;
    void TryShowBox();
    void TryHideBox();

    template <class V>
    void Fields(V& v) {
        v("m_QuilloBox", m_QuilloBox);
        v("m_Key", m_Key);
    }

private:
    engine::Ref<DialogueBox> m_QuilloBox;
    std::string m_Key;
};
