#include "game/core/EventSubscriptionManager.h"

#include <array>
#include <iterator>
#include <utility>

namespace {

using ESM = EventSubscriptionManager;

struct NamedEvent {
    ESM::Event field;
    const char* name;
};

constexpr NamedEvent kEvents[] = {
    {&ESM::OnAnimationCorrectStart, "OnAnimationCorrectStart"},
    {&ESM::OnAnimationCorrectDelayEnd, "OnAnimationCorrectDelayEnd"},
    {&ESM::OnAnimationCorrectFinished, "OnAnimationCorrectFinished"},
    {&ESM::OnPostAnimationCorrectFinished, "OnPostAnimationCorrectFinished"},
    {&ESM::OnAnimationIncorrectStart, "OnAnimationIncorrectStart"},
    {&ESM::OnAnimationIncorrectDelayEnd, "OnAnimationIncorrectDelayEnd"},
    {&ESM::OnAnimationIncorrectFinished, "OnAnimationIncorrectFinished"},
    {&ESM::OnAnimationIncorrectSetUI, "OnAnimationIncorrectSetUI"},
    {&ESM::OnCorrectButtonPressed, "OnCorrectButtonPressed"},
    {&ESM::OnIncorrectButtonPressed, "OnIncorrectButtonPressed"},
    {&ESM::OnPremiumButtonPressed, "OnPremiumButtonPressed"},
    {&ESM::OnLevelReset, "OnLevelReset"},
    {&ESM::OnPuzzleReset, "OnPuzzleReset"},
    {&ESM::OnLevelPreload, "OnLevelPreload"},
    {&ESM::OnLevelLoad, "OnLevelLoad"},
    {&ESM::OnLevelLoadNoAutoplay, "OnLevelLoadNoAutoplay"},
    {&ESM::OnLevelPostload, "OnLevelPostload"},
    {&ESM::OnLevelEnd, "OnLevelEnd"},
    {&ESM::OnNextLevel, "OnNextLevel"},
    {&ESM::OnPlayLevel, "OnPlayLevel"},
    {&ESM::OnMainMenuLoaded, "OnMainMenuLoaded"},
    {&ESM::OnLanguageUpdated, "OnLanguageUpdated"},
};

ESM::RaiseObserver& Observer() {
    static ESM::RaiseObserver observer;
    return observer;
}

}  // namespace

std::span<const ESM::Event> EventSubscriptionManager::Events() {
    static const auto fields = [] {
        std::array<Event, std::size(kEvents)> out{};
        for (size_t i = 0; i < out.size(); ++i) out[i] = kEvents[i].field;
        return out;
    }();
    return fields;
}

const char* EventSubscriptionManager::EventName(Event event) {
    for (const NamedEvent& e : kEvents) {
        if (e.field == event) return e.name;
    }
    return "?";
}

const char* EventSubscriptionManager::EventName(IntEvent event) {
    if (event == &ESM::OnSelectLevel) return "OnSelectLevel";
    if (event == &ESM::OnCurrencyChanged) return "OnCurrencyChanged";
    return "?";
}

void EventSubscriptionManager::SetRaiseObserver(RaiseObserver observer) { Observer() = std::move(observer); }

void EventSubscriptionManager::Raise(Event event) {
    ESM* hub = Instance();
    if (!hub) return;
    if (Observer()) Observer()(EventName(event), std::nullopt);
    // The list keeps the snapshot it started with, whatever its handlers change.
    if (const AUX::VoidDelegate& handlers = hub->*event) handlers();
}

void EventSubscriptionManager::Raise(IntEvent event, int32_t _i) {
    ESM* hub = Instance();
    if (!hub) return;
    if (Observer()) Observer()(EventName(event), _i);
    if (const AUX::VoidDelegateIntParam& handlers = hub->*event) handlers(_i);
}

namespace {

template <class List>
void RemoveTarget(List& list, const void* target) {
    // From the back, so indices still to visit stay valid as entries go.
    for (uint32_t i = list.Count(); i-- > 0;) {
        if (list[i].Target() == target) {
            const auto entry = list[i];
            list -= entry;
        }
    }
}

}  // namespace

void EventSubscriptionManager::RemoveAllOf(const void* target) {
    for (const NamedEvent& e : kEvents) RemoveTarget(this->*e.field, target);
    RemoveTarget(OnSelectLevel, target);
    RemoveTarget(OnCurrencyChanged, target);
}
