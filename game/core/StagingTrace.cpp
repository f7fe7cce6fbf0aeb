/*
 * Holds the one staging observer and builds the record it receives. SetObserver keeps s_On in step
 * with the stored function, which lets the inline Report skip ReportNow and its path building
 * while nobody listens.
 */
#include "game/core/StagingTrace.h"

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"

namespace {
StagingTrace::Observer& ObserverSlot() {
    static StagingTrace::Observer observer;
    return observer;
}
}  // namespace

void StagingTrace::SetObserver(Observer observer) {
    ObserverSlot() = std::move(observer);
    s_On = static_cast<bool>(ObserverSlot());
}

std::string StagingTrace::PathOf(const engine::Component& component) {
    // The walk goes from the object up to its root, so the chain is collected leaf first and
    // joined in reverse.
    std::vector<const engine::Transform*> chain;
    for (const engine::Transform* t = &component.gameObject().transform(); t; t = t->parent())
        chain.push_back(t);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->gameObject().name();
    }
    return path;
}

void StagingTrace::ReportNow(std::string_view kind, const engine::Component& component, int32_t stage,
                             GameEventType event, const float* delay) {
    const Observer& observer = ObserverSlot();
    if (!observer) return;
    // kind and type only view text owned elsewhere, so an observer that keeps the record should
    // copy them.
    StagingFired fired;
    fired.kind = kind;
    fired.type =
        component.GetTypeInfo() ? std::string_view(component.GetTypeInfo()->name) : std::string_view("?");
    fired.object = PathOf(component);
    fired.stage = stage;
    fired.event = event;
    if (delay) {
        fired.delay = *delay;
        fired.hasDelay = true;
    }
    observer(fired);
}
