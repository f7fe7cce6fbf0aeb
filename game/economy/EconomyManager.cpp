/*
 * Keeps the balance between 0 and the 32-bit maximum and passes each change through SetCurrency,
 * which updates the field, stores it and then tells the listeners. Start sends the loaded balance
 * down the same path, so the UI gets its first value like any later one.
 */
#include "game/economy/EconomyManager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Log.h"
#include "game/core/EventSubscriptionManager.h"

using ESM = EventSubscriptionManager;

void EconomyManager::Awake() {
    if (ESM* hub = ESM::Instance()) hub->OnLevelEnd += {this, &EconomyManager::GiveMoney};
}

void EconomyManager::Start() {
    int32_t stored = 0;
    if (engine::SettingsStore* store = engine::SettingsStore::Current()) stored = store->GetInt(m_CurrencyKey, 0);
    if (stored < 0) {
        // A balance is never negative; a damaged or edited store must not make it so.
        engine::Log::Warning(std::string("EconomyManager: stored balance ") + std::to_string(stored) +
                             " is below 0; using 0");
        stored = 0;
    }
    // Also writes the value back, so a negative stored balance is replaced by 0 in the store.
    SetCurrency(stored);
}

int32_t EconomyManager::SaturatingSum(int32_t balance, int64_t amount) {
    // With a balance of 2,147,483,600 a gain of 300 exceeds 32 bits; the wide sum is then clamped
    // to 2,147,483,647.
    const int64_t sum = static_cast<int64_t>(balance) + amount;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
}

void EconomyManager::AddCurrency(int _toAdd) { SetCurrency(SaturatingSum(m_Currency, _toAdd)); }

void EconomyManager::Subtract(int _toSubtract) {
    // Widened before negating, because the lowest int has no positive counterpart in 32 bits.
    SetCurrency(m_Currency < _toSubtract ? 0 : SaturatingSum(m_Currency, -static_cast<int64_t>(_toSubtract)));
}

void EconomyManager::GiveMoney() { SetCurrency(SaturatingSum(m_Currency, m_GainsPerLevel)); }

void EconomyManager::SetCurrency(int32_t value) {
    m_Currency = value;
    if (engine::SettingsStore* store = engine::SettingsStore::Current()) store->SetInt(m_CurrencyKey, value);
    ESM::Raise(&ESM::OnCurrencyChanged, m_Currency);
}
