/*
 * Gives each engine object pooled storage and a slot in the weak-reference table for as long as it
 * lives. Destroy only marks and queues an object, so handles keep resolving until its destructor
 * runs.
 */
#include "engine/scene/Object.h"

#include "engine/runtime/Pool.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
// Blocks of 16 bytes up to 1 KiB; never destroyed, as objects may outlive function-local statics.
detail::SizeClassPool& Objects() {
    static detail::SizeClassPool& pool = *new detail::SizeClassPool(16, 64, 16, 64 * 1024);
    return pool;
}
}  // namespace

void* Object::operator new(std::size_t size) { return Objects().Allocate(size); }

// The virtual destructor supplies the most-derived size here, matching the size given to Allocate.
void Object::operator delete(void* p, std::size_t size) { Objects().Free(p, size); }

ObjectTable::Handle ObjectTable::Add(Object* obj) {
    uint32_t slot;
    if (!s_FreeList.empty()) {
        slot = s_FreeList.back();
        s_FreeList.pop_back();
    } else {
        slot = static_cast<uint32_t>(s_Slots.size());
        s_Slots.push_back({nullptr, 1});
    }
    s_Slots[slot].obj = obj;
    ++s_Live;
    return {slot, s_Slots[slot].gen};
}

void ObjectTable::Remove(Handle h) {
    // A stale handle must not free the slot again. Removing {7, 3} moves slot 7 to generation 4,
    // so a second call stops here.
    if (h.slot == 0 || h.slot >= s_Slots.size() || s_Slots[h.slot].gen != h.gen) return;
    Slot& s = s_Slots[h.slot];
    s.obj = nullptr;
    if (++s.gen == 0) s.gen = 1;  // generation 0 never matches: default handles stay empty
    s_FreeList.push_back(h.slot);
    --s_Live;
}

Object::Object() : m_Handle(ObjectTable::Add(this)) {}

Object::~Object() { ObjectTable::Remove(m_Handle); }

void Object::Destroy(Object* obj) {
    if (!obj || obj->m_DestroyRequested) return;
    obj->m_DestroyRequested = true;
    if (World* w = World::Current()) w->QueueDestroy(obj);
}

}  // namespace engine
