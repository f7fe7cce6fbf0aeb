#pragma once
// Base of every engine object (game objects and components): a stable identity and a
// weak handle that reads empty once the object has been freed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

// Slot table behind weak references: a slot holds the live object and a generation
// that changes when the object is freed, so stale handles read empty.
class ObjectTable {
public:
    struct Handle {
        uint32_t slot = 0;
        uint32_t gen = 0;
        bool operator==(const Handle&) const = default;
    };
    static Handle Add(Object* obj);
    static void Remove(Handle h);
    // Hot path of every weak reference. Slots are never removed, so every handle the
    // table gave out (and the default one, slot 0) indexes a real slot.
    static Object* Get(Handle h) {
        const Slot& s = s_Slots.data()[h.slot];
        return s.gen == h.gen ? s.obj : nullptr;
    }
    static size_t LiveCount() { return s_Live; }

private:
    struct Slot {
        Object* obj;
        uint32_t gen;
    };
    // Slot 0 is never handed out, so a default handle reads empty.
    static inline std::vector<Slot> s_Slots{Slot{nullptr, 1}};
    static inline std::vector<uint32_t> s_FreeList;
    static inline size_t s_Live = 0;
};

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique among live objects; never reused while the object lives.
    uint32_t GetInstanceID() const { return m_Handle.slot; }
    ObjectTable::Handle GetHandle() const { return m_Handle; }

    // Name of the object (a component answers its game object's name).
    virtual const std::string& GetName() const = 0;

    // True once Destroy was called; the object stays usable until the end of the frame.
    bool IsDestroyRequested() const { return m_DestroyRequested; }

    // Marks a game object (with its subtree) or a single component for destruction at
    // the end of the current frame. A second call is harmless. Null is ignored.
    static void Destroy(Object* obj);

    // Game objects and components come from size-class pools: a tree of objects costs a few
    // chunk allocations instead of one heap block per object (main thread only).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

protected:
    Object();

private:
    friend class World;
    ObjectTable::Handle m_Handle;
    bool m_DestroyRequested = false;
};

// Weak reference to an engine object: reads as null once the target is freed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) {  // NOLINT: implicit like a pointer
        if (obj) m_Handle = static_cast<const Object*>(obj)->GetHandle();
    }
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : m_Handle(other.GetHandle()) {}

    // The target, or null once it has been freed.
    T* Get() const {
        Object* o = ObjectTable::Get(m_Handle);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { m_Handle = {}; }
    ObjectTable::Handle GetHandle() const { return m_Handle; }

private:
    ObjectTable::Handle m_Handle;
};

}  // namespace engine
