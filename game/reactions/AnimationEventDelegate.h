#pragma once
// The base of the reactions level designers attach to scene objects: each answers one hub
// event at one stage of the level, after a delay, and restores its target on resets and at
// level start. A kind overrides Execute, ResetMe and StartLevel (and the two extra
// subscription hooks when it needs more hub events); the base only subscribes and filters.
#include <cstdint>

#include "engine/scene/Behaviour.h"
#include "game/core/EventSubscriptionManager.h"

class AnimationEventDelegate : public engine::Behaviour {
public:
    // "Delegate properties"
    int32_t puzzleNumber = 0;  // the stage index at which it fires; 0 is the opening walk
    float delay = 0;           // seconds between the event and Execute
    bool isResetComponent = true;

    virtual void Execute() {}
    // What the delayed "Execute" call runs: reports the firing to the staging trace, then Execute.
    void RunExecute();
    virtual void ResetMe() {}
    virtual void StartLevel() {}
    virtual void AdditionalOnEnable() {}
    virtual void AdditionalOnDisable() {}

    GameEventType EventType() const { return eventType; }
    // Takes effect at the next enable, as the subscriptions are made there.
    void SetEventType(GameEventType type) { eventType = type; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("puzzleNumber", puzzleNumber);
        v("delay", delay);
        v("isResetComponent", isResetComponent);
        v("eventType", eventType);
    }

protected:
    GameEventType eventType = GameEventType::CorrectDelayEnd;

private:
    using ESM = EventSubscriptionManager;
    // The hub event DelayedCall answers for `type`; null for types that subscribe nothing.
    // `Reset` answers two: the second comes back in `second`.
    static ESM::Event TriggerEvent(GameEventType type, ESM::Event* second);
    void Subscribe(ESM& hub);
    void Unsubscribe(ESM& hub);
    void DelayedCall();
    // The event actually subscribed, kept so a later SetEventType cannot unbalance the lists.
    ESM::Event m_Subscribed = nullptr;
    ESM::Event m_SubscribedSecond = nullptr;
};
