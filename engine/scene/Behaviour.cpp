/*
 * Keeps a component's routines in an intrusive list threaded through their promises, and turns
 * named calls into scheduled operations of the current world. StartRoutine links a routine at the
 * head and lets the world run it; the stop and query methods walk that same list. A routine
 * stopped while it executes stays linked but flagged, so the walkers treat it as already gone.
 * Delayed calls keep no state here.
 */
#include "engine/scene/Behaviour.h"

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"
#include "engine/scene/World.h"

namespace engine {

using detail::RoutinePromise;

// Promises point back to this object through owner, so no suspended routine may outlive it.
Behaviour::~Behaviour() { StopAllRoutines(); }

RoutineId Behaviour::StartRoutine(Routine routine, const char* name) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    World* w = World::Current();
    if (!w || !isActiveAndEnabled()) {
        Log::Warning(std::string("Routine '") + name + "' not started: '" + GetName() + "' is inactive");
        // Release gave up the wrapper's ownership, so the frame must be destroyed here or it would
        // leak.
        h.destroy();
        return {};
    }
    RoutinePromise& p = h.promise();
    p.owner = this;
    p.name = name;
    p.id = w->m_NextRoutineId++;
    p.nextOwned = m_Routines;
    if (m_Routines) m_Routines->prevOwned = &p;
    m_Routines = &p;
    // Copied before the resume, because the routine may run to its end in there and its promise
    // may be gone afterwards.
    const RoutineId id(p.id);
    w->ResumeRoutine(&p);
    return id;
}

namespace {
void Stop(RoutinePromise* p) {
    // Destroying a coroutine that is not suspended is undefined behaviour, hence the deferred
    // path.
    if (p->executing) {
        // Running right now (it stopped itself): free it at its next suspension.
        p->cancelled = true;
        return;
    }
    p->Handle().destroy();
}
}  // namespace

void Behaviour::StopRoutine(RoutineId id) {
    for (RoutinePromise* p = m_Routines; p; p = p->nextOwned) {
        if (p->id == id.Value() && !p->cancelled) {
            Stop(p);
            return;
        }
    }
}

void Behaviour::StopAllRoutines() {
    RoutinePromise* p = m_Routines;
    while (p) {
        // Read first, since Stop may free p.
        RoutinePromise* next = p->nextOwned;
        if (!p->cancelled) Stop(p);
        p = next;
    }
}

bool Behaviour::IsRunning(RoutineId id) const {
    for (const RoutinePromise* p = m_Routines; p; p = p->nextOwned) {
        if (p->id == id.Value()) return !p->cancelled;
    }
    return false;
}

int Behaviour::RoutineCount() const {
    int n = 0;
    for (const RoutinePromise* p = m_Routines; p; p = p->nextOwned) n += p->cancelled ? 0 : 1;
    return n;
}

std::vector<const char*> Behaviour::RoutineNames() const {
    std::vector<const char*> out;
    for (const RoutinePromise* p = m_Routines; p; p = p->nextOwned) {
        if (!p->cancelled) out.push_back(p->name);
    }
    return out;
}

void Behaviour::Invoke(std::string_view op, float delay) {
    const Operation* found = GetTypeInfo() ? GetTypeInfo()->FindOperation(op) : nullptr;
    if (!found || found->arg != OperationArgKind::None) {
        Log::Warning("Invoke: '" + GetName() + "' has no operation '" + std::string(op) + "' without arguments");
        return;
    }
    if (World* w = World::Current()) w->ScheduleCall(*this, *found, delay);
}

void Behaviour::CancelInvoke(std::string_view op) {
    World* w = World::Current();
    if (!w) return;
    if (op.empty()) return w->CancelCalls(*this, nullptr);
    // An unknown name must stop here: passed on as null it would cancel the calls of every
    // operation.
    if (const Operation* found = GetTypeInfo() ? GetTypeInfo()->FindOperation(op) : nullptr)
        w->CancelCalls(*this, found);
}

bool Behaviour::IsInvoking(std::string_view op) const {
    World* w = World::Current();
    if (!w) return false;
    if (op.empty()) return w->HasCalls(*this, nullptr);
    const Operation* found = GetTypeInfo() ? GetTypeInfo()->FindOperation(op) : nullptr;
    return found && w->HasCalls(*this, found);
}

}  // namespace engine
