#include "engine/runtime/Routine.h"

#include <exception>
#include <string>

#include "engine/runtime/Log.h"
#include "engine/runtime/Pool.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/World.h"

namespace engine {

namespace detail {

namespace {
// Routine frames have a pool of their own: routines started together sit side by side, so the
// per-frame resume loop walks memory in order instead of chasing scattered heap blocks.
// Frames up to 2 KiB are pooled, each on whole cache lines.
// Never destroyed: frames may be freed by objects that outlive every function-local static.
SizeClassPool& Frames() {
    static SizeClassPool& pool = *new SizeClassPool(64, 32, 8, 64 * 1024);
    return pool;
}
}  // namespace

void* RoutinePromise::operator new(std::size_t size) { return Frames().Allocate(size); }

void RoutinePromise::operator delete(void* p, std::size_t size) { Frames().Free(p, size); }

Routine RoutinePromise::get_return_object() noexcept { return Routine(Handle()); }

void RoutinePromise::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine '") + name + "' failed: " + e.what());
    } catch (...) {
        Log::Error(std::string("Routine '") + name + "' failed");
    }
}

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(
    std::coroutine_handle<RoutinePromise> h) noexcept {
    RoutinePromise& p = h.promise();
    if (p.continuation) return p.continuation->Handle();  // the awaiting parent goes on
    // A finished root is freed by the world once control is back there.
    p.finished = true;
    return std::noop_coroutine();
}

RoutinePromise::~RoutinePromise() {
    if (world && kind != WaitKind::None) world->Unqueue(this);
    if (owner && root == this) {
        // Unlink from the owner's list of routines.
        if (prevOwned) prevOwned->nextOwned = nextOwned;
        else if (owner->m_Routines == this) owner->m_Routines = nextOwned;
        if (nextOwned) nextOwned->prevOwned = prevOwned;
        prevOwned = nextOwned = nullptr;
    }
}

}  // namespace detail

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    promise_type& child = m_Handle.promise();
    child.continuation = &parent.promise();
    child.root = parent.promise().root;
    child.name = parent.promise().name;
    return m_Handle;
}

}  // namespace engine
