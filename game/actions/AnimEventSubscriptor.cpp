/*
 * Runs lists of delayed actions for one stage of one level in answer to puzzle events. Awake ties
 * each list to its subscriber, notes which index serves which event type and sorts the entries;
 * OnEnable then hooks the handlers into the event hub. A handler passes an index to RunList, which
 * starts a routine on the subscriber that fires entries as their delays pass. Level start and
 * resets use no routine and call the actions of all lists directly. Lists are addressed by index,
 * so events must keep its order after Awake.
 */
#include "game/actions/AnimEventSubscriptor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/runtime/Log.h"
#include "game/core/LevelManager.h"
#include "game/core/StagingTrace.h"

using ESM = EventSubscriptionManager;

namespace {

// Delays a list can be ordered by; the rest (NaN, negative) go to the end.
bool Orderable(float delay) { return delay >= 0; }

}  // namespace

void n_AnimEvent::SortByDelay() {
    // Nothing to order, so a lone entry with an odd delay gives no warning either.
    if (subscribedActions.size() < 2) return;
    // Warns before sorting, while i is still the authored position that can be found in the
    // content file.
    for (size_t i = 0; i < subscribedActions.size(); ++i) {
        const float d = subscribedActions[i].delay;
        if (Orderable(d)) continue;
        std::string who = subscriptor ? StagingTrace::PathOf(*subscriptor) : std::string("?");
        engine::Log::Warning("n_AnimEventSubscriptor '" + who + "': events/" + std::to_string(m_Index) +
                             "/subscribedActions/" + std::to_string(i) + " has delay " + std::to_string(d) +
                             "; it fires after every other entry of its list");
    }
    // Stable: entries with equal delays fire in the order they were authored.
    std::stable_sort(subscribedActions.begin(), subscribedActions.end(),
                     [](const ActionAndDelay& a, const ActionAndDelay& b) {
                         // Unorderable delays rank equal to each other and after all others, which
                         // gives the sort the consistent order it requires; a bare < on NaN would
                         // not. Delays 2, NaN, 0.5, -1 become 0.5, 2, NaN, -1.
                         if (!Orderable(a.delay)) return false;
                         return !Orderable(b.delay) || a.delay < b.delay;
                     });
}

// Not a coroutine itself: it hands on the subscriber's routine, which knows the list by index and
// so holds no pointer to this object. Without a living subscriber or a valid index the routine is
// empty, which RunList tests for.
engine::Routine n_AnimEvent::Execute() {
    n_AnimEventSubscriptor* owner = subscriptor.Get();
    if (!owner || m_Index < 0) return {};
    return owner->RunListRoutine(m_Index);
}

// Starts this one list outside the event handlers, under the same level and stage test as RunList.
void n_AnimEvent::RelayExecute() {
    n_AnimEventSubscriptor* owner = subscriptor.Get();
    if (owner && owner->IsCurrent()) owner->StartRoutine(Execute(), "n_AnimEvent.Execute");
}

void n_AnimEvent::ResetActions() {
    for (const ActionAndDelay& entry : subscribedActions)
        if (n_AnimAction* a = entry.action.Get()) a->ResetMe();
}

void n_AnimEvent::StartLevel() {
    for (const ActionAndDelay& entry : subscribedActions)
        if (n_AnimAction* a = entry.action.Get()) a->StartLevel();
}

void n_AnimEventSubscriptor::Awake() {
    for (size_t i = 0; i < events.size(); ++i) {
        n_AnimEvent& list = events[i];
        list.subscriptor = this;
        list.m_Index = static_cast<int32_t>(i);
        // If two lists share a type, the later index replaces the earlier one, so only the last of
        // them runs on its event.
        AssignEventArrayIndex(list.eventType, static_cast<int32_t>(i));
        // Comes after subscriptor and m_Index are set, since the warnings name both.
        list.SortByDelay();
    }
}

void n_AnimEventSubscriptor::AssignEventArrayIndex(GameEventType type, int32_t index) {
    switch (type) {
        case GameEventType::CorrectStart:
            i_CorrectStart = index;
            break;
        case GameEventType::IncorrectStart:
            i_IncorrectStart = index;
            break;
        case GameEventType::IncorrectConclusion:
            i_IncorrectConclusion = index;
            break;
        case GameEventType::CorrectDelayEnd:
            i_CorrectDelayEnd = index;
            break;
        case GameEventType::CorrectFinish:
            i_CorrectFinish = index;
            break;
        case GameEventType::Reset:
            // A reset does not run this list; ResetActions calls ResetMe on the actions of every
            // list instead.
            i_Reset = index;
            break;
        case GameEventType::PremiumStart:
            i_PremiumStart = index;
            break;
        case GameEventType::PostCorrectFinished:
            break;  // no handler runs it
    }
}

int32_t n_AnimEventSubscriptor::IndexOf(GameEventType type) const {
    switch (type) {
        case GameEventType::CorrectStart:
            return i_CorrectStart;
        case GameEventType::IncorrectStart:
            return i_IncorrectStart;
        case GameEventType::IncorrectConclusion:
            return i_IncorrectConclusion;
        case GameEventType::CorrectDelayEnd:
            return i_CorrectDelayEnd;
        case GameEventType::CorrectFinish:
            return i_CorrectFinish;
        case GameEventType::Reset:
            return i_Reset;
        case GameEventType::PremiumStart:
            return i_PremiumStart;
        case GameEventType::PostCorrectFinished:
            break;
    }
    // RunList takes a negative index as no list.
    return -1;
}

// Each line needs its counterpart in Unsubscribe, or the hub would keep a handler of a subscriber
// that is switched off. Premium starts have no line of their own: CorrectStart tells them apart.
void n_AnimEventSubscriptor::Subscribe(ESM& hub) {
    hub.OnPlayLevel += {this, &n_AnimEventSubscriptor::StartLevel};
    hub.OnLevelReset += {this, &n_AnimEventSubscriptor::ResetActions};
    hub.OnPuzzleReset += {this, &n_AnimEventSubscriptor::ResetActions};
    hub.OnAnimationCorrectStart += {this, &n_AnimEventSubscriptor::CorrectStart};
    hub.OnAnimationCorrectDelayEnd += {this, &n_AnimEventSubscriptor::CorrectDelayEnd};
    hub.OnAnimationCorrectFinished += {this, &n_AnimEventSubscriptor::CorrectFinished};
    hub.OnAnimationIncorrectStart += {this, &n_AnimEventSubscriptor::IncorrectStart};
    hub.OnAnimationIncorrectDelayEnd += {this, &n_AnimEventSubscriptor::IncorrectConclusion};
    m_Subscribed = true;
}

void n_AnimEventSubscriptor::Unsubscribe(ESM& hub) {
    hub.OnPlayLevel -= {this, &n_AnimEventSubscriptor::StartLevel};
    hub.OnLevelReset -= {this, &n_AnimEventSubscriptor::ResetActions};
    hub.OnPuzzleReset -= {this, &n_AnimEventSubscriptor::ResetActions};
    hub.OnAnimationCorrectStart -= {this, &n_AnimEventSubscriptor::CorrectStart};
    hub.OnAnimationCorrectDelayEnd -= {this, &n_AnimEventSubscriptor::CorrectDelayEnd};
    hub.OnAnimationCorrectFinished -= {this, &n_AnimEventSubscriptor::CorrectFinished};
    hub.OnAnimationIncorrectStart -= {this, &n_AnimEventSubscriptor::IncorrectStart};
    hub.OnAnimationIncorrectDelayEnd -= {this, &n_AnimEventSubscriptor::IncorrectConclusion};
    m_Subscribed = false;
}

void n_AnimEventSubscriptor::OnEnable() {
    // The flag keeps the handlers from being added twice. Without a hub it stays false, so the
    // next OnEnable tries again.
    if (events.empty() || m_Subscribed) return;
    if (ESM* hub = ESM::Instance()) Subscribe(*hub);
}

void n_AnimEventSubscriptor::OnDisable() {
    if (!m_Subscribed) return;
    if (ESM* hub = ESM::Instance()) Unsubscribe(*hub);
    // Clears the flag even when the hub is already gone and there is nothing to remove from.
    m_Subscribed = false;
}

// After an ordinary disable this does nothing, since m_Subscribed is already false.
void n_AnimEventSubscriptor::OnDestroy() { OnDisable(); }

// Compares no level or stage, so the actions of later stages get their starting state as well.
void n_AnimEventSubscriptor::StartLevel() {
    for (n_AnimEvent& list : events) list.StartLevel();
}

void n_AnimEventSubscriptor::ResetActions() {
    // Only the stage is compared: a reset is always one of the level in play.
    LevelManager* level = LevelManager::Instance();
    // With stage 2 in play, a subscriber for stage 3 keeps its state. Without a LevelManager
    // nothing is reset.
    if (!level || level->CurrentPuzzle() != levelPuzzle.second) return;
    for (n_AnimEvent& list : events) list.ResetActions();
}

void n_AnimEventSubscriptor::CorrectStart() {
    ESM* hub = ESM::Instance();
    // One list or the other, never both: a premium option does not fall back to the CorrectStart
    // list. Without a hub the start counts as an ordinary one.
    RunList(hub && hub->IsPremiumOption() ? i_PremiumStart : i_CorrectStart);
}
void n_AnimEventSubscriptor::CorrectDelayEnd() { RunList(i_CorrectDelayEnd); }
void n_AnimEventSubscriptor::CorrectFinished() { RunList(i_CorrectFinish); }
void n_AnimEventSubscriptor::IncorrectStart() { RunList(i_IncorrectStart); }
void n_AnimEventSubscriptor::IncorrectConclusion() { RunList(i_IncorrectConclusion); }

bool n_AnimEventSubscriptor::IsCurrent() const {
    LevelManager* level = LevelManager::Instance();
    // Both numbers must match: a levelPuzzle of (2, 1) is current only in level 2 at stage 1.
    return level && level->CurrentLevel() == levelPuzzle.first &&
           level->CurrentPuzzle() == levelPuzzle.second;
}

void n_AnimEventSubscriptor::RunList(int32_t index) {
    // Negative when no list serves the event.
    if (index < 0 || static_cast<size_t>(index) >= events.size()) return;
    // The run's own first step would end at once; not making it saves a routine per puzzle.
    if (!IsCurrent()) return;
    engine::Routine run = events[static_cast<size_t>(index)].Execute();
    if (run) StartRoutine(std::move(run), "n_AnimEvent.Execute");
}

engine::Routine n_AnimEventSubscriptor::RunListRoutine(int32_t index) {
    // The level and stage are compared once, when the list starts.
    if (!IsCurrent()) co_return;
    size_t next = 0;
    float elapsed = 0;
    // The list is read afresh at every step: nothing is held across an action's Execute,
    // which may change this subscriber or destroy what the entries point at.
    for (;;) {
        // The list may have shrunk or gone since the last frame, so both sizes are tested again.
        // This is also where a run ends, one frame after its last entry.
        if (static_cast<size_t>(index) >= events.size()) co_return;
        if (next >= events[static_cast<size_t>(index)].subscribedActions.size()) co_return;
        // Delays count from the start of the list, not from the entry before, and the first
        // frame's time is included. With frames of 0.1 and delays 0, 0.25 and 0.25, the first
        // entry fires at 0.1, none at 0.2 and both others at 0.3.
        elapsed += engine::Time::deltaTime();
        for (;;) {
            // Valid only until Execute below, which may change events; each pass fetches it again.
            const n_AnimEvent& list = events[static_cast<size_t>(index)];
            if (next >= list.subscribedActions.size()) break;
            // A copy, so the entry stays whole if the action alters the list it came from.
            const ActionAndDelay entry = list.subscribedActions[next];
            // Written so that the entries sorted last (NaN, negative) fire as soon as they are reached.
            if (entry.delay > elapsed) break;
            // Moves on before the action is looked at, so an entry whose action is gone is passed
            // over and does not hold up the rest.
            ++next;
            if (n_AnimAction* action = entry.action.Get()) {
                // Reported before Execute, while the action and the list are sure to exist.
                StagingTrace::Report("action", *action, levelPuzzle.second, list.eventType, &entry.delay);
                action->Execute();
            }
            // An action that switched this subscriber off ends the run here.
            if (!isActiveAndEnabled()) co_return;
        }
        co_await engine::NextFrame{};
    }
}
