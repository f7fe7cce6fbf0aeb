/*
 * Keeps one record per registered C++ type in a single static registry, which owns the records and
 * indexes them by type and by name. Register creates them; FindOperation and IsA start at a record
 * and follow its base links upward, so a derived type's operation hides a base operation of the
 * same name. Nothing here removes a record, so pointers to records last as long as the registry.
 */
#include "engine/scene/TypeInfo.h"

#include <map>
#include <unordered_map>

namespace engine {

namespace {
struct Registry {
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::vector<TypeInfo*> all;
};
Registry& GetRegistry() {
    static Registry r;
    return r;
}
}  // namespace

const Operation* TypeInfo::FindOperation(std::string_view opName) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        for (const Operation& op : t->operations) {
            if (op.name == opName) return &op;
        }
    }
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        if (t == &other) return true;
    }
    return false;
}

TypeInfo* TypeRegistry::Find(std::type_index t) {
    auto& r = GetRegistry();
    auto it = r.byType.find(t);
    return it == r.byType.end() ? nullptr : it->second.get();
}

TypeInfo* TypeRegistry::FindByName(std::string_view name) {
    auto& r = GetRegistry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

TypeInfo& TypeRegistry::Register(std::type_index t, std::string_view name, const TypeInfo* base) {
    auto& r = GetRegistry();
    // Indexing inserts an empty slot for a new type; a filled slot keeps its first name and base.
    auto& slot = r.byType[t];
    if (slot) return *slot;
    slot = std::make_unique<TypeInfo>();
    slot->name = std::string(name);
    slot->type = t;
    slot->base = base;
    // When two types share a name, emplace keeps the first one.
    r.byName.emplace(slot->name, slot.get());
    r.all.push_back(slot.get());
    return *slot;
}

const std::vector<TypeInfo*>& TypeRegistry::All() { return GetRegistry().all; }

}  // namespace engine
