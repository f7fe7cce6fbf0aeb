/*
 * Turns field values into JSON and back, describes them as JSON Schema and walks the object
 * references inside them. ReadValue, WriteValue and SchemaOf each pick a branch by the field's
 * type at compile time and call themselves for lists, pairs and nested records, so a new field
 * type needs a branch in all three. References to objects of the same file cannot be set while
 * reading: ReadValue notes them in ReadContext::pendingRefs, ReadFieldsVisitor turns them into
 * numbered RefFixups, and FixupVisitor later sets them in a copy. Both sides count references with
 * ForEachRef, so its order of visiting ties them together.
 */
#pragma once
// Reading, writing, describing and walking registered fields. Every visitor here is driven
// by the type's own `template <class V> void Fields(V& v)`, so there is one list of fields.
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/content/EnumNames.h"
#include "engine/content/OperationCall.h"
#include "engine/content/Problem.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace engine {

using Json = nlohmann::json;

// A same-file reference target found while reading: an object of the file and which part of it.
struct RefTarget {
    // Negative, so that neither special part can be mistaken for a component's index, which starts
    // at 0.
    static constexpr int32_t kGameObject = -1;
    static constexpr int32_t kTransform = -2;
    int32_t object = -1;              // index in the file's object list
    int32_t component = kGameObject;  // kGameObject, kTransform or the component's index on it
};

enum class RefKind { GameObject, Transform, Component };

// Answers the references of the file being read (object ids and paths).
class RefResolver {
public:
    virtual ~RefResolver() = default;
    // Resolves `text` ("#id", "Path/To/Object", optionally ":ComponentType") to a target of
    // `kind`; for components `accepts` says which prototype components fit. False with `error`.
    virtual bool Resolve(std::string_view text, RefKind kind, bool (*accepts)(const Component&),
                         RefTarget& out, std::string& error) = 0;
    // The component named by `text` that has operation `op` (the first such on the object when
    // no type is given). False with `error`.
    virtual bool ResolveOperation(std::string_view text, std::string_view op, RefTarget& out,
                                  const Operation*& found, std::string& error) = 0;
};

// A reference field of a prototype that points into its own file: top-level field index,
// index of the reference among that field's references (in visit order), and the target.
struct RefFixup {
    uint32_t field = 0;
    // References that are null or failed to read are counted too. For a list field [null, "#a",
    // "#b"] the fixups get leaf 1 and leaf 2, and there is none for leaf 0.
    uint32_t leaf = 0;
    RefTarget target;
};

// State of reading one component or asset.
struct ReadContext {
    const std::string* file = nullptr;
    std::vector<Problem>* problems = nullptr;
    std::string_view ownerKind = "object";  // "object" or "asset"
    // This and the next two are views only: the text they show must outlive the reading.
    std::string_view ownerName;
    std::string_view typeName;
    std::string_view fieldName;
    // Besides being allowed, references need this object to be looked up; ReadValue warns and
    // gives up on them when it is null.
    RefResolver* refs = nullptr;  // null where object references are not allowed (data assets)
    // References read but not yet numbered: address of the Ref inside the prototype, target.
    std::vector<std::pair<const void*, RefTarget>> pendingRefs;

    // Reports a bad value at `at` naming the owner and field.
    void Warn(const JsonPath& at, std::string_view what) const;
};

namespace detail {

// Depends on the template parameter, so a static_assert on it fires only when the branch holding
// it is really compiled for some type. A plain false could be refused for the template as a whole.
template <class>
inline constexpr bool kAlwaysFalse = false;

// Used only to ask whether a type has a Fields member template.
struct FieldProbe {
    template <class F>
    void operator()(const char*, F&) {}
};

// The probe is passed as an lvalue and T is non-const, the same way the real visitors are used. A
// const-only or by-value idea of Fields is not what the visitors below rely on.
template <class T>
concept HasFields = requires(T& t, FieldProbe& v) {
    t.Fields(v);
};

// These traits are false by default and true in one specialisation, which lets ReadValue and its
// kin choose a branch without needing an overload per element type.
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {
    using Target = T;
};

// Whether a value of F can hold same-file references (walks skip the rest).
template <class F>
constexpr bool MayHoldRefs() {
    // Decided from the type alone. A record with fields counts as a possible holder without
    // looking inside, which at worst costs a walk that finds nothing. Lists and pairs ask about
    // their element types, so a list of floats is skipped entirely.
    if constexpr (IsRef<F>::value || std::is_same_v<F, OperationCall>)
        return true;
    else if constexpr (IsVector<F>::value || IsStdArray<F>::value)
        return MayHoldRefs<typename F::value_type>();
    else if constexpr (IsPair<F>::value)
        return MayHoldRefs<typename F::first_type>() || MayHoldRefs<typename F::second_type>();
    else if constexpr (HasFields<F>)
        return true;
    else
        return false;
}

std::string Describe(const Json& j);  // "a string", "the number 3", ...
const char* WrapModeName(WrapMode m);
bool WrapModeFromName(std::string_view s, WrapMode& out);
// Loads the asset a field refers to, reporting a bad path, a missing file or a wrong type
// as a warning of the referring file. Null when it cannot be had.
std::shared_ptr<const Asset> LoadReferencedAsset(std::string_view path, const TypeInfo* expected,
                                                 const char* expectedName, ReadContext& ctx,
                                                 const JsonPath& at);
bool ReadTangent(const Json& j, float& out);

// Leaves out alone on failure. The comparison is written as a negated "less or equal" so that NaN
// fails as well, and the range is tested before the cast: 1e39 is a fine double but lies beyond
// FLT_MAX.
inline bool ReadFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!(std::fabs(d) <= double(FLT_MAX))) return false;
    out = static_cast<float>(d);
    return true;
}

// On failure the items before the bad one have been written already, so callers read into a local
// array. A list shorter than N but of at least minCount items leaves the tail as the caller set
// it.
template <size_t N>
bool ReadFloats(const Json& j, std::array<float, N>& out, size_t minCount = N) {
    if (!j.is_array() || j.size() < minCount || j.size() > N) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!ReadFloat(j[i], out[i])) return false;
    }
    return true;
}

// What is wrong with `j` as a list of N floats: names the item that is not a number or lies
// beyond float range, where Describe would only say "a list of 3".
template <size_t N>
std::string DescribeFloats(const Json& j, size_t minCount = N) {
    // A wrong kind or length is described as a whole. Otherwise the first item that ReadFloat
    // refuses is named by its index from 0, so for [1, "x", 3] the text speaks of item 1.
    if (!j.is_array() || j.size() < minCount || j.size() > N) return Describe(j);
    float ignored = 0;
    for (size_t i = 0; i < j.size(); ++i) {
        if (ReadFloat(j[i], ignored)) continue;
        return "a list whose item " + std::to_string(i) + " is " + Describe(j[i]) +
               (j[i].is_number() ? ", beyond float range" : "");
    }
    return Describe(j);
}

// A plain function pointer to this can pass through the virtual Resolve, which could not be a
// template itself. Components derived from T are accepted too.
template <class T>
bool AcceptsComponent(const Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
}

template <class T>
constexpr RefKind RefKindOf() {
    if constexpr (std::is_same_v<T, GameObject>)
        return RefKind::GameObject;
    else if constexpr (std::is_same_v<T, Transform>)
        return RefKind::Transform;
    else {
        static_assert(std::is_base_of_v<Component, T>,
                      "Ref fields point at GameObject, Transform or components");
        return RefKind::Component;
    }
}

// Points `ref` at `obj` (a GameObject, Transform or component chosen for this Ref's type).
template <class T>
void AssignRef(Ref<T>& ref, Object* obj) {
    // The cast gives null when obj is null or is not a T, so a target that does not fit yields a
    // reference made from null and not a wrongly typed one.
    ref = Ref<T>(dynamic_cast<T*>(obj));
}

// Declared ahead because ReadValue and ReadStruct call each other for nested records.
template <class T>
bool ReadStruct(const Json& j, T& out, ReadContext& ctx, const JsonPath& at);

template <class T>
Json WriteStruct(const T& value);

template <class T>
Json StructSchema();

}  // namespace detail

// Reads `j` into `out`. On a bad value it reports a warning and leaves `out` (or the bad part
// of it) as it was. Returns false when anything was bad.
template <class F>
bool ReadValue(const Json& j, F& out, ReadContext& ctx, const JsonPath& at) {
    using namespace detail;
    // Has to come before the integer branch, since bool is an integral type too and would be read
    // as a number there. The returns below use a comma: the warning is issued first, then false is
    // the result.
    if constexpr (std::is_same_v<F, bool>) {
        if (!j.is_boolean()) return ctx.Warn(at, "expected true or false, got " + Describe(j)), false;
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<F>) {
        // A number written as 1.0 is stored as floating point and is refused here, even though its
        // value is whole.
        if (!j.is_number_integer()) return ctx.Warn(at, "expected an integer, got " + Describe(j)), false;
        bool fits;
        F v{};
        // The parser stores non-negative integers as unsigned, and those above the int64_t maximum
        // can only be fetched that way. The range test comes before the cast: 300 for a uint8_t is
        // refused, where a bare cast would give 44.
        if (j.is_number_unsigned()) {
            const uint64_t u = j.get<uint64_t>();
            fits = std::in_range<F>(u);
            if (fits) v = static_cast<F>(u);
        } else {
            const int64_t i = j.get<int64_t>();
            fits = std::in_range<F>(i);
            if (fits) v = static_cast<F>(i);
        }
        if (!fits) {
            ctx.Warn(at, "integer " + j.dump() + " is out of range [" +
                             std::to_string(std::numeric_limits<F>::min()) + ", " +
                             std::to_string(std::numeric_limits<F>::max()) + "]");
            return false;
        }
        out = v;
        return true;
    } else if constexpr (std::is_same_v<F, float>) {
        if (!j.is_number()) return ctx.Warn(at, "expected a number, got " + Describe(j)), false;
        if (!ReadFloat(j, out))
            return ctx.Warn(at, "number " + j.dump() + " is out of range for a float"), false;
        return true;
    } else if constexpr (std::is_same_v<F, double>) {
        if (!j.is_number()) return ctx.Warn(at, "expected a number, got " + Describe(j)), false;
        out = j.get<double>();
        return true;
    } else if constexpr (std::is_same_v<F, std::string>) {
        if (!j.is_string()) return ctx.Warn(at, "expected a text, got " + Describe(j)), false;
        out = j.get_ref<const std::string&>();
        return true;
    } else if constexpr (std::is_enum_v<F>) {
        using U = std::underlying_type_t<F>;
        // For an enum without names a string matches nothing inside this block and falls to the
        // common warning at the end.
        if (j.is_string()) {
            if constexpr (NamedEnum<F>) {
                if (auto v = EnumFromName<F>(j.get_ref<const std::string&>())) {
                    out = *v;
                    return true;
                }
                std::string names;
                for (const auto& [v, n] : EnumNames<F>::entries)
                    names += (names.empty() ? "" : ", ") + std::string(n);
                ctx.Warn(at, "unknown name " + j.dump() + " (one of: " + names + ")");
                if constexpr (OpenEnum<F>) out = EnumNames<F>::unnamed;
                return false;
            }
        } else if (j.is_number_integer()) {
            U u{};
            ReadContext quiet = ctx;  // range problems are worded below
            std::vector<Problem> ignored;
            quiet.problems = &ignored;
            // Reading through the underlying type reuses the integer range test. When it fails, u
            // is still 0, which may well be a named value, so fits has to be asked before
            // EnumIsNamed.
            const bool fits = ReadValue(j, u, quiet, at);
            if (fits && EnumIsNamed(static_cast<F>(u))) {
                out = static_cast<F>(u);
                return true;
            }
            ctx.Warn(at, "no value " + j.dump() + " in this enumeration");
            // An open enum over uint8_t keeps an unnamed 7 as 7, while 300 does not fit and
            // becomes unnamed. Other enums keep the value they had.
            if constexpr (OpenEnum<F>) out = fits ? static_cast<F>(u) : EnumNames<F>::unnamed;
            return false;
        }
        ctx.Warn(at, std::string(NamedEnum<F> ? "expected a name or an integer" : "expected an integer") +
                         ", got " + Describe(j));
        if constexpr (OpenEnum<F>) out = EnumNames<F>::unnamed;
        return false;
    } else if constexpr (std::is_same_v<F, Vector2>) {
        // Reading goes into a local array first, so a bad second item cannot leave the field half
        // changed. The vector and rotation branches below work the same way.
        std::array<float, 2> a{};
        if (!ReadFloats(j, a)) return ctx.Warn(at, "expected [x, y], got " + DescribeFloats<2>(j)), false;
        out = Vector2(a[0], a[1]);
        return true;
    } else if constexpr (std::is_same_v<F, Vector3>) {
        std::array<float, 3> a{};
        if (!ReadFloats(j, a)) return ctx.Warn(at, "expected [x, y, z], got " + DescribeFloats<3>(j)), false;
        out = Vector3(a[0], a[1], a[2]);
        return true;
    } else if constexpr (std::is_same_v<F, Quaternion>) {
        std::array<float, 3> a{};
        if (!ReadFloats(j, a))
            return ctx.Warn(at, "expected Euler angles [x, y, z] in degrees, got " + DescribeFloats<3>(j)),
                   false;
        // Files hold Euler angles in degrees, not the four quaternion parts; WriteValue writes the
        // same form.
        out = Quaternion::Euler(a[0], a[1], a[2]);
        return true;
    } else if constexpr (std::is_same_v<F, Color>) {
        if (j.is_string()) {
            if (auto c = Color::FromHex(j.get_ref<const std::string&>())) {
                out = *c;
                return true;
            }
        } else {
            // Alpha starts at 1 because a list of three items does not touch it: [1, 0, 0] gives
            // Color(1, 0, 0, 1).
            std::array<float, 4> a{0, 0, 0, 1};
            if (ReadFloats(j, a, 3)) {
                out = Color(a[0], a[1], a[2], a[3]);
                return true;
            }
        }
        ctx.Warn(at, "expected [r, g, b], [r, g, b, a] or \"#RRGGBB(AA)\", got " +
                         (j.is_string() ? Describe(j) : DescribeFloats<4>(j, 3)));
        return false;
    } else if constexpr (std::is_same_v<F, Keyframe>) {
        Keyframe k;
        bool ok = false;
        // Three items are refused, since one tangent alone would not say which side it belongs to.
        if (j.is_array() && (j.size() == 2 || j.size() == 4)) {
            ok = ReadFloat(j[0], k.time) && ReadFloat(j[1], k.value);
            if (ok && j.size() == 4) ok = ReadTangent(j[2], k.inTangent) && ReadTangent(j[3], k.outTangent);
        } else if (j.is_object()) {
            // Tangents may be left out (flat); time and value may not.
            auto get = [&](const char* key, float& v, bool tangent) {
                auto it = j.find(key);
                // A missing member counts as read when it is a tangent and as a failure when it is
                // the time or the value.
                if (it == j.end()) return tangent;
                return tangent ? ReadTangent(*it, v) : ReadFloat(*it, v);
            };
            ok = get("time", k.time, false) && get("value", k.value, false) &&
                 get("inTangent", k.inTangent, true) && get("outTangent", k.outTangent, true);
            // A misspelt member makes the whole key fail; otherwise a mistyped tangent name would
            // pass unnoticed as a tangent left out.
            for (auto it = j.begin(); ok && it != j.end(); ++it) {
                const std::string& key = it.key();
                ok = key == "time" || key == "value" || key == "inTangent" || key == "outTangent";
            }
        }
        if (!ok) {
            ctx.Warn(at, "expected a key [time, value] or [time, value, inTangent, outTangent], got " +
                             Describe(j));
            return false;
        }
        out = k;
        return true;
    } else if constexpr (std::is_same_v<F, AnimationCurve>) {
        // A curve may be a bare list of keys or an object with "keys" and wrap modes. Both end in
        // the same loop, with this pointing at the list and keysAt at its place for warnings.
        const Json* keys = &j;
        WrapMode pre = WrapMode::Clamp, post = WrapMode::Clamp;
        JsonPath keysAt = at;
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                const std::string& key = it.key();
                if (key == "keys") continue;
                // For an unknown member this picks post, but nothing is written to it: the test
                // below sees the name first and stops before WrapModeFromName is called.
                WrapMode& m = key == "preWrapMode" ? pre : post;
                if ((key != "preWrapMode" && key != "postWrapMode") || !it->is_string() ||
                    !WrapModeFromName(it->get_ref<const std::string&>(), m)) {
                    ctx.Warn(at.Key(key), key == "preWrapMode" || key == "postWrapMode"
                                              ? "expected \"Clamp\", \"Loop\" or \"PingPong\""
                                              : "unknown curve member '" + key + "'");
                    return false;
                }
            }
            auto it = j.find("keys");
            if (it == j.end()) return ctx.Warn(at, "a curve needs \"keys\""), false;
            keys = &*it;
            keysAt = at.Key("keys");
        }
        if (!keys->is_array())
            return ctx.Warn(keysAt, "expected a list of keys, got " + Describe(*keys)), false;
        std::vector<Keyframe> list(keys->size());
        for (size_t i = 0; i < keys->size(); ++i) {
            // One bad key gives up the whole curve and leaves out as it was, unlike the lists
            // below, which keep their good items.
            if (!ReadValue((*keys)[i], list[i], ctx, keysAt.Index(i))) return false;
        }
        AnimationCurve curve(std::move(list));
        curve.SetPreWrapMode(pre);
        curve.SetPostWrapMode(post);
        out = std::move(curve);
        return true;
    } else if constexpr (IsVector<F>::value) {
        if (!j.is_array()) return ctx.Warn(at, "expected a list, got " + Describe(j)), false;
        out.clear();
        // The list gets its full size before any item is read. Pending references hold addresses
        // of items, and growing the list during the loop would move them. A bad item keeps its
        // default and its position, so later items do not shift.
        out.resize(j.size());
        bool ok = true;
        // The non-short-circuit &= lets reading go on after a bad item, so one run reports the
        // problems of the other items too.
        for (size_t i = 0; i < j.size(); ++i) ok &= ReadValue(j[i], out[i], ctx, at.Index(i));
        return ok;
    } else if constexpr (IsStdArray<F>::value) {
        constexpr size_t n = std::tuple_size_v<F>;
        if (!j.is_array() || j.size() != n) {
            return ctx.Warn(at, "expected a list of " + std::to_string(n) + ", got " + Describe(j)), false;
        }
        bool ok = true;
        for (size_t i = 0; i < n; ++i) {
            // Clears what the item held before, so a bad item ends up at its default and not at an
            // older value. A list of the wrong length returned earlier and changes nothing.
            out[i] = typename F::value_type{};
            ok &= ReadValue(j[i], out[i], ctx, at.Index(i));
        }
        return ok;
    } else if constexpr (IsPair<F>::value) {
        if (!j.is_array() || j.size() != 2)
            return ctx.Warn(at, "expected a pair [a, b], got " + Describe(j)), false;
        // The halves are not reset first: a half that cannot be read may keep what it had, while
        // the other is still replaced.
        bool ok = ReadValue(j[0], out.first, ctx, at.Index(0));
        ok &= ReadValue(j[1], out.second, ctx, at.Index(1));
        return ok;
    } else if constexpr (IsRef<F>::value) {
        using T = typename IsRef<F>::Target;
        if (j.is_null()) {
            out.Reset();
            return true;
        }
        if (!j.is_string())
            return ctx.Warn(at, "expected a reference (\"#id\" or \"Path/To/Object\"), got " + Describe(j)),
                   false;
        if (!ctx.refs) return ctx.Warn(at, "data assets cannot refer to scene objects"), false;
        RefTarget target;
        std::string error;
        bool (*accepts)(const Component&) = nullptr;
        // Only components need the test; for an object or a transform the kind says enough, and
        // accepts stays null.
        if constexpr (RefKindOf<T>() == RefKind::Component) accepts = &AcceptsComponent<T>;
        if (!ctx.refs->Resolve(j.get_ref<const std::string&>(), RefKindOf<T>(), accepts, target, error)) {
            ctx.Warn(at, error);
            return false;
        }
        // The target has no instance to point at yet, so the reference is left empty and its
        // address is noted with the target. The address must hold until ReadFieldsVisitor has
        // numbered the field's references.
        out.Reset();
        ctx.pendingRefs.emplace_back(&out, target);
        return true;
    } else if constexpr (IsAssetRef<F>::value) {
        using T = typename IsAssetRef<F>::Target;
        if (j.is_null()) {
            out.Reset();
            return true;
        }
        if (!j.is_string()) return ctx.Warn(at, "expected an asset path, got " + Describe(j)), false;
        auto asset = LoadReferencedAsset(j.get_ref<const std::string&>(), TypeRegistry::Find(typeid(T)),
                                         typeid(T).name(), ctx, at);
        if (!asset) return false;
        // Tests the loaded object itself, so a field of type T never receives an asset that is not
        // a T. Warnings for assets that could not be had come from LoadReferencedAsset.
        auto typed = std::dynamic_pointer_cast<const T>(asset);
        if (!typed)
            return ctx.Warn(at, "asset '" + asset->path() + "' has the wrong type for this field"), false;
        out = AssetRef<T>(std::move(typed));
        return true;
    } else if constexpr (std::is_same_v<F, OperationCall>) {
        return ReadOperationCall(j, out, ctx, at);
    } else if constexpr (HasFields<F>) {
        return ReadStruct(j, out, ctx, at);
    } else {
        // Reached only by types no branch above knows, which turns an unsupported field into a
        // build error instead of a field that is silently skipped.
        static_assert(kAlwaysFalse<F>, "this field type cannot be read from content files");
        return false;
    }
}

bool ReadOperationCall(const Json& j, OperationCall& out, ReadContext& ctx, const JsonPath& at);

// The JSON form of a value (references are written as the target's object name).
template <class F>
Json WriteValue(const F& v) {
    using namespace detail;
    if constexpr (std::is_same_v<F, bool> || std::is_arithmetic_v<F> || std::is_same_v<F, std::string>) {
        return Json(v);
    } else if constexpr (std::is_enum_v<F>) {
        // The first name listed for the value is used; a value without one is written as its
        // number.
        const std::string_view n = EnumToName(v);
        if (!n.empty()) return Json(std::string(n));
        return Json(static_cast<std::underlying_type_t<F>>(v));
    } else if constexpr (std::is_same_v<F, Vector2>) {
        return Json::array({v.x, v.y});
    } else if constexpr (std::is_same_v<F, Vector3>) {
        return Json::array({v.x, v.y, v.z});
    } else if constexpr (std::is_same_v<F, Quaternion>) {
        const Vector3 e = v.eulerAngles();
        return Json::array({e.x, e.y, e.z});
    } else if constexpr (std::is_same_v<F, Color>) {
        return Json::array({v.r, v.g, v.b, v.a});
    } else if constexpr (std::is_same_v<F, Keyframe>) {
        // JSON has no number for infinity, so infinite tangents are written as text with their
        // sign.
        auto tangent = [](float t) {
            return std::isfinite(t) ? Json(t) : Json(t > 0 ? "Infinity" : "-Infinity");
        };
        return Json::array({v.time, v.value, tangent(v.inTangent), tangent(v.outTangent)});
    } else if constexpr (std::is_same_v<F, AnimationCurve>) {
        Json keys = Json::array();
        for (const Keyframe& k : v.keys()) keys.push_back(WriteValue(k));
        return Json{{"keys", std::move(keys)},
                    {"preWrapMode", WrapModeName(v.preWrapMode())},
                    {"postWrapMode", WrapModeName(v.postWrapMode())}};
    } else if constexpr (IsVector<F>::value || IsStdArray<F>::value) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(WriteValue(e));
        return a;
    } else if constexpr (IsPair<F>::value) {
        return Json::array({WriteValue(v.first), WriteValue(v.second)});
    } else if constexpr (IsRef<F>::value) {
        auto* t = v.Get();
        // Written as null, which ReadValue takes as an empty reference.
        if (!t) return Json(nullptr);
        return Json(t->GetName());
    } else if constexpr (IsAssetRef<F>::value) {
        if (!v) return Json(nullptr);
        return Json(v.path());
    } else if constexpr (std::is_same_v<F, OperationCall>) {
        Json o{{"target", v.target ? Json(v.target->GetName()) : Json(nullptr)}, {"operation", v.operation}};
        std::visit(
            [&](const auto& a) {
                // A call without an argument gets no "arg" member at all, rather than a null one.
                if constexpr (!std::is_same_v<std::decay_t<decltype(a)>, std::monostate>) o["arg"] = a;
            },
            v.arg);
        return o;
    } else if constexpr (HasFields<F>) {
        return WriteStruct(v);
    } else {
        static_assert(kAlwaysFalse<F>, "this field type cannot be written");
        return {};
    }
}

// JSON Schema of a field type.
template <class F>
Json SchemaOf() {
    using namespace detail;
    if constexpr (std::is_same_v<F, bool>) {
        return Json{{"type", "boolean"}};
    } else if constexpr (std::is_integral_v<F>) {
        return Json{{"type", "integer"},
                    {"minimum", std::numeric_limits<F>::min()},
                    {"maximum", std::numeric_limits<F>::max()}};
    } else if constexpr (std::is_floating_point_v<F>) {
        return Json{{"type", "number"}};
    } else if constexpr (std::is_same_v<F, std::string>) {
        return Json{{"type", "string"}};
    } else if constexpr (std::is_enum_v<F>) {
        if constexpr (NamedEnum<F>) {
            // Names come first and their numbers after them, because a file may give either.
            // Entries A = 0 and B = 1 yield ["A", "B", 0, 1].
            Json values = Json::array();
            for (const auto& [v, n] : EnumNames<F>::entries) values.push_back(n);
            for (const auto& [v, n] : EnumNames<F>::entries)
                values.push_back(static_cast<std::underlying_type_t<F>>(v));
            return Json{{"enum", std::move(values)}};
        } else {
            return Json{{"type", "integer"}};
        }
    } else if constexpr (std::is_same_v<F, Vector2>) {
        // Only a pointer to a shared definition is returned here; whoever assembles the full
        // schema has to supply the definitions under that name.
        return Json{{"$ref", "#/definitions/Vector2"}};
    } else if constexpr (std::is_same_v<F, Vector3>) {
        return Json{{"$ref", "#/definitions/Vector3"}};
    } else if constexpr (std::is_same_v<F, Quaternion>) {
        return Json{{"$ref", "#/definitions/EulerRotation"}};
    } else if constexpr (std::is_same_v<F, Color>) {
        return Json{{"$ref", "#/definitions/Color"}};
    } else if constexpr (std::is_same_v<F, Keyframe>) {
        return Json{{"$ref", "#/definitions/Keyframe"}};
    } else if constexpr (std::is_same_v<F, AnimationCurve>) {
        return Json{{"$ref", "#/definitions/AnimationCurve"}};
    } else if constexpr (IsVector<F>::value) {
        return Json{{"type", "array"}, {"items", SchemaOf<typename F::value_type>()}};
    } else if constexpr (IsStdArray<F>::value) {
        constexpr size_t n = std::tuple_size_v<F>;
        return Json{{"type", "array"},
                    {"items", SchemaOf<typename F::value_type>()},
                    {"minItems", n},
                    {"maxItems", n}};
    } else if constexpr (IsPair<F>::value) {
        // With a list of schemas as "items", the first applies to the first half and the second to
        // the other; the two length limits rule out anything but two items.
        return Json{
            {"type", "array"},
            {"items", Json::array({SchemaOf<typename F::first_type>(), SchemaOf<typename F::second_type>()})},
            {"minItems", 2},
            {"maxItems", 2}};
    } else if constexpr (IsRef<F>::value) {
        return Json{{"$ref", "#/definitions/ObjectRef"}};
    } else if constexpr (IsAssetRef<F>::value) {
        return Json{{"$ref", "#/definitions/AssetPath"}};
    } else if constexpr (std::is_same_v<F, OperationCall>) {
        return Json{{"$ref", "#/definitions/OperationCall"}};
    } else if constexpr (HasFields<F>) {
        return StructSchema<F>();
    } else {
        static_assert(kAlwaysFalse<F>, "this field type has no schema");
        return {};
    }
}

// Calls `fn(ref)` for every Ref inside `v` (OperationCall targets included), in visit order.
template <class F, class Fn>
void ForEachRef(F& v, Fn& fn);

namespace detail {

// Lets a record's own Fields drive the walk, so references in nested records are met in the order
// the record lists them.
template <class Fn>
struct RefWalkVisitor {
    Fn& fn;
    template <class F>
    void operator()(const char*, F& field) {
        ForEachRef(field, fn);
    }
};

}  // namespace detail

template <class F, class Fn>
void ForEachRef(F& v, Fn& fn) {
    using namespace detail;
    // Settled at compile time, so fields that cannot hold references cost nothing in the walk.
    if constexpr (!MayHoldRefs<F>()) {
        return;
    } else if constexpr (IsRef<F>::value) {
        fn(v);
    } else if constexpr (std::is_same_v<F, OperationCall>) {
        fn(v.target);
    } else if constexpr (IsVector<F>::value || IsStdArray<F>::value) {
        // Items are visited from first to last. Leaf numbers in RefFixup count on this order, so a
        // change here must hold for reading and for copying alike.
        for (auto& e : v) ForEachRef(e, fn);
    } else if constexpr (IsPair<F>::value) {
        ForEachRef(v.first, fn);
        ForEachRef(v.second, fn);
    } else {
        RefWalkVisitor<Fn> w{fn};
        v.Fields(w);
    }
}

namespace detail {

// Reserved member names next to fields.
inline bool IsReservedKey(std::string_view key, std::span<const std::string_view> reserved) {
    // Allowed in components, assets and nested records alike, whatever the caller reserves, since
    // JSON has no comments of its own.
    if (key == "$comment") return true;
    for (std::string_view r : reserved) {
        if (key == r) return true;
    }
    return false;
}

// Ignores the values, but still needs an object because Fields is a member function.
struct NameCollector {
    std::vector<std::string>* out;
    template <class F>
    void operator()(const char* name, F&) {
        out->emplace_back(name);
    }
};

struct FieldWriter {
    Json* out;
    template <class F>
    void operator()(const char* name, F& field) {
        (*out)[name] = WriteValue(field);
    }
};

struct FieldDescriber {
    Json* out;
    template <class F>
    void operator()(const char* name, F&) {
        (*out)[name] = SchemaOf<F>();
    }
};

// Calls `fn(field)` for the one field called `name`.
template <class Fn>
struct NamedFieldVisitor {
    std::string_view name;
    Fn& fn;
    // Once set, later fields are passed over, so the first match wins. After the walk it tells the
    // caller whether the name exists at all.
    bool found = false;
    template <class F>
    void operator()(const char* n, F& field) {
        if (!found && name == n) {
            found = true;
            fn(field);
        }
    }
};

// The result is in visit order, the order that field numbers in RefFixup follow as well.
template <class T>
std::vector<std::string> FieldNamesOf(T& obj) {
    std::vector<std::string> names;
    NameCollector v{&names};
    obj.Fields(v);
    return names;
}

std::string ClosestName(std::string_view key, const std::vector<std::string>& names);

// Reads the fields of `obj` from a JSON object; with `fixups`, references found in top-level
// field i become fixups of field i (replacing those the field had before).
template <class T>
struct ReadFieldsVisitor {
    const Json::object_t& members;
    ReadContext& ctx;
    const JsonPath& at;
    // Null for nested records. Their references then stay in ctx.pendingRefs until the visitor of
    // the enclosing top-level field numbers them.
    std::vector<RefFixup>* fixups;
    bool topLevel;  // the fields of a component or asset (not of a nested record)
    uint32_t index = 0;
    // Members of the file that matched a field. ReportUnknownMembers compares this with the member
    // count to see whether any are left over.
    size_t found = 0;

    template <class F>
    void operator()(const char* name, F& field) {
        // Counted before the lookup, so a field keeps its number whether or not the file mentions
        // it; FixupVisitor counts the same way.
        const uint32_t fieldIndex = index++;
        auto it = members.find(std::string_view(name));
        // A field the file leaves out keeps both its value and the fixups it had.
        if (it == members.end()) return;
        ++found;
        const std::string_view outerField = ctx.fieldName;
        // Nested records leave the name alone, so their warnings still carry the component's or
        // asset's own field. The outer name is put back at the end.
        if (topLevel) ctx.fieldName = name;
        const JsonPath fieldAt = at.Key(it->first);
        if constexpr (MayHoldRefs<F>()) {
            if (fixups) {
                // The file gives this field anew, so targets from an earlier reading must go, even
                // when the new value is null or bad.
                std::erase_if(*fixups, [&](const RefFixup& f) { return f.field == fieldIndex; });
                ctx.pendingRefs.clear();
            }
            ReadValue(it->second, field, ctx, fieldAt);
            if (fixups && !ctx.pendingRefs.empty()) {
                uint32_t leaf = 0;
                size_t next = 0;
                auto number = [&](auto& ref) {
                    // Pending entries are in the order they were read, so comparing with the next
                    // one is enough. A reference whose address differs was null or failed to read;
                    // it gets no fixup but still uses up a leaf number.
                    if (next < ctx.pendingRefs.size() &&
                        ctx.pendingRefs[next].first == static_cast<const void*>(&ref)) {
                        fixups->push_back({fieldIndex, leaf, ctx.pendingRefs[next].second});
                        ++next;
                    }
                    ++leaf;
                };
                // Walks the field after it is read in full, when its lists have their final size
                // and the noted addresses can be matched.
                ForEachRef(field, number);
                ctx.pendingRefs.clear();
            }
        } else {
            ReadValue(it->second, field, ctx, fieldAt);
        }
        ctx.fieldName = outerField;
    }
};

template <class T>
void ReportUnknownMembers(T& obj, const Json::object_t& members, size_t found, ReadContext& ctx,
                          const JsonPath& at, std::span<const std::string_view> reserved) {
    // The common case, where each member matched a field, ends here without collecting any names.
    if (found == members.size()) return;
    size_t reservedCount = members.count(std::string_view("$comment"));
    for (std::string_view r : reserved) reservedCount += members.count(r);
    // Reserved members explain the difference: with five members, three fields found and two
    // reserved names present, 3 + 2 = 5 and nothing is unknown. Only past this point are names
    // gathered and compared.
    if (found + reservedCount == members.size()) return;
    std::vector<std::string> names;
    if constexpr (HasFields<T>) names = FieldNamesOf(obj);
    for (const auto& [key, value] : members) {
        if (IsReservedKey(key, reserved)) continue;
        bool known = false;
        for (const std::string& n : names) known |= n == key;
        if (known) continue;
        std::string msg = "unknown field '" + key + "' of " + std::string(ctx.typeName);
        const std::string close = ClosestName(key, names);
        if (!close.empty()) msg += " (did you mean '" + close + "'?)";
        ctx.Warn(at.Key(key), msg);
    }
}

template <class T>
bool ReadStruct(const Json& j, T& out, ReadContext& ctx, const JsonPath& at) {
    if (!j.is_object()) return ctx.Warn(at, "expected an object of fields, got " + Describe(j)), false;
    const auto& members = j.get_ref<const Json::object_t&>();
    // A nested record starts from its defaults each time it is read, so members left out do not
    // keep values from before. Top-level fields do keep theirs.
    out = T{};
    // No fixups and not top-level: references stay pending for the enclosing field, and warnings
    // keep its name.
    ReadFieldsVisitor<T> v{members, ctx, at, nullptr, false};
    out.Fields(v);
    const size_t before = ctx.problems ? ctx.problems->size() : 0;
    ReportUnknownMembers(out, members, v.found, ctx, at, {});
    return !ctx.problems || ctx.problems->size() == before;
}

template <class T>
Json WriteStruct(const T& value) {
    Json o = Json::object();
    FieldWriter w{&o};
    // Fields takes a non-const object; the cast is sound because FieldWriter only reads the
    // values.
    const_cast<T&>(value).Fields(w);
    return o;
}

// Properties of every field of `obj`, for schemas.
template <class T>
Json FieldProperties(T& obj) {
    // The values of obj do not matter, only the types of its fields, so a default-made object will
    // do.
    Json props = Json::object();
    FieldDescriber d{&props};
    obj.Fields(d);
    return props;
}

template <class T>
Json StructSchema() {
    T tmp{};
    Json props = FieldProperties(tmp);
    // Must be listed, because additionalProperties is false and would otherwise refuse the
    // "$comment" that reading accepts.
    props["$comment"] = Json{{"type", "string"}};
    return Json{{"type", "object"}, {"properties", std::move(props)}, {"additionalProperties", false}};
}

// Copies fields between two objects of the same type: the source's field addresses are
// collected once, then assigned in visit order.
struct FieldAddressCollector {
    std::vector<const void*>* out;
    template <class F>
    void operator()(const char*, F& field) {
        out->push_back(&field);
    }
};

// Nothing here checks types or length: each address is cast to the type of the field being
// visited. Source and copy must be the same type, and its Fields must visit the same fields in the
// same order for both.
struct FieldCopier {
    const void* const* src;
    template <class F>
    void operator()(const char*, F& field) {
        // References are copied as they are; pointing them at the copied objects is the job of the
        // fixups or of RemapRefs afterwards.
        field = *static_cast<const F*>(*src++);
    }
};

// Points the references of a fresh copy at the copies of their targets.
template <class Resolve>
struct FixupVisitor {
    // Only ever moves forward, so the fixups have to be sorted by field and, within a field, by
    // leaf. One that comes too late in the list would stop the later ones from being applied.
    const RefFixup* it;
    const RefFixup* end;
    Resolve& resolve;
    uint32_t index = 0;

    template <class F>
    void operator()(const char*, F& field) {
        const uint32_t fieldIndex = index++;
        if constexpr (MayHoldRefs<F>()) {
            // Fields without a fixup are passed over without walking their references.
            if (it == end || it->field != fieldIndex) return;
            uint32_t leaf = 0;
            auto apply = [&](auto& ref) {
                // Mirrors the numbering in ReadFieldsVisitor: leaf goes up for each reference met,
                // with or without a fixup. For fixups on leaves 1 and 2 the first reference is
                // left alone and the next two are set. If two fixups name the same leaf, the later
                // one stands.
                while (it != end && it->field == fieldIndex && it->leaf == leaf) {
                    AssignRef(ref, resolve(it->target));
                    ++it;
                }
                ++leaf;
            };
            ForEachRef(field, apply);
            while (it != end && it->field == fieldIndex) ++it;  // leaves the copy does not have
        }
    }
};

}  // namespace detail

}  // namespace engine
