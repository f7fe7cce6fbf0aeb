/*
 * Switches screens through their CanvasGroups and, in a second class, the cameras that go with the
 * stages of play. The screen methods are called directly and end in ShowCanvasGroup, which also
 * reports changes to an observer. The cameras follow hub events instead, so the two classes do not
 * call each other.
 */
#include "game/ui/UIScreensManager.h"

#include "engine/platform/SettingsStore.h"
#include "engine/render/Camera.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/LevelManager.h"
#include "sdk/CrossPromo.h"

using ESM = EventSubscriptionManager;

namespace {
UIScreensManager::ScreenObserver& Observer() {
    // Created on first use, so it is ready however early it is needed; an empty function means
    // nobody is told.
    static UIScreensManager::ScreenObserver observer;
    return observer;
}

void Show(const engine::Ref<engine::CanvasGroup>& group, bool show) { UIScreensManager::ShowCanvasGroup(group.Get(), show); }
}  // namespace

void UIScreensManager::ShowCanvasGroup(engine::CanvasGroup* _group, bool _show) {
    if (!_group) return;
    // Either sign counts as shown, so a group at alpha 0.3 does too. The observer hears only real
    // changes, and before the group is altered; showing a visible screen again reports nothing.
    const bool wasShown = _group->alpha() > 0 || _group->interactable();
    if (wasShown != _show && Observer()) Observer()(_group->gameObject().GetName(), _show);
    _group->SetAlpha(_show ? 1.f : 0.f);
    _group->SetInteractable(_show);
    _group->SetBlocksRaycasts(_show);
}

void UIScreensManager::SetScreenObserver(ScreenObserver observer) { Observer() = std::move(observer); }

void UIScreensManager::ShowGameplay() {
    Show(m_GameplayGroup, true);
    Show(m_ContinueGroup, false);
    Show(m_FinishGroup, false);
}

void UIScreensManager::ShowGameOver() { Show(m_ContinueGroup, true); }

void UIScreensManager::ShowEndOfLevel() {
    TryShowRate();
    Show(m_GameplayGroup, false);
    // The promo button is updated before its screen appears.
    sdk::CrossPromo::UpdateButton(m_CrossPromoButton_FinishScreen.Get(), true);
    Show(m_FinishGroup, true);
}

void UIScreensManager::ShowMainMenu() {
    Show(m_MainMenu, true);
    Show(m_LevelSelect, false);
    HideAllGameplay();
}

void UIScreensManager::ShowLevelSelection() {
    Show(m_MainMenu, false);
    Show(m_LevelSelect, true);
}

void UIScreensManager::GoToGameplay() {
    Show(m_MainMenu, false);
    Show(m_LevelSelect, false);
    ShowGameplay();
}

void UIScreensManager::ShowSettings(bool _show) {
    Show(m_SettingsPopup, _show);
    if (_show) sdk::CrossPromo::UpdateButton(m_CrossPromoButton_SettingScreen.Get(), true);
}

void UIScreensManager::TryShowRate() {
    LevelManager* lm = LevelManager::Instance();
    if (lm && lm->CurrentLevel() == 3) ShowRate(true);
}

void UIScreensManager::ShowRate(bool _show) {
    engine::SettingsStore* store = engine::SettingsStore::Current();
    // The first call stores 0, meaning not rated yet, and goes on to the popup. Later a value
    // above 0 blocks showing but never hiding. Without a store the popup still works, but no
    // choice is remembered.
    if (store && !store->HasKey(m_RateUsKey)) {
        store->SetInt(m_RateUsKey, 0);
    } else if (store && _show && store->GetInt(m_RateUsKey) > 0) {
        return;  // the player already chose to rate
    }
    Show(m_RateUsPopup, _show);
}

void UIScreensManager::WillRate() {
    if (engine::SettingsStore* store = engine::SettingsStore::Current()) store->SetInt(m_RateUsKey, 1);
    // Hiding gets past the refusal in ShowRate even though the flag is now 1.
    ShowRate(false);
}

void UIScreensManager::HideAllGameplay() {
    Show(m_GameplayGroup, false);
    Show(m_ContinueGroup, false);
    Show(m_FinishGroup, false);
}

void CamerasManager::Awake() {
    ESM* hub = ESM::Instance();
    // Without a hub nothing is subscribed, and the cameras change only when called directly.
    if (!hub) return;
    hub->OnPlayLevel += {this, &CamerasManager::TurnOffCameras};
    hub->OnLevelLoad += {this, &CamerasManager::TurnOnHomeCamera};
    hub->OnLevelEnd += {this, &CamerasManager::TurnOnVictoryCamera};
}

namespace {
void Enable(const engine::Ref<engine::Camera>& camera, bool on) {
    if (engine::Camera* c = camera.Get()) c->SetEnabled(on);
}
}  // namespace

// Despite its name it leaves the gameplay camera on. It is the only method here that turns off the
// home and victory cameras, so either one stays on until the next OnPlayLevel.
void CamerasManager::TurnOffCameras() {
    Enable(m_HomeCamera, false);
    Enable(m_VictoryCamera, false);
    Enable(m_GameplayCamera, true);
}

void CamerasManager::TurnOnHomeCamera() {
    Enable(m_HomeCamera, true);
    Enable(m_GameplayCamera, false);
}

void CamerasManager::TurnOnVictoryCamera() {
    Enable(m_VictoryCamera, true);
    Enable(m_GameplayCamera, false);
}
