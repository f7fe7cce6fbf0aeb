#include "game/ui/DialogueBox.h"

#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/LevelAux.h"
#include "game/core/LevelManager.h"

using ESM = EventSubscriptionManager;

void DialogueBox::Show(const std::string& _text, const engine::Vector3& _size) {
    if (engine::Text* t = m_Text.Get()) t->SetText(_text);
    m_FinalSize = _size;
    StartAnim(true);
}

void DialogueBox::Hide() {
    engine::Log::Info("Try hide!");
    StartAnim(false);
}

void DialogueBox::StartAnim(bool show) {
    ++m_AnimKey;  // wraps after 255
    // The superseded animation would stop at its next frame anyway; stopping it now also keeps an
    // animation 256 keys old from acting again once the counter has come round.
    StopRoutine(m_Anim);
    m_Anim =
        show ? StartRoutine(AnimShow(m_AnimKey), "AnimShow") : StartRoutine(AnimHide(m_AnimKey), "AnimHide");
}

void DialogueBox::HideImmediate() {
    if (engine::RectTransform* r = m_ObjectRect.Get()) r->transform().SetLocalScale(m_V0);
}

engine::Routine DialogueBox::AnimShow(uint8_t _key) { return AnimTo(_key, m_FinalSize); }
engine::Routine DialogueBox::AnimHide(uint8_t _key) { return AnimTo(_key, m_V0); }

engine::Routine DialogueBox::AnimTo(uint8_t _key, engine::Vector3 _target) {
    // Each frame closes part of the remaining gap: fast at first, slowing towards the target.
    float eta = 0;
    while (eta < 1 && m_AnimKey == _key) {
        eta += engine::Time::deltaTime() * m_TimeMultiplier;
        if (engine::RectTransform* r = m_ObjectRect.Get()) {
            engine::Transform& t = r->transform();
            t.SetLocalScale(engine::Vector3::Lerp(t.localScale(), _target, eta));
        }
        co_await engine::NextFrame{};
    }
    if (m_AnimKey == _key)
        if (engine::RectTransform* r = m_ObjectRect.Get()) r->transform().SetLocalScale(_target);
}

void DialogueBox::Update() {
    // Without a main camera the bubble keeps its last turn.
    if (engine::Camera* cam = engine::Camera::main()) LookAt(cam->transform().position());
}

void DialogueBox::LookAt(const engine::Vector3& _camPos) {
    engine::RectTransform* r = m_ObjectRect.Get();
    if (!r) return;
    engine::Vector3 from = r->transform().position();
    engine::Vector3 to = _camPos;
    from.y = 0;
    to.y = 0;
    const engine::Vector3 forward = from - to;
    // Straight above or below the camera there is no direction to face: keep the last turn.
    if (forward.sqrMagnitude() < 1e-12f) return;
    r->transform().SetRotation(engine::Quaternion::LookRotation(forward, engine::Vector3::up));
}

void DialogueBoxManager::Start() {
    if (DialogueBox* box = m_QuilloBox.Get()) box->Hide();
    if (ESM* hub = ESM::Instance()) {
        hub->OnAnimationCorrectFinished += {this, &DialogueBoxManager::TryShowBox};
        hub->OnPuzzleReset += {this, &DialogueBoxManager::TryShowBox};
        hub->OnCorrectButtonPressed += {this, &DialogueBoxManager::TryHideBox};
        hub->OnIncorrectButtonPressed += {this, &DialogueBoxManager::TryHideBox};
        hub->OnPremiumButtonPressed += {this, &DialogueBoxManager::TryHideBox};
    }
}

void DialogueBoxManager::TryShowBox() {
    DialogueBox* box = m_QuilloBox.Get();
    const LevelNameAndTuningAux* aux = LevelNameAndTuningAux::Instance();
    const LevelManager* level = LevelManager::Instance();
    if (!box || !aux || !level) return;
    const int l = level->CurrentLevel(), p = level->CurrentPuzzle();
    if (aux->CheckIfHasQuilloDialog(l, p))
        box->Show(aux->GetQuilloDialog(l, p), aux->GetQuilloDialogSize(l, p));
}

void DialogueBoxManager::TryHideBox() {
    if (DialogueBox* box = m_QuilloBox.Get()) box->Hide();
}
