#pragma once
// What the player sees outside the level's staging: the screens (main menu, level select,
// gameplay, continue, end of level), the settings and rate-us popups, and the rate-us flag.
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Singleton.h"
#include <functional>
#include <string>

#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"

class UIScreensManager : public engine::Behaviour, public engine::Singleton<UIScreensManager> {
public:
    // Gameplay on; continue and finish off.
    void ShowGameplay();
    // Continue screen over the gameplay screen.
    void ShowGameOver();
    // Rate-us check, gameplay off, finish on.
    void ShowEndOfLevel();
    // Main menu on; level selection and the gameplay screens off.
    void ShowMainMenu();
    void ShowLevelSelection();
    void GoToGameplay();
    void ShowSettings(bool _show);
    // The rate-us popup at the end of the fourth level.
    void TryShowRate();
    // Shows or hides the rate-us popup; showing is refused once the player chose to rate.
    void ShowRate(bool _show);
    // Remembers that the player rates and hides the popup.
    void WillRate();
    void HideAllGameplay();
    // Alpha, interactable and blocks-raycasts follow `_show`.
    static void ShowCanvasGroup(engine::CanvasGroup* _group, bool _show);

    // Told of every screen or popup that appears or disappears (the trace), with its object's name.
    using ScreenObserver = std::function<void(const std::string& screen, bool shown)>;
    static void SetScreenObserver(ScreenObserver observer);

    template <class V>
    void Fields(V& v) {
        v("m_GameplayGroup", m_GameplayGroup);
        v("m_ContinueGroup", m_ContinueGroup);
        v("m_FinishGroup", m_FinishGroup);
        v("m_MainMenu", m_MainMenu);
        v("m_LevelSelect", m_LevelSelect);
        v("m_SettingsPopup", m_SettingsPopup);
        v("m_RateUsPopup", m_RateUsPopup);
        v("m_CrossPromoButton_FinishScreen", m_CrossPromoButton_FinishScreen);
        v("m_CrossPromoButton_SettingScreen", m_CrossPromoButton_SettingScreen);
    }

private:
    engine::Ref<engine::CanvasGroup> m_GameplayGroup;
    engine::Ref<engine::CanvasGroup> m_ContinueGroup;
    engine::Ref<engine::CanvasGroup> m_FinishGroup;
    engine::Ref<engine::CanvasGroup> m_MainMenu;
    engine::Ref<engine::CanvasGroup> m_LevelSelect;
    engine::Ref<engine::CanvasGroup> m_SettingsPopup;
    engine::Ref<engine::CanvasGroup> m_RateUsPopup;
    engine::Ref<engine::GameObject> m_CrossPromoButton_FinishScreen;
    engine::Ref<engine::GameObject> m_CrossPromoButton_SettingScreen;
    static constexpr const char* m_RateUsKey = "RateUs";
};

// Home, gameplay and victory cameras, switched at level load, play and level end.
class CamerasManager : public engine::Behaviour, public engine::Singleton<CamerasManager> {
public:
    void Awake() override;
    // Home and victory off, gameplay on.
    void TurnOffCameras();
    // Home on, gameplay off; victory unchanged.
    void TurnOnHomeCamera();
    // Victory on, gameplay off; home unchanged.
    void TurnOnVictoryCamera();

    template <class V>
    void Fields(V& v) {
        v("m_GameplayCamera", m_GameplayCamera);
        v("m_HomeCamera", m_HomeCamera);
        v("m_VictoryCamera", m_VictoryCamera);
    }

private:
    engine::Ref<engine::Camera> m_GameplayCamera;
    engine::Ref<engine::Camera> m_HomeCamera;
    engine::Ref<engine::Camera> m_VictoryCamera;
};
