/*
 * Connects the currency widgets to the event hub, the economy and the SDK singleton. Most wiring
 * happens in Awake: buttons get their press handlers, balance watchers subscribe to
 * OnCurrencyChanged, and fixed amounts are written to their labels once. Presses then change the
 * balance through EconomyManager. The video multiplier takes a longer path: its payment waits for
 * the reward callback, and a flag limits it to one until OnPlayLevel clears it.
 */
#include "game/economy/CurrencyUI.h"

#include <string>

#include "engine/runtime/Log.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/KorvoSingleton.h"
#include "game/economy/EconomyManager.h"

using ESM = EventSubscriptionManager;

namespace {
std::string CoinLabel(int amount) {
    return std::string(AUX::Constants::COIN_INLINE_GRAPHIC) + std::to_string(amount);
}

void SetLabel(engine::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

// Without a hub the subscription is dropped silently and not retried, so the hub must exist before
// these Awake calls run.
void SubscribeCurrency(engine::Multicast<int32_t>::Entry entry) {
    if (ESM* hub = ESM::Instance()) hub->OnCurrencyChanged += entry;
}

// The button named in the scene, or a warning naming the component's object.
engine::Button* NeedButton(const engine::Ref<engine::Button>& button, const engine::Behaviour& owner) {
    if (engine::Button* b = button.Get()) return b;
    engine::Log::Warning(owner.gameObject().GetName() + ": no m_Button set; the press does nothing");
    return nullptr;
}
}  // namespace

// Writes no text itself, so the label keeps its scene text until the first currency event.
void CurrencyDisplay::Awake() { SubscribeCurrency({this, &CurrencyDisplay::CurrencyUpdated}); }

void CurrencyDisplay::CurrencyUpdated(int _currentCurrency) {
    SetLabel(m_Text.Get(), CoinLabel(_currentCurrency));
}

void ButtonAddCurrency::Awake() {
    if (engine::Button* b = NeedButton(m_Button, *this)) b->onClick += {this, &ButtonAddCurrency::TryAdd};
    m_ToAdd = EconomyManager::m_GainsPerLevel;
    SetLabel(m_CurrencyText.Get(), CoinLabel(m_ToAdd));
}

void ButtonAddCurrency::TryAdd() {
    if (EconomyManager* economy = EconomyManager::Instance()) economy->AddCurrency(m_ToAdd);
}

void ButtonSubtractCurrency::Awake() {
    SetLabel(m_CostText.Get(), CoinLabel(EconomyManager::m_CostToContinue));
    if (engine::Button* b = NeedButton(m_Button, *this))
        b->onClick += {this, &ButtonSubtractCurrency::TrySubtract};
    SubscribeCurrency({this, &ButtonSubtractCurrency::CurrencyChanged});
}

// Tests the balance itself because the button's interactable state changes only on a currency
// event and may not be set yet. The coins leave before m_OnPaid runs, so a refused press never
// starts what the payment buys.
void ButtonSubtractCurrency::TrySubtract() {
    EconomyManager* economy = EconomyManager::Instance();
    if (!economy) return;
    if (!economy->CanAfford(EconomyManager::m_CostToContinue)) {
        // Subtract would take what is left and still sell the continue.
        engine::Log::Warning(gameObject().GetName() + ": balance below the continue price; nothing paid");
        return;
    }
    economy->Subtract(EconomyManager::m_CostToContinue);
    engine::InvokeAll(m_OnPaid);
}

// A balance equal to the price is enough: at a price of 200, 200 enables the button and 199
// disables it.
void ButtonSubtractCurrency::CurrencyChanged(int _currentCurrency) {
    if (engine::Button* b = m_Button.Get())
        b->SetInteractable(_currentCurrency >= EconomyManager::m_CostToContinue);
}

void ObjectDisableOnCannotAfford::Awake() {
    SubscribeCurrency({this, &ObjectDisableOnCannotAfford::CurrencyChanged});
}

void ObjectDisableOnCannotAfford::CurrencyChanged(int _currency) {
    if (engine::GameObject* obj = m_Object.Get())
        obj->SetActive(_currency > EconomyManager::m_CostToContinue);
}

void UIButtonMultiplyCurrency::Awake() {
    if (ESM* hub = ESM::Instance()) hub->OnPlayLevel += {this, &UIButtonMultiplyCurrency::ChangeToEnabled};
    if (engine::Button* b = NeedButton(m_Button, *this)) {
        // Null when the target graphic isn't an Image; the button still works then and only the
        // colour changes are skipped.
        m_Img = dynamic_cast<engine::Image*>(b->targetGraphic());
        b->onClick += {this, &UIButtonMultiplyCurrency::TryAdd};
    }
    // Computed wide: a designer's huge multiplier must not overflow.
    m_ToAdd = EconomyManager::SaturatingSum(
        0, static_cast<int64_t>(m_Multiplier) * EconomyManager::m_GainsPerLevel);
    SetLabel(m_CurrencyText.Get(), CoinLabel(m_ToAdd));
}

void UIButtonMultiplyCurrency::TryAdd() {
    KorvoSingleton* korvo = KorvoSingleton::Instance();
    if (!korvo) return;
    // The video may outlast this component, so the callback holds a Ref and tests it before use
    // instead of capturing `this`.
    engine::Ref<UIButtonMultiplyCurrency> self(this);
    korvo->ShowVideoReward([self](bool success) {
        if (self) self->TryAddReward(success);
    });
}

void UIButtonMultiplyCurrency::TryAddReward(bool success) {
    if (!success) return;
    if (m_PaidThisLevel) {
        engine::Log::Info(gameObject().GetName() + ": reward already paid for this level");
        return;
    }
    // Set before paying, so a second success that arrives during AddCurrency or later in the level
    // stops at the test above.
    m_PaidThisLevel = true;
    if (EconomyManager* economy = EconomyManager::Instance()) economy->AddCurrency(m_ToAdd);
    ChangeToDisabled();
}

void UIButtonMultiplyCurrency::ChangeToDisabled() {
    if (engine::Button* b = m_Button.Get()) b->SetInteractable(false);
    if (engine::Image* img = m_Img.Get()) img->SetColor(m_ColorDisabled);
}

// Runs on OnPlayLevel. The flag and the button must be reset together: a live button with the flag
// still set would play a video and pay nothing.
void UIButtonMultiplyCurrency::ChangeToEnabled() {
    m_PaidThisLevel = false;
    if (engine::Button* b = m_Button.Get()) b->SetInteractable(true);
    if (engine::Image* img = m_Img.Get()) img->SetColor(m_ColorEnabled);
}

void UIButtonClaimWithVideorewardManager::Awake() {
    if (ESM* hub = ESM::Instance())
        hub->OnLevelEnd += {this, &UIButtonClaimWithVideorewardManager::CheckIfEnable};
}

void UIButtonClaimWithVideorewardManager::CheckIfEnable() {
    KorvoSingleton* korvo = KorvoSingleton::Instance();
    // Also hides the offer when there is no SDK singleton to ask.
    if (engine::GameObject* claim = m_ClaimCoins.Get()) claim->SetActive(korvo && korvo->VideorewardReady());
}

void UIButtonTurnOffAds::Start() {
    if (engine::Button* b = gameObject().GetComponent<engine::Button>())
        b->onClick += {this, &UIButtonTurnOffAds::TryTurnOffAds};
    else
        engine::Log::Warning(gameObject().GetName() + ": UIButtonTurnOffAds needs a Button on its object");
}

void UIButtonTurnOffAds::TryTurnOffAds() {
    if (KorvoSingleton* korvo = KorvoSingleton::Instance()) korvo->TryTurnOffAds();
}

void UIDIsplayWinnings::Awake() {
    SetLabel(m_CurrencyText.Get(), std::string("+ ") + CoinLabel(EconomyManager::m_GainsPerLevel));
}
