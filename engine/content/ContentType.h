/*
 * Gives the content layer a type-erased way to handle registered components and assets.
 * ContentOps<T> wraps the visitors of FieldIO.h in static functions that take the object as void*,
 * and Fill stores their addresses in a ContentType record. Callers get the record through
 * ContentTypeOf, turn their object into the right pointer with Self, and pass that pointer to the
 * stored functions. Making a copy takes three of them in order: collectFields on the source,
 * copyFields on the copy, then applyFixups or remapRefs for references between objects.
 */
#pragma once
// What the content layer keeps per registered type (in TypeInfo::content): how to make an
// instance and the field operations generated from the type's Fields visitor.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/FieldIO.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace engine {

enum class ContentKind { Component, Asset };

struct ContentType final : TypeContentHooks {
    using ResolveFn = Object* (*)(const void* context, const RefTarget& target);
    using RemapFn = Object* (*)(const void* context, Object* original);

    // Tells which group of pointers below applies: the component ones or the asset ones.
    ContentKind kind = ContentKind::Component;
    const TypeInfo* info = nullptr;
    std::vector<std::string> fieldNames;  // in visit order, base fields first

    // Components.
    uint8_t hookMask = 0;
    std::unique_ptr<Component> (*createComponent)() = nullptr;
    // The field operations cast their void* straight back to T*. That is only valid for a pointer
    // that was a T* before, because a base subobject may lie at another address, so a Component*
    // must go through this function first.
    void* (*selfOfComponent)(Component*) = nullptr;
    // Assets.
    std::shared_ptr<Asset> (*createAsset)() = nullptr;
    void* (*selfOfAsset)(Asset*) = nullptr;

    // Field operations; `self` is the object as its own type (from selfOf...).
    void (*read)(void* self, const Json::object_t& members, ReadContext& ctx, const JsonPath& at,
                 std::vector<RefFixup>* fixups, std::span<const std::string_view> reserved) = nullptr;
    // Appends one address per field in visit order. The addresses point into the object itself, so
    // it must stay alive and in place while the list is used.
    void (*collectFields)(const void* self, std::vector<const void*>& out) = nullptr;
    // Expects the list collectFields made from an object of the same type; the list carries no
    // types or length to check against.
    void (*copyFields)(void* self, const void* const* source) = nullptr;
    void (*applyFixups)(void* self, const RefFixup* begin, const RefFixup* end, ResolveFn resolve,
                        const void* context) = nullptr;
    // Unlike applyFixups, this starts from the references the object holds now and asks the
    // callback what each non-null target becomes.
    void (*remapRefs)(void* self, RemapFn remap, const void* context) = nullptr;
    Json (*write)(const void* self) = nullptr;
    // False when the type has no field of that name; out is then untouched.
    bool (*writeField)(const void* self, std::string_view name, Json& out) = nullptr;
    bool (*readField)(void* self, std::string_view name, const Json& value, ReadContext& ctx) = nullptr;
    Json (*schemaProperties)() = nullptr;

    void* Self(Component& c) const { return selfOfComponent(&c); }
    const void* Self(const Component& c) const { return selfOfComponent(const_cast<Component*>(&c)); }
    void* Self(Asset& a) const { return selfOfAsset(&a); }
};

// The content record of `type`, or null for types registered without content data.
inline const ContentType* ContentTypeOf(const TypeInfo* type) {
    // The dynamic_cast also gives null when the type carries hooks of another kind.
    return type ? dynamic_cast<const ContentType*>(type->content.get()) : nullptr;
}

// A type may check what its file held once its fields are read (a field left out, a list
// that must not be empty) and report it through `ctx` like a bad value:
//     void CheckFields(const Json::object_t& members, ReadContext& ctx, const JsonPath& at);
template <class T>
concept ChecksFields = requires(T& t, const Json::object_t& m, ReadContext& c, const JsonPath& at) {
    // A CheckFields whose parameters do not fit this call is not an error: the concept is just
    // false and Read skips the check.
    t.CheckFields(m, c, at);
};

namespace detail {

template <class T>
struct ContentOps {
    static void Read(void* self, const Json::object_t& members, ReadContext& ctx, const JsonPath& at,
                     std::vector<RefFixup>* fixups, std::span<const std::string_view> reserved) {
        T& obj = *static_cast<T*>(self);
        // Stays 0 for a type without fields, so each member that is not reserved is then reported
        // as unknown.
        size_t found = 0;
        if constexpr (HasFields<T>) {
            ReadFieldsVisitor<T> v{members, ctx, at, fixups, true};
            obj.Fields(v);
            found = v.found;
        }
        ReportUnknownMembers(obj, members, found, ctx, at, reserved);
        // Runs last, so the check sees the values just read, along with the raw members to tell a
        // left-out field from one that was given.
        if constexpr (ChecksFields<T>) obj.CheckFields(members, ctx, at);
    }
    static void CollectFields(const void* self, std::vector<const void*>& out) {
        if constexpr (HasFields<T>) {
            FieldAddressCollector c{&out};
            // Fields is called on a non-const object, hence the cast; the collector only takes
            // addresses.
            const_cast<T*>(static_cast<const T*>(self))->Fields(c);
        }
    }
    static void CopyFields(void* self, const void* const* source) {
        if constexpr (HasFields<T>) {
            FieldCopier c{source};
            static_cast<T*>(self)->Fields(c);
        }
    }
    static void ApplyFixups(void* self, const RefFixup* begin, const RefFixup* end,
                            ContentType::ResolveFn resolve, const void* context) {
        if constexpr (HasFields<T>) {
            auto r = [&](const RefTarget& t) { return resolve(context, t); };
            FixupVisitor<decltype(r)> v{begin, end, r};
            static_cast<T*>(self)->Fields(v);
        }
    }
    static void RemapRefs(void* self, ContentType::RemapFn remap, const void* context) {
        if constexpr (HasFields<T>) {
            auto fn = [&](auto& ref) {
                if (Object* target = ref.Get()) {
                    Object* mapped = remap(context, target);
                    // A target the callback hands back unchanged leaves the reference alone; a
                    // null result empties it.
                    if (mapped != target) AssignRef(ref, mapped);
                }
            };
            RefWalkVisitor<decltype(fn)> w{fn};
            static_cast<T*>(self)->Fields(w);
        }
    }
    static Json Write(const void* self) {
        if constexpr (HasFields<T>)
            return WriteStruct(*static_cast<const T*>(self));
        else
            return Json::object();
    }
    static bool WriteField(const void* self, std::string_view name, Json& out) {
        if constexpr (HasFields<T>) {
            auto write = [&](auto& field) { out = WriteValue(field); };
            NamedFieldVisitor<decltype(write)> v{name, write};
            const_cast<T*>(static_cast<const T*>(self))->Fields(v);
            return v.found;
        }
        return false;
    }
    static bool ReadField(void* self, std::string_view name, const Json& value, ReadContext& ctx) {
        if constexpr (HasFields<T>) {
            // The value comes without a place in a file, so warnings carry paths that start at the
            // value itself. No fixups are made here: a reference into the file is left empty, with
            // its target waiting in ctx.pendingRefs.
            JsonPath root;
            auto read = [&](auto& field) { ReadValue(value, field, ctx, root); };
            NamedFieldVisitor<decltype(read)> v{name, read};
            static_cast<T*>(self)->Fields(v);
            return v.found;
        }
        return false;
    }
    static Json SchemaProperties() {
        if constexpr (HasFields<T>) {
            if constexpr (std::is_base_of_v<Component, T>) {
                std::unique_ptr<T> tmp(new T());
                return FieldProperties(*tmp);
            } else {
                auto tmp = std::make_shared<T>();
                return FieldProperties(*tmp);
            }
        } else {
            return Json::object();
        }
    }
    // Fields can only be visited on an object, so a default one is made for the purpose. T
    // therefore needs a default constructor, which already runs when Fill is called.
    static std::vector<std::string> Names() {
        if constexpr (HasFields<T>) {
            if constexpr (std::is_base_of_v<Component, T>) {
                std::unique_ptr<T> tmp(new T());
                return FieldNamesOf(*tmp);
            } else {
                auto tmp = std::make_shared<T>();
                return FieldNamesOf(*tmp);
            }
        } else {
            return {};
        }
    }

    // Sets the field operations and names only. The kind, the info pointer, the hook mask and the
    // create and selfOf functions are left for the caller to set.
    static void Fill(ContentType& ct) {
        ct.read = &Read;
        ct.collectFields = &CollectFields;
        ct.copyFields = &CopyFields;
        ct.applyFixups = &ApplyFixups;
        ct.remapRefs = &RemapRefs;
        ct.write = &Write;
        ct.writeField = &WriteField;
        ct.readField = &ReadField;
        ct.schemaProperties = &SchemaProperties;
        ct.fieldNames = Names();
    }
};

// Checks field names of a newly registered type (reserved words, duplicates) and logs errors.
void CheckFieldNames(const ContentType& ct);

}  // namespace detail

}  // namespace engine
