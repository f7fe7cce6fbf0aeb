#pragma once
// The continue screen's countdown: whole seconds down from m_CountdownTime with a ring that
// empties once per second; at zero an interstitial, then the main menu with the level reloaded.
#include <cstdint>

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Singleton.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class UIContinueManager : public engine::Behaviour, public engine::Singleton<UIContinueManager> {
public:
    // Restarts the count from m_CountdownTime; the free continue shows only if a video is ready now.
    void BeginCountdown();
    // Stops counting; label and ring keep their last state.
    void StopCountdown() { m_DoingCountdown = false; }
    void Update() override;

    bool DoingCountdown() const { return m_DoingCountdown; }
    int RemainingSeconds() const { return m_RemainingTimeinSeconds; }

    template <class V>
    void Fields(V& v) {
        v("m_CountdownTime", m_CountdownTime);
        v("m_CountdownImage", m_CountdownImage);
        v("m_CountdownText", m_CountdownText);
        v("m_FreeContinueButton", m_FreeContinueButton);
    }

private:
    void GoToMainMenu();
    void ShowCount();

    int32_t m_CountdownTime = 5;
    engine::Ref<engine::Image> m_CountdownImage;
    engine::Ref<engine::Text> m_CountdownText;
    engine::Ref<engine::GameObject> m_FreeContinueButton;
    float m_ETA = 0;
    int32_t m_RemainingTimeinSeconds = 0;
    bool m_DoingCountdown = false;
    // One interstitial per countdown: later seconds at zero must not queue more trips to the menu.
    bool m_ExpiryRequested = false;
};
