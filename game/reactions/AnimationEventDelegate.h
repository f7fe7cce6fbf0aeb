#pragma once
// The base of the reactions level designers attach to scene objects: each answers one hub
// event at one stage of the level, after a delay, and restores its target on resets and at
// level start. A kind overrides Execute, ResetMe and StartLevel (and the two extra
// subscription hooks when it needs more hub events); the base only subscribes and filters.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "game/core/EventSubscriptionManager.h"

// What the content checker verifies of a reaction placed in a level file, beyond its field
// values: each kind adds its own in DescribeContent. Names are the kind's registered fields.
struct ReactionContentRules {
    // Reference fields without which the kind cannot act (unset or null in the file is reported).
    std::vector<std::string_view> required;
    // A trigger the kind fires: on the state machine that `animatorField` names (an Animator or
    // an AnimatorInterface; empty, or unset with `ownWhenUnset`: the Animator on the reaction's
    // own object), the trigger `trigger`, or, with `triggerIsField`, the one the text field
    // `trigger` holds.
    struct Trigger {
        std::string_view animatorField;
        std::string_view trigger;
        bool triggerIsField = false;
        bool ownWhenUnset = true;
    };
    std::vector<Trigger> triggers;
};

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
    // Declares what the checker verifies of this kind; called on a copy read from the file
    // that was never enabled, so it may read the kind's fields but not resolve references.
    virtual void DescribeContent(ReactionContentRules& /*rules*/) const {}

    GameEventType EventType() const { return eventType; }
    // Takes effect at the next enable, as the subscriptions are made there.
    void SetEventType(GameEventType type) { eventType = type; }
    // Whether `eventType` is one of the named values; any other subscribes nothing.
    static bool IsNamedEventType(GameEventType type);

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
    // Whether the level manager's current stage is this reaction's `puzzleNumber`.
    bool IsCurrentStage() const;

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
    // The stage it was subscribed at (its puzzleNumber when enabled), when the hub keys it
    // by stage; a reset reaction is not keyed, it restores at every stage.
    int32_t m_SubscribedStage = 0;
    bool m_SubscribedByStage = false;
    const engine::Operation* m_ExecuteOp = nullptr;
    bool m_WarnedEventType = false;
};
