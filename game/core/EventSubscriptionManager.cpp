/*
 * Raises the game's events on the hub and sorts stage-bound handlers so that an event reaches only
 * those of the current puzzle. Raise finds the hub, tells the observer and then calls the event's
 * list. Handlers bound to a stage are kept in a StageList, which stands in the event's list as one
 * entry that calls RaiseAtStage, and that picks the stage by LevelManager's current puzzle. That
 * entry must be in the event's list exactly while the StageList's count is above 0, so code that
 * changes the stage entries has to keep the count in step.
 */
#include "game/core/EventSubscriptionManager.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "game/core/LevelManager.h"

namespace {

using ESM = EventSubscriptionManager;

struct NamedEvent {
    ESM::Event field;
    const char* name;
};

// Events(), EventName and RemoveAllOf all work from this table. An event field left out of it
// would be named "?" and keep its handlers in RemoveAllOf. The order follows the class, as
// Events() promises.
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

// Created at first use and kept outside the hub, so an observer can be set before a hub exists and
// stays when the hub is replaced.
ESM::RaiseObserver& Observer() {
    static ESM::RaiseObserver observer;
    return observer;
}

}  // namespace

std::span<const ESM::Event> EventSubscriptionManager::Events() {
    // Filled once; being static, the array outlives the span that is handed out.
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

// An empty function turns observing off, since Raise tests it before the call.
void EventSubscriptionManager::SetRaiseObserver(RaiseObserver observer) { Observer() = std::move(observer); }

void EventSubscriptionManager::Raise(Event event) {
    ESM* hub = Instance();
    // Without a hub the observer is not told either.
    if (!hub) return;
    // Told before the handlers run, so events that a handler raises in turn come later in the
    // trace.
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
            // Copied first, because the removal changes the list the entry is read from.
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
    // In the event's own list a stage-bound handler shows only as its StageList, so the loops
    // above cannot find it by target.
    for (const auto& list : m_StageLists) {
        for (StageList::Stage& stage : list->stages) {
            // erase_if returns how many entries went, which keeps the count right: 5 with 2
            // removed leaves 3.
            list->count -= static_cast<size_t>(std::erase_if(
                stage.entries, [&](const AUX::VoidDelegate::Entry& e) { return e.Target() == target; }));
        }
        if (list->count == 0) Unwire(*list);
    }
}

ESM::StageList* EventSubscriptionManager::FindStageList(Event event) const {
    for (const auto& list : m_StageLists) {
        if (list->event == event) return list.get();
    }
    return nullptr;
}

void EventSubscriptionManager::Unwire(StageList& list) {
    // Removes by value: this entry equals the one SubscribeAtStage added, with the same list and
    // function. The StageList itself stays and is used again by the next subscription.
    this->*list.event -= AUX::VoidDelegate::Entry(&list, &ESM::RaiseAtStage);
}

void EventSubscriptionManager::SubscribeAtStage(Event event, int32_t stage, const AUX::VoidDelegate::Entry& entry) {
    StageList* list = FindStageList(event);
    if (!list) {
        m_StageLists.push_back(std::make_unique<StageList>(StageList{event, {}, 0}));
        list = m_StageLists.back().get();
    }
    // The event's entry goes where the first handler would have been; it leaves with the last.
    if (list->count == 0) this->*event += AUX::VoidDelegate::Entry(list, &ESM::RaiseAtStage);
    auto it = std::find_if(list->stages.begin(), list->stages.end(),
                           [&](const StageList::Stage& s) { return s.stage == stage; });
    // One block for each stage number, in the order the stages first appeared.
    if (it == list->stages.end()) it = list->stages.insert(list->stages.end(), {stage, {}});
    it->entries.push_back(entry);
    ++list->count;
}

void EventSubscriptionManager::UnsubscribeAtStage(Event event, int32_t stage, const AUX::VoidDelegate::Entry& entry) {
    StageList* list = FindStageList(event);
    if (!list) return;
    for (StageList::Stage& s : list->stages) {
        if (s.stage != stage) continue;
        // The last one made goes, as a list's -= takes it.
        for (size_t i = s.entries.size(); i-- > 0;) {
            if (s.entries[i] == entry) {
                s.entries.erase(s.entries.begin() + static_cast<std::ptrdiff_t>(i));
                // Taking the last entry, from 1 to 0, also takes the list out of the event.
                if (--list->count == 0) Unwire(*list);
                return;
            }
        }
    }
}

// Counts stage-bound handlers only, not those added to the event directly. An unknown event or
// stage gives 0.
uint32_t EventSubscriptionManager::CountAtStage(Event event, int32_t stage) const {
    const StageList* list = FindStageList(event);
    if (!list) return 0;
    for (const StageList::Stage& s : list->stages) {
        if (s.stage == stage) return static_cast<uint32_t>(s.entries.size());
    }
    return 0;
}

void EventSubscriptionManager::RaiseAtStage(void* context) {
    const auto* list = static_cast<const StageList*>(context);
    const LevelManager* level = LevelManager::Instance();
    if (!level) return;
    // Read once, so a handler that moves on to another puzzle does not change who is called for
    // this event.
    const int32_t current = level->CurrentPuzzle();
    // By index, as a handler may subscribe at a new stage and make the vector move its blocks.
    for (size_t k = 0; k < list->stages.size(); ++k) {
        if (list->stages[k].stage != current) continue;
        // By index, and only those there when the event came, as the event's own list does:
        // a handler may subscribe or unsubscribe meanwhile.
        const size_t n = list->stages[k].entries.size();
        // With entries A, B and C, n is 3: a D added by A waits for the next raise, and if A
        // removes C the size of 2 ends the loop after B.
        for (size_t i = 0; i < n && i < list->stages[k].entries.size(); ++i) {
            // Read in place (a copy stalls on its own bytes); the call reads all it needs first.
            const AUX::VoidDelegate::Entry& e = list->stages[k].entries[i];
            if (e.IsAlive()) e.Invoke();
        }
        return;
    }
}
