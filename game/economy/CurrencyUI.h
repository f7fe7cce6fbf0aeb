#pragma once
// The small UI pieces of the currency: balance labels, the paid continue, the video
// multiplier on the end screen, and what hides when the player cannot afford a continue.
#include "engine/math/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Singleton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// Shows the balance as "<sprite=0>" + amount.
class CurrencyDisplay : public engine::Behaviour {
public:
    void Awake() override;
    void CurrencyUpdated(int _currentCurrency);

    template <class V>
    void Fields(V& v) {
        v("m_Text", m_Text);
    }

private:
    engine::Ref<engine::Text> m_Text;
};

// Pays 300 per press, whatever the scene set.
class ButtonAddCurrency : public engine::Behaviour {
public:
    void Awake() override;
    void TryAdd();

    template <class V>
    void Fields(V& v) {
        v("m_CurrencyText", m_CurrencyText);
        v("m_Button", m_Button);
        v("m_ToAdd", m_ToAdd);
    }

private:
    engine::Ref<engine::Text> m_CurrencyText;
    engine::Ref<engine::Button> m_Button;
    int m_ToAdd = 0;
};

// Pays for a continue; interactable only while the balance affords it. What the payment
// buys (the puzzle's continue) is bound in m_OnPaid, so it runs only once the coins are taken.
class ButtonSubtractCurrency : public engine::Behaviour {
public:
    void Awake() override;
    // Pays 200 when the balance affords it, then runs m_OnPaid; otherwise nothing.
    void TrySubtract();
    void CurrencyChanged(int _currentCurrency);

    template <class V>
    void Fields(V& v) {
        v("m_CostText", m_CostText);
        v("m_Button", m_Button);
        v("m_OnPaid", m_OnPaid);
    }

private:
    engine::Ref<engine::Text> m_CostText;
    engine::Ref<engine::Button> m_Button;
    std::vector<engine::OperationCall> m_OnPaid;
};

// Keeps an object shown only while the balance is above the continue price.
class ObjectDisableOnCannotAfford : public engine::Behaviour {
public:
    void Awake() override;
    void CurrencyChanged(int _currency);

    template <class V>
    void Fields(V& v) {
        v("m_Object", m_Object);
    }

private:
    engine::Ref<engine::GameObject> m_Object;
};

// End screen: pays m_Multiplier x 300 after a watched video, once per level.
class UIButtonMultiplyCurrency : public engine::Behaviour {
public:
    void Awake() override;
    void TryAdd();
    void TryAddReward(bool success);
    void ChangeToDisabled();
    void ChangeToEnabled();
    int ToAdd() const { return m_ToAdd; }

    template <class V>
    void Fields(V& v) {
        v("m_CurrencyText", m_CurrencyText);
        v("m_Button", m_Button);
        v("m_Multiplier", m_Multiplier);
        v("m_ColorEnabled", m_ColorEnabled);
        v("m_ColorDisabled", m_ColorDisabled);
    }

private:
    engine::Ref<engine::Text> m_CurrencyText;
    engine::Ref<engine::Button> m_Button;
    int m_Multiplier = 1;
    engine::Color m_ColorEnabled{0, 0, 0, 1};
    engine::Color m_ColorDisabled{0, 0, 0, 1};
    int m_ToAdd = 0;
    engine::Ref<engine::Image> m_Img;
    bool m_PaidThisLevel = false;  // two videos finishing in one level still pay once
};

// Shows the claim-with-video offer at a level end only when a video is ready.
class UIButtonClaimWithVideorewardManager : public engine::Behaviour,
                                            public engine::Singleton<UIButtonClaimWithVideorewardManager> {
public:
    void Awake() override;
    void CheckIfEnable();

    template <class V>
    void Fields(V& v) {
        v("m_ClaimCoins", m_ClaimCoins);
    }

private:
    engine::Ref<engine::GameObject> m_ClaimCoins;
};

// A button that asks the SDK to turn ads off.
class UIButtonTurnOffAds : public engine::Behaviour {
public:
    void Start() override;
    void TryTurnOffAds();

    template <class V>
    void Fields(V&) {}
};

// The end screen's winnings label, "+ <sprite=0>300".
class UIDIsplayWinnings : public engine::Behaviour {
public:
    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("m_CurrencyText", m_CurrencyText);
    }

private:
    engine::Ref<engine::Text> m_CurrencyText;
};
