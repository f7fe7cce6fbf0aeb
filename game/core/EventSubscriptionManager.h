#pragma once
// The event hub: every game moment is one multicast field here. Raise an event by
// reading its field and calling it only when it has handlers.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/content/EnumNames.h"
#include "engine/runtime/Multicast.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Singleton.h"

// The per-puzzle moment a reaction binds to.
enum class GameEventType : int32_t {
    CorrectStart = 0,
    IncorrectStart = 1,
    IncorrectConclusion = 2,
    CorrectDelayEnd = 3,
    CorrectFinish = 4,
    Reset = 5,
    PremiumStart = 6,
    PostCorrectFinished = 7,
};

template <>
struct engine::EnumNames<GameEventType> {
    static constexpr std::pair<GameEventType, const char*> entries[] = {
        {GameEventType::CorrectStart, "CorrectStart"},
        {GameEventType::IncorrectStart, "IncorrectStart"},
        {GameEventType::IncorrectConclusion, "IncorrectConclusion"},
        {GameEventType::CorrectDelayEnd, "CorrectDelayEnd"},
        {GameEventType::CorrectFinish, "CorrectFinish"},
        {GameEventType::Reset, "Reset"},
        {GameEventType::PremiumStart, "PremiumStart"},
        {GameEventType::PostCorrectFinished, "PostCorrectFinished"},
    };
    // A reaction acts on any stored value itself (one outside the names subscribes nothing).
    static constexpr GameEventType unnamed = static_cast<GameEventType>(-1);
};

namespace AUX {
struct Constants {
    static constexpr const char* COIN_INLINE_GRAPHIC = "<sprite=0>";
    static constexpr const char* SHORTENED_LEVEL_DISPLAY = "Level ";
};
}  // namespace AUX

class EventSubscriptionManager : public engine::Behaviour,
                                 public engine::Singleton<EventSubscriptionManager> {
public:
    AUX::VoidDelegate OnAnimationCorrectStart;
    AUX::VoidDelegate OnAnimationCorrectDelayEnd;
    AUX::VoidDelegate OnAnimationCorrectFinished;
    AUX::VoidDelegate OnPostAnimationCorrectFinished;
    AUX::VoidDelegate OnAnimationIncorrectStart;
    AUX::VoidDelegate OnAnimationIncorrectDelayEnd;
    AUX::VoidDelegate OnAnimationIncorrectFinished;
    AUX::VoidDelegate OnAnimationIncorrectSetUI;  // declared for content; never raised
    AUX::VoidDelegate OnCorrectButtonPressed;
    AUX::VoidDelegate OnIncorrectButtonPressed;
    AUX::VoidDelegate OnPremiumButtonPressed;
    AUX::VoidDelegate OnLevelReset;
    AUX::VoidDelegate OnPuzzleReset;
    AUX::VoidDelegate OnLevelPreload;
    AUX::VoidDelegate OnLevelLoad;
    AUX::VoidDelegate OnLevelLoadNoAutoplay;  // declared for content; never raised
    AUX::VoidDelegate OnLevelPostload;
    AUX::VoidDelegate OnLevelEnd;
    AUX::VoidDelegate OnNextLevel;
    AUX::VoidDelegate OnPlayLevel;
    AUX::VoidDelegate OnMainMenuLoaded;
    AUX::VoidDelegate OnLanguageUpdated;
    AUX::VoidDelegateIntParam OnSelectLevel;
    AUX::VoidDelegateIntParam OnCurrencyChanged;

    using Event = AUX::VoidDelegate EventSubscriptionManager::*;
    using IntEvent = AUX::VoidDelegateIntParam EventSubscriptionManager::*;

    // Raises `event` of the hub when there is a hub and the event has handlers. Every raise
    // is reported to the raise observer first (the trace), handlers or not.
    static void Raise(Event event);
    static void Raise(IntEvent event, int32_t _i);
    // Every event field without an argument, in declaration order (the two integer events
    // are OnSelectLevel and OnCurrencyChanged).
    static std::span<const Event> Events();
    // The field name of an event ("OnLevelEnd").
    static const char* EventName(Event event);
    static const char* EventName(IntEvent event);
    using RaiseObserver = std::function<void(const char* event, std::optional<int32_t> arg)>;
    static void SetRaiseObserver(RaiseObserver observer);
    // Removes every entry of every event whose target is `target`, whatever its method.
    void RemoveAllOf(const void* target);

    // Handlers that matter at one stage only (a level's reactions): the event reaches them
    // through one entry of its list, placed where the first of them subscribed, which calls
    // those of the current stage in the order they subscribed. Hundreds of reactions then
    // cost nothing at the other stages.
    void SubscribeAtStage(Event event, int32_t stage, const AUX::VoidDelegate::Entry& entry);
    void UnsubscribeAtStage(Event event, int32_t stage, const AUX::VoidDelegate::Entry& entry);
    uint32_t CountAtStage(Event event, int32_t stage) const;

    // Whether the current correct outcome was reached through the premium choice.
    bool IsPremiumOption() const { return m_IsPremiumOption; }
    void SetPremiumOption(bool _premium) { m_IsPremiumOption = _premium; }

    template <class V>
    void Fields(V&) {}

private:
    struct StageList {
        Event event;
        struct Stage {
            int32_t stage;
            std::vector<AUX::VoidDelegate::Entry> entries;
        };
        std::vector<Stage> stages;
        size_t count = 0;
    };
    static void RaiseAtStage(void* list);
    StageList* FindStageList(Event event) const;
    void Unwire(StageList& list);

    bool m_IsPremiumOption = false;
    // Owned one by one: the event's entry points at its list.
    std::vector<std::unique_ptr<StageList>> m_StageLists;
};

// A component type scenes may carry; it has flags and no behaviour.
class EventSubscriptionBehaviour : public engine::Behaviour {
public:
    bool onCorrectStart = false;
    bool onCorrectDelayEnd = false;
    bool onCorrectFinished = false;
    bool onIncorrectStart = false;
    bool onLevelReset = false;
    bool onPuzzleReset = false;

    template <class V>
    void Fields(V& v) {
        v("onCorrectStart", onCorrectStart);
        v("onCorrectDelayEnd", onCorrectDelayEnd);
        v("onCorrectFinished", onCorrectFinished);
        v("onIncorrectStart", onIncorrectStart);
        v("onLevelReset", onLevelReset);
        v("onPuzzleReset", onPuzzleReset);
    }
};
