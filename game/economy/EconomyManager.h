#pragma once
// The soft currency: the balance, kept in the settings store under "MoneyMoney", paid at
// every level end and announced through the hub's OnCurrencyChanged after every change.
#include <cstdint>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Singleton.h"

class EconomyManager : public engine::Behaviour, public engine::Singleton<EconomyManager> {
public:
    static constexpr int m_CostToContinue = 200;
    static constexpr int m_GainsPerLevel = 300;

    void Awake() override;
    // Reads the stored balance and announces it, once every component has been created.
    void Start() override;

    // Balance >= _comparison.
    bool CanAfford(int _comparison) const { return m_Currency >= _comparison; }
    // Balance += _toAdd, saturating at 0 and the 32-bit maximum.
    void AddCurrency(int _toAdd);
    // Balance -= _toSubtract; below the amount it becomes 0.
    void Subtract(int _toSubtract);
    int CurrentCurrency() const { return m_Currency; }

    // balance + amount computed wide, kept within 0..INT32_MAX.
    static int32_t SaturatingSum(int32_t balance, int64_t amount);

    template <class V>
    void Fields(V&) {}

private:
    void GiveMoney();
    void SetCurrency(int32_t value);

    int32_t m_Currency = 0;
    static constexpr const char* m_CurrencyKey = "MoneyMoney";
};
