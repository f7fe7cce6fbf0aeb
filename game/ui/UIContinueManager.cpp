/*
 * Drives the countdown from Update: frame time gathers in m_ETA, and each full second lowers the
 * count and refreshes the label. BeginCountdown must run first, since Update does nothing before
 * it. On expiry the interstitial's callback raises the events that lead to the main menu.
 */
#include "game/ui/UIContinueManager.h"

#include <string>

#include "engine/scene/World.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/KorvoSingleton.h"

using ESM = EventSubscriptionManager;

void UIContinueManager::BeginCountdown() {
    m_ETA = 0;
    KorvoSingleton* korvo = KorvoSingleton::Instance();
    if (engine::GameObject* free = m_FreeContinueButton.Get())
        free->SetActive(korvo && korvo->VideorewardReady());
    m_RemainingTimeinSeconds = m_CountdownTime;
    ShowCount();
    if (engine::Image* ring = m_CountdownImage.Get()) ring->SetFillAmount(0);
    m_ExpiryRequested = false;
    m_DoingCountdown = true;
}

void UIContinueManager::Update() {
    if (!m_DoingCountdown) return;
    m_ETA += engine::Time::deltaTime();
    // With frames of 0.4 s, m_ETA reaches 1.2 on the third frame and restarts from 0.
    if (m_ETA >= 1.0f) {
        m_ETA = 0;  // the rest of a long frame is dropped: every second lasts at least a second
        // Counting goes on below zero until StopCountdown, so the guard keeps the decrement from
        // overflowing.
        if (m_RemainingTimeinSeconds > INT32_MIN) --m_RemainingTimeinSeconds;
        if (m_RemainingTimeinSeconds <= 0 && !m_ExpiryRequested) {
            m_ExpiryRequested = true;
            if (KorvoSingleton* korvo = KorvoSingleton::Instance()) {
                engine::Ref<UIContinueManager> self(this);
                korvo->ShowTransitionInterstitial(
                    [self] {
                        if (self) self->GoToMainMenu();
                    },
                    "the countdown's return to the menu");
            }
        }
        ShowCount();
    }
    // A quarter second in, the ring is 0.75 full.
    if (engine::Image* ring = m_CountdownImage.Get()) ring->SetFillAmount(1 - m_ETA);
}

void UIContinueManager::ShowCount() {
    if (engine::Text* label = m_CountdownText.Get()) label->SetText(std::to_string(m_RemainingTimeinSeconds));
}

void UIContinueManager::GoToMainMenu() {
    ESM::Raise(&ESM::OnLevelReset);
    ESM::Raise(&ESM::OnLevelLoad);
    ESM::Raise(&ESM::OnLevelPostload);
    ESM::Raise(&ESM::OnMainMenuLoaded);
}
