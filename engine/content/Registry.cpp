/*
 * Completes the registration of content types and gives access to component fields by name. The
 * register templates build a ContentType and pass it to FinishRegistration, which checks it and
 * stores it in the TypeInfo. The field functions later fetch that record from a component and go
 * through its read and write callbacks.
 */
#include "engine/content/Registry.h"

#include <algorithm>

namespace engine {

namespace detail {

// Faults are only logged and the type is still registered. Reserved names have a meaning of their
// own in content files, so a field using one would clash with it.
void CheckFieldNames(const ContentType& ct) {
    static constexpr std::string_view kReserved[] = {"type", "id", "enabled", "$comment", "$schema"};
    std::vector<std::string> seen;
    for (const std::string& n : ct.fieldNames) {
        if (std::find(std::begin(kReserved), std::end(kReserved), n) != std::end(kReserved)) {
            Log::Error("Field name '" + n + "' of " + ct.info->name + " is reserved in content files");
        }
        if (n.empty()) Log::Error("A field of " + ct.info->name + " has an empty name");
        if (std::find(seen.begin(), seen.end(), n) != seen.end()) {
            Log::Error("Field '" + n + "' of " + ct.info->name + " is declared twice");
        }
        seen.push_back(n);
    }
}

TypeInfo& FinishRegistration(TypeInfo& info, std::unique_ptr<ContentType> ct, bool hasBase, bool baseFound) {
    if (hasBase && !baseFound) Log::Error("Register the base of '" + info.name + "' before it");
    CheckFieldNames(*ct);
    // Ownership passes to the TypeInfo here, so checks that need `ct` come before.
    info.content = std::move(ct);
    return info;
}

}  // namespace detail

std::optional<Json> GetFieldValue(const Component& c, std::string_view field) {
    const ContentType* ct = ContentTypeOf(c.GetTypeInfo());
    if (!ct || ct->kind != ContentKind::Component) return std::nullopt;
    Json out;
    // False from writeField means an unknown field, which keeps nullopt apart from a field whose
    // value is JSON null.
    if (!ct->writeField(ct->Self(c), field, out)) return std::nullopt;
    return out;
}

Json GetFieldValues(const Component& c) {
    const ContentType* ct = ContentTypeOf(c.GetTypeInfo());
    if (!ct || ct->kind != ContentKind::Component) return Json::object();
    return ct->write(ct->Self(c));
}

bool SetFieldValue(Component& c, std::string_view field, const Json& value, std::string* error) {
    const ContentType* ct = ContentTypeOf(c.GetTypeInfo());
    auto fail = [&](std::string msg) {
        if (error) *error = std::move(msg);
        return false;
    };
    if (!ct || ct->kind != ContentKind::Component)
        return fail("'" + c.GetName() + "' has a component of an unregistered type");
    // Problems are gathered locally and so do not reach the global sink; the first one's message
    // becomes the error.
    std::vector<Problem> problems;
    ReadContext ctx;
    ctx.problems = &problems;
    ctx.ownerName = c.GetName();
    ctx.typeName = ct->info->name;
    ctx.fieldName = field;
    // The return value tells only whether the field exists; a bad value shows up as an entry in
    // `problems`.
    if (!ct->readField(ct->Self(c), field, value, ctx))
        return fail(ct->info->name + " has no field '" + std::string(field) + "'");
    if (!problems.empty()) return fail(problems.front().message);
    return true;
}

}  // namespace engine
