#pragma once
// Reports every scene reaction and action-list action as it fires, so a designer can see in
// the trace which staging ran and which did not. Nothing is built while no observer listens.
#include <functional>
#include <string>
#include <string_view>

#include "game/core/EventSubscriptionManager.h"

namespace engine {
class Component;
}

struct StagingFired {
    std::string_view kind;  // "reaction" or "action"
    std::string_view type;  // the registered type name ("DelegateTranslate", "n_Rotate")
    std::string object;     // path of the object it sits on, from its root ("Levels/Meadow/Crate")
    int32_t stage = 0;
    GameEventType event = GameEventType::CorrectDelayEnd;
    float delay = 0;  // seconds between the event and the firing
    bool hasDelay = false;
};

class StagingTrace {
public:
    using Observer = std::function<void(const StagingFired&)>;
    static void SetObserver(Observer observer);
    // Reports `component` firing; does nothing (and builds nothing) without an observer.
    // Inline, so the reactions of an untraced run pay one flag test.
    static void Report(std::string_view kind, const engine::Component& component, int32_t stage,
                       GameEventType event, const float* delay = nullptr) {
        if (s_On) ReportNow(kind, component, stage, event, delay);
    }
    // "Root/Child/Object" of the object `component` sits on.
    static std::string PathOf(const engine::Component& component);

private:
    static void ReportNow(std::string_view kind, const engine::Component& component, int32_t stage,
                          GameEventType event, const float* delay);
    static inline bool s_On = false;
};
