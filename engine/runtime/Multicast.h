#pragma once
// Immutable multicast handler lists. A value is a shared, reference-counted block of
// (target, method) entries: += and -= build a new block (one allocation), a raise walks
// the block it started with, so handlers added or removed meanwhile take effect from the
// next raise. Entries whose target object has been freed are skipped. Main thread only.
// A block nothing else shares (no copy of the list, no raise running) keeps spare room, and
// += appends there in place: n subscriptions to one event cost O(n), not O(n^2).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/scene/Object.h"

namespace engine {

template <class... Args>
class Multicast {
public:
    // One (target, method) entry; equal when target and method are the same.
    class Entry {
    public:
        template <class T>
        Entry(T* target, void (T::*method)(Args...)) : m_Self(target) {
            static_assert(sizeof(method) <= sizeof(m_Method), "member pointer too large");
            std::memcpy(m_Method, &method, sizeof(method));
#if defined(__GNUC__) && !defined(__clang__)
            // Resolve the member (virtual or not) to a plain function once, so a raise
            // costs one indirect call per handler, like a hand-written loop.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
#pragma GCC diagnostic ignored "-Wpedantic"
            m_Fn = reinterpret_cast<void (*)(void*, Args...)>((target->*method));
#pragma GCC diagnostic pop
#else
            m_Thunk = &CallMember<T>;
#endif
            if constexpr (std::is_base_of_v<Object, T>) {
                m_Handle = static_cast<const Object*>(target)->GetHandle();
                m_Weak = true;
            }
        }
        // A free function with a context pointer (for callbacks not owned by an object).
        Entry(void* context, void (*fn)(void*, Args...)) : m_Self(context), m_Fn(fn) {
            std::memcpy(m_Method, &fn, sizeof(fn));
#if !(defined(__GNUC__) && !defined(__clang__))
            m_Thunk = &CallFree;
#endif
        }

        bool operator==(const Entry& o) const {
            return m_Self == o.m_Self && std::memcmp(m_Method, o.m_Method, sizeof(m_Method)) == 0;
        }
        // False once the target object has been freed.
        bool IsAlive() const { return !m_Weak || ObjectTable::Get(m_Handle) != nullptr; }
#if defined(__GNUC__) && !defined(__clang__)
        void Invoke(Args... args) const { m_Fn(m_Self, args...); }
#else
        void Invoke(Args... args) const { m_Thunk(*this, args...); }
#endif
        void* Target() const { return m_Self; }

    private:
#if !(defined(__GNUC__) && !defined(__clang__))
        // Portable path: the member pointer is read back from the entry.
        template <class T>
        static void CallMember(const Entry& e, Args... args) {
            void (T::*method)(Args...);
            std::memcpy(&method, e.m_Method, sizeof(method));
            (static_cast<T*>(e.m_Self)->*method)(args...);
        }
        static void CallFree(const Entry& e, Args... args) { e.m_Fn(e.m_Self, args...); }
        void (*m_Thunk)(const Entry&, Args...) = nullptr;
#endif
        void* m_Self;
        void (*m_Fn)(void*, Args...) = nullptr;
        alignas(void*) unsigned char m_Method[2 * sizeof(void*)] = {};
        ObjectTable::Handle m_Handle{};
        bool m_Weak = false;
    };

    Multicast() = default;
    Multicast(const Multicast& o) : m_Block(o.m_Block) { Retain(m_Block); }
    Multicast(Multicast&& o) noexcept : m_Block(std::exchange(o.m_Block, nullptr)) {}
    Multicast& operator=(Multicast o) noexcept {
        std::swap(m_Block, o.m_Block);
        return *this;
    }
    ~Multicast() { Release(m_Block); }

    // Appends an entry (duplicates allowed).
    Multicast& operator+=(const Entry& e) {
        const uint32_t n = Count();
        if (m_Block && m_Block->refs == 1 && n < m_Block->capacity) {
            new (&m_Block->entries()[n]) Entry(e);
            ++m_Block->count;
            return *this;
        }
        Block* b = Allocate(n + 1, n < 2 ? n + 1 : 2 * n);
        for (uint32_t i = 0; i < n; ++i) new (&b->entries()[i]) Entry(m_Block->entries()[i]);
        new (&b->entries()[n]) Entry(e);
        Replace(b);
        return *this;
    }
    // Removes the last equal entry; unchanged when there is none. Empty result is empty.
    Multicast& operator-=(const Entry& e) {
        const uint32_t n = Count();
        int64_t found = -1;
        for (uint32_t i = n; i-- > 0;) {
            if (m_Block->entries()[i] == e) {
                found = i;
                break;
            }
        }
        if (found < 0) return *this;
        if (n == 1) {
            Replace(nullptr);
            return *this;
        }
        Block* b = Allocate(n - 1, n - 1);
        uint32_t k = 0;
        for (uint32_t i = 0; i < n; ++i) {
            if (i != static_cast<uint32_t>(found)) new (&b->entries()[k++]) Entry(m_Block->entries()[i]);
        }
        Replace(b);
        return *this;
    }

    explicit operator bool() const { return m_Block != nullptr; }
    bool IsEmpty() const { return m_Block == nullptr; }
    uint32_t Count() const { return m_Block ? m_Block->count : 0; }
    const Entry& operator[](uint32_t i) const { return m_Block->entries()[i]; }

    // Calls every entry present when the raise began, in order; freed targets are skipped.
    void operator()(Args... args) const {
        Block* b = m_Block;
        if (!b) return;
        ++b->refs;  // keeps this snapshot alive if a handler replaces the list
        const Entry* e = b->entries();
        for (uint32_t i = 0, n = b->count; i < n; ++i) {
            if (e[i].IsAlive()) e[i].Invoke(args...);
        }
        Release(b);
    }

private:
    struct Block {
        uint32_t refs;
        uint32_t count;
        uint32_t capacity;
        uint32_t unused;
        Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(Entry) == 0);

    static Block* Allocate(uint32_t count, uint32_t capacity) {
        void* mem = ::operator new(sizeof(Block) + sizeof(Entry) * capacity, std::align_val_t{alignof(std::max_align_t)});
        Block* b = new (mem) Block{1, count, capacity, 0};
        return b;
    }
    static void Retain(Block* b) {
        if (b) ++b->refs;
    }
    static void Release(Block* b) {
        if (!b || --b->refs > 0) return;
        static_assert(std::is_trivially_destructible_v<Entry>);
        b->~Block();
        ::operator delete(b, std::align_val_t{alignof(std::max_align_t)});
    }
    void Replace(Block* b) {
        Release(m_Block);
        m_Block = b;
    }

    Block* m_Block = nullptr;
};

}  // namespace engine

// Shared delegate types of the game's event hub.
namespace AUX {
using VoidDelegate = engine::Multicast<>;
using VoidDelegateIntParam = engine::Multicast<int32_t>;
}  // namespace AUX
