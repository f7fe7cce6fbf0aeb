/*
 * Offers the current stage's choice and judges the press. SetVisible destroys the last previews,
 * instantiates new ones from LevelManager's stage data and hangs them under their pivots. A press
 * must pass CanChoose; an answer then locks the group, records the button and whether it was
 * right, and goes out as events. SetCheckmark and SetCrossmark read that recorded button to pick
 * their mark. The premium option first shows a reward video, and only a press after the reward
 * counts as an answer.
 */
#include "game/ui/PuzzleButtonsManager.h"

#include "engine/content/Instantiate.h"
#include "engine/runtime/Log.h"
#include "game/audio/PerPuzzleAudioManager.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/KorvoSingleton.h"
#include "game/core/LevelManager.h"

using ESM = EventSubscriptionManager;

namespace {
void ShowGraphic(engine::Behaviour* b, bool on) {
    if (b) b->SetEnabled(on);
}
}  // namespace

// The group's interactable flag doubles as the one-answer lock: an answer clears it and SetVisible
// sets it again, so a second press on the same offer is refused. Without a group assigned, a press
// passes whenever there is button data.
bool PuzzleButtonsManager::CanChoose(const char* what) const {
    LevelManager* lm = LevelManager::Instance();
    if (!lm || !lm->HasButtonData()) {
        // E.g. pressed during the opening walk after a restart: there is no choice to judge.
        engine::Log::Warning(std::string("PuzzleButtonsManager: ") + what + " pressed with no choice offered; ignored");
        return false;
    }
    const engine::CanvasGroup* group = m_PuzzleButtonsGroup.Get();
    return !group || group->interactable();
}

void PuzzleButtonsManager::Choose(eChoiceButton button) {
    if (!CanChoose(button == eChoiceButton::OptionA ? "option A" : "option B")) return;
    // CanChoose has already returned false for a missing LevelManager, so the pointer is used
    // unchecked below.
    LevelManager* lm = LevelManager::Instance();
    if (engine::CanvasGroup* group = m_PuzzleButtonsGroup.Get()) group->SetInteractable(false);
    // Button and verdict are stored before the events go out, so a handler that calls SetCheckmark
    // or SetCrossmark marks this press and not the previous one.
    m_ChoiceButton = button;
    m_IsCorrect = button == eChoiceButton::OptionA ? lm->CurrentStageIsOptionA() : lm->CurrentStageIsOptionB();
    ESM::Raise(m_IsCorrect ? &ESM::OnCorrectButtonPressed : &ESM::OnIncorrectButtonPressed);
    if (PerPuzzleAudioManager* audio = PerPuzzleAudioManager::Instance())
        audio->PlayOptionClip(button == eChoiceButton::OptionA ? lm->CurrentStageOptionClipA()
                                                               : lm->CurrentStageOptionClipB());
}

void PuzzleButtonsManager::OptionA() { Choose(eChoiceButton::OptionA); }

void PuzzleButtonsManager::OptionB() { Choose(eChoiceButton::OptionB); }

// Until the reward is granted, a press only asks for the video and leaves the group interactable,
// so options A and B can still be chosen.
void PuzzleButtonsManager::OptionPremium() {
    if (!CanChoose("the premium option")) return;
    if (m_HasWatchedVideoReward) {
        if (engine::CanvasGroup* group = m_PuzzleButtonsGroup.Get()) group->SetInteractable(false);
        m_ChoiceButton = eChoiceButton::Premium;
        m_IsCorrect = true;
        // Set ahead of both events, so that a handler can tell a premium answer from an ordinary
        // correct one; SetVisible clears it for the next offer.
        if (ESM* hub = ESM::Instance()) hub->SetPremiumOption(true);
        ESM::Raise(&ESM::OnPremiumButtonPressed);
        ESM::Raise(&ESM::OnCorrectButtonPressed);
        LevelManager* lm = LevelManager::Instance();
        PerPuzzleAudioManager* audio = PerPuzzleAudioManager::Instance();
        if (lm && audio) audio->PlayOptionClip(lm->CurrentStageOptionClipPremium());
        return;
    }
    KorvoSingleton* korvo = KorvoSingleton::Instance();
    if (!korvo) return;
    // The video's result may come after this component is gone, so the callback holds a Ref and
    // tests it instead of capturing a bare this.
    engine::Ref<PuzzleButtonsManager> self(this);
    korvo->ShowVideoReward([self](bool success) {
        if (self) self->OptionPremiumReward(success);
    });
}

// A reward only unlocks the option; the player must press it again to answer. Without success the
// locked look stays and the next press asks for a video again.
void PuzzleButtonsManager::OptionPremiumReward(bool success) {
    if (!success) return;
    m_HasWatchedVideoReward = true;
    ToggleVideoRewardOptionVisuals(false);
}

void PuzzleButtonsManager::ToggleVideoRewardOptionVisuals(bool _showLockedVideoReward) {
    ShowGraphic(m_OptionPremium.Get(), !_showLockedVideoReward);
    ShowGraphic(m_VideorewardIcon.Get(), _showLockedVideoReward);
    ShowGraphic(m_VideorewardText.Get(), _showLockedVideoReward);
}

// Premium has no crossmark to hide, because a premium answer is recorded as correct.
void PuzzleButtonsManager::HideAllMarks() {
    ShowGraphic(m_CheckmarkA.Get(), false);
    ShowGraphic(m_CheckmarkB.Get(), false);
    ShowGraphic(m_CheckmarkPremium.Get(), false);
    ShowGraphic(m_CrossmarkA.Get(), false);
    ShowGraphic(m_CrossmarkB.Get(), false);
}

void PuzzleButtonsManager::TryDestroyStaleReferences() {
    m_StaleOptionA = m_OptionAObject;
    m_StaleOptionB = m_OptionBObject;
    m_StaleOptionPremium = m_OptionPremiumObject;
    for (auto* stale : {&m_StaleOptionA, &m_StaleOptionB, &m_StaleOptionPremium}) {
        if (engine::GameObject* go = stale->Get()) engine::Object::Destroy(go);
    }
    // Emptied because SetVisible fills a slot only if the new stage has that option;
    // ReparentObjects must then find null there, not the old preview.
    m_OptionAObject.Reset();
    m_OptionBObject.Reset();
    m_OptionPremiumObject.Reset();
}

void PuzzleButtonsManager::StopFade() {
    // A fade still running from the last check mark would hide the panel offered now.
    StopRoutine(m_Fade);
    m_Fade = {};
}

void PuzzleButtonsManager::SetVisible() {
    StopFade();
    HideAllMarks();
    TryDestroyStaleReferences();
    LevelManager* lm = LevelManager::Instance();
    engine::CanvasGroup* group = m_PuzzleButtonsGroup.Get();
    if (!lm || !lm->HasButtonData()) {
        // Nothing to offer: keep the panel hidden rather than show empty buttons.
        engine::Log::Warning("PuzzleButtonsManager: the current stage has no choice; the panel stays hidden");
        if (group) group->SetAlpha(0);
        if (engine::GameObject* premium = m_PremiumButtonObject.Get()) premium->SetActive(false);
        m_HasPremiumOption = false;
        return;
    }
    if (auto a = lm->CurrentStageOptionA()) m_OptionAObject = engine::Instantiate(a);
    if (auto b = lm->CurrentStageOptionB()) m_OptionBObject = engine::Instantiate(b);
    KorvoSingleton* korvo = KorvoSingleton::Instance();
    // Judged once per offer: a video that becomes ready later does not bring up the premium button
    // until the next SetVisible.
    m_HasPremiumOption = lm->CurrentStageHasPremiumButton() && korvo && korvo->VideorewardReady();
    // A watched video counts for one offer only.
    m_HasWatchedVideoReward = false;
    if (engine::GameObject* premium = m_PremiumButtonObject.Get()) premium->SetActive(m_HasPremiumOption);
    if (group) {
        group->SetAlpha(1);
        group->SetInteractable(true);
    }
    if (ESM* hub = ESM::Instance()) hub->SetPremiumOption(false);
    if (m_HasPremiumOption) {
        ToggleVideoRewardOptionVisuals(true);
        m_OptionPremiumObject = engine::Instantiate(lm->CurrentStageOptionPremium());
    }
    ReparentObjects();
}

// Hangs a preview exactly on its pivot, with the pivot's rotation. If the layer name is unknown,
// the preview stays there but keeps the layers it came with.
void PuzzleButtonsManager::Place(engine::GameObject* preview, engine::Transform* pivot, const char* layer) {
    preview->transform().SetParent(pivot, true);  // keeps its world scale
    preview->transform().SetLocalPosition({0, 0, 0});
    preview->transform().SetLocalRotation(engine::Quaternion::identity);
    const int index = engine::Layers::NameToLayer(layer);
    if (index < 0) {
        engine::Log::Warning(std::string("PuzzleButtonsManager: layer \"") + layer + "\" is not defined");
        return;
    }
    SetLayerRecursively(preview, index);
}

void PuzzleButtonsManager::ReparentObjects() {
    engine::GameObject* a = m_OptionAObject.Get();
    engine::GameObject* b = m_OptionBObject.Get();
    if (!a || !b) return;  // a missing preview stays where it was made, and so do the others
    Place(a, m_PivotOptionA.Get(), "OptionA");
    Place(b, m_PivotOptionB.Get(), "OptionB");
    // Premium is optional, so its absence does not hold back A and B.
    if (engine::GameObject* premium = m_OptionPremiumObject.Get()) Place(premium, m_PivotOptionPremium.Get(), "OptionPremium");
}

void PuzzleButtonsManager::SetLayerRecursively(engine::GameObject* _obj, int _layer) {
    if (!_obj) return;
    _obj->SetLayer(_layer);
    for (engine::Transform* child : _obj->transform().children()) SetLayerRecursively(&child->gameObject(), _layer);
}

void PuzzleButtonsManager::ResetButtons() {
    HideAllMarks();
    SetVisible();
}

// Hides the panel at once, without the fade. The previews are not destroyed here; the next
// SetVisible does that.
void PuzzleButtonsManager::SetInvisible() {
    StopFade();
    if (engine::CanvasGroup* group = m_PuzzleButtonsGroup.Get()) group->SetAlpha(0);
    HideAllMarks();
}

void PuzzleButtonsManager::SetCheckmark() {
    LevelManager* lm = LevelManager::Instance();
    if (!lm || !lm->HasButtonData()) return;
    // Whatever is neither A nor B falls through to the premium mark.
    engine::Image* mark = m_ChoiceButton == eChoiceButton::OptionA   ? m_CheckmarkA.Get()
                          : m_ChoiceButton == eChoiceButton::OptionB ? m_CheckmarkB.Get()
                                                                     : m_CheckmarkPremium.Get();
    ShowGraphic(mark, true);
    // Ends an earlier fade first, so that two routines never write the group's alpha against each
    // other.
    StopFade();
    m_Fade = StartRoutine(TurnInvisible(), "TurnInvisible");
}

void PuzzleButtonsManager::SetCrossmark() {
    if (m_ChoiceButton == eChoiceButton::OptionA) ShowGraphic(m_CrossmarkA.Get(), true);
    else if (m_ChoiceButton == eChoiceButton::OptionB) ShowGraphic(m_CrossmarkB.Get(), true);
}

engine::Routine PuzzleButtonsManager::TurnInvisible() {
    float value = 1.0f;
    while (value > 0) {
        if (engine::CanvasGroup* group = m_PuzzleButtonsGroup.Get()) group->SetAlpha(value);
        value -= engine::Time::deltaTime();
        co_await engine::EndOfFrame{};
    }
    // The loop ends without writing its last value, which can be below zero, so the exact 0 is set
    // here.
    if (engine::CanvasGroup* group = m_PuzzleButtonsGroup.Get()) group->SetAlpha(0);
}
