#pragma once
// Routines: C++20 coroutines owned by a behaviour and resumed by the world between
// frames. A routine is lazy: Behaviour::StartRoutine runs it to its first suspension.
// Awaitables: WaitSeconds (game time), NextFrame, EndOfFrame, and another Routine
// (the child runs under the same owner; the parent resumes when it completes).
#include "engine/runtime/Coroutine.h"
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class Behaviour;
class World;
class Routine;

namespace detail {

// Where a suspended routine currently waits.
enum class WaitKind : uint8_t { None, Seconds, NextFrame, EndOfFrame };

struct RoutinePromise {
    // Frames are pooled by size class: a routine allocates once when created and the
    // frame is reused afterwards.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    Routine get_return_object() noexcept;
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept;
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
    ~RoutinePromise();

    std::coroutine_handle<RoutinePromise> Handle() noexcept {
        return std::coroutine_handle<RoutinePromise>::from_promise(*this);
    }

    // The root routine of a chain (the one the owner holds); children point at it.
    RoutinePromise* root = this;
    // Parent awaiting this child, resumed when this completes.
    RoutinePromise* continuation = nullptr;

    Behaviour* owner = nullptr;
    World* world = nullptr;  // the world whose queue holds this frame while it waits
    const char* name = "";
    uint64_t id = 0;

    // Root only: set while the chain runs, so a stop requested from inside it waits for
    // the next suspension instead of freeing a running frame.
    bool executing = false;
    bool cancelled = false;
    bool finished = false;

    // Queue bookkeeping of the world (valid while kind is Seconds/NextFrame/EndOfFrame).
    WaitKind kind = WaitKind::None;
    uint32_t queueIndex = 0;
    double dueTime = 0;
    uint64_t seq = 0;

    // Owner's intrusive list of root routines.
    RoutinePromise* prevOwned = nullptr;
    RoutinePromise* nextOwned = nullptr;
};

}  // namespace detail

// A routine's coroutine type. Owns its frame until started (or awaited).
class Routine {
public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_Handle(h) {}
    Routine(Routine&& o) noexcept : m_Handle(std::exchange(o.m_Handle, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            m_Handle = std::exchange(o.m_Handle, nullptr);
        }
        return *this;
    }
    ~Routine() { Reset(); }

    // Awaiting a routine runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return !m_Handle || m_Handle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(m_Handle, nullptr); }
    explicit operator bool() const { return static_cast<bool>(m_Handle); }

private:
    void Reset() {
        if (m_Handle) m_Handle.destroy();
        m_Handle = nullptr;
    }
    Handle m_Handle;
};

// The awaiters' bodies are inline in World.h (they queue into the world); Behaviour.h
// includes it, so routine code always sees them.

// Resumes in the first frame whose game time is at least now + seconds.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes in the routine phase of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes at the end of the current frame, after rendering.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

// Identifies a started routine for StopRoutine; reads as stopped once it ended.
class RoutineId {
public:
    RoutineId() = default;
    bool operator==(const RoutineId&) const = default;
    uint64_t Value() const { return m_Id; }

private:
    friend class Behaviour;
    explicit RoutineId(uint64_t id) : m_Id(id) {}
    uint64_t m_Id = 0;
};

}  // namespace engine
