#include "engine/runtime/Routine.h"

#include <array>
#include <exception>
#include <new>
#include <string>

#include "engine/runtime/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/World.h"

namespace engine {

namespace detail {

namespace {
// Size-class pool for routine frames: freed frames are kept for reuse, so a steady game
// allocates routine frames only while its peak number of routines grows.
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled
struct FreeNode {
    FreeNode* next;
};
std::array<FreeNode*, kClasses>& FreeLists() {
    static std::array<FreeNode*, kClasses> lists{};
    return lists;
}
}  // namespace

void* RoutinePromise::operator new(std::size_t size) {
    const std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls >= kClasses) return ::operator new(size);
    FreeNode*& head = FreeLists()[cls];
    if (head) {
        FreeNode* n = head;
        head = n->next;
        return n;
    }
    return ::operator new(cls * kGranule);
}

void RoutinePromise::operator delete(void* p, std::size_t size) {
    const std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto* n = static_cast<FreeNode*>(p);
    n->next = FreeLists()[cls];
    FreeLists()[cls] = n;
}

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
