#pragma once
// Action lists: one subscriber per puzzle holds a list of (action, delay) pairs per game
// event; when the event comes while its level and stage are current the list runs, each
// action firing once its delay has passed. The actions restore themselves on resets and set
// themselves up when play of a level starts.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "game/core/EventSubscriptionManager.h"

// The base of every action a list fires; a kind overrides what it needs.
class n_AnimAction : public engine::Behaviour {
public:
    bool isResetComponent = true;  // restore the target on resets and at level start

    virtual void Execute() {}
    virtual void ResetMe() {}
    virtual void StartLevel() {}

    template <class V>
    void Fields(V& v) {
        v("isResetComponent", isResetComponent);
    }
};

struct ActionAndDelay {
    engine::Ref<n_AnimAction> action;  // may be empty: skipped
    float delay = 0;                   // seconds after the start of the list

    template <class V>
    void Fields(V& v) {
        v("action", action);
        v("delay", delay);
    }
};

class n_AnimEventSubscriptor;

// One list of a subscriber, for one event type.
struct n_AnimEvent {
    GameEventType eventType = GameEventType::CorrectStart;
    std::vector<ActionAndDelay> subscribedActions;
    // Set by the owning subscriber when it is created; not authored.
    engine::Ref<n_AnimEventSubscriptor> subscriptor;

    // Sorts by delay, stable, so equal delays keep their authored order. A delay that is
    // not a number or negative goes last, with a warning naming the subscriber and entry.
    void SortByDelay();
    // The routine that runs this list; the caller starts it on the subscriber. Empty without one.
    engine::Routine Execute();
    // Starts Execute on the subscriber when its level and stage are current.
    void RelayExecute();
    void ResetActions();
    void StartLevel();

    template <class V>
    void Fields(V& v) {
        v("eventType", eventType);
        v("subscribedActions", subscribedActions);
    }

private:
    friend class n_AnimEventSubscriptor;
    int32_t m_Index = -1;  // position in the subscriber's events, so a run re-reads the list
};

class n_AnimEventSubscriptor : public engine::Behaviour {
public:
    std::pair<int32_t, int32_t> levelPuzzle{0, 0};  // x: level index, y: stage index
    std::vector<n_AnimEvent> events;

    // Hub handlers.
    void StartLevel();
    void ResetActions();
    void CorrectStart();
    void CorrectDelayEnd();
    void CorrectFinished();
    void IncorrectStart();
    void IncorrectConclusion();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The index in `events` of the list an event type runs; -1 when there is none.
    int32_t IndexOf(GameEventType type) const;
    // True when the level manager's level and stage are this subscriber's.
    bool IsCurrent() const;
    // Runs events[index]: the routine that Execute() of that list returns, started here.
    void RunList(int32_t index);

    template <class V>
    void Fields(V& v) {
        v("levelPuzzle", levelPuzzle);
        v("events", events);
    }

private:
    friend struct n_AnimEvent;
    void AssignEventArrayIndex(GameEventType type, int32_t index);
    void Subscribe(EventSubscriptionManager& hub);
    void Unsubscribe(EventSubscriptionManager& hub);
    engine::Routine RunListRoutine(int32_t index);

    // A handled type without a list runs nothing, rather than whatever list sits at 0.
    int32_t i_CorrectStart = -1;
    int32_t i_CorrectDelayEnd = -1;
    int32_t i_CorrectFinish = -1;
    int32_t i_IncorrectStart = -1;
    int32_t i_IncorrectConclusion = -1;
    int32_t i_PremiumStart = -1;
    int32_t i_Reset = -1;  // recorded, never run
    bool m_Subscribed = false;
};

// Registers the subscriber and every action kind for content files.
void RegisterActionTypes();
