#pragma once
// Per-type information of components and assets: name, base type and named operations
// (the table that delayed calls and UI bindings call by name). Content loading extends
// the same record with fields and a factory.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

namespace engine {

class Component;

// Fixed argument of an operation call: none, int, float, bool or text.
using OperationArg = std::variant<std::monostate, int, float, bool, std::string>;

enum class OperationArgKind { None, Int, Float, Bool, Text };

struct Operation {
    std::string name;
    OperationArgKind arg = OperationArgKind::None;
    std::function<void(Component&, const OperationArg&)> call;
};

struct TypeInfo;

// Hooks the content layer fills in; kept opaque here so the scene layer stays small.
struct TypeContentHooks {
    virtual ~TypeContentHooks() = default;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;
    std::vector<Operation> operations;
    std::shared_ptr<TypeContentHooks> content;

    // Finds an operation of this type or of a base type.
    const Operation* FindOperation(std::string_view opName) const;
    bool IsA(const TypeInfo& other) const;
};

class TypeRegistry {
public:
    // The record of C++ type `t`, or null when it was never registered.
    static TypeInfo* Find(std::type_index t);
    // The record registered under `name`, or null.
    static TypeInfo* FindByName(std::string_view name);
    // Creates (or returns) the record of `t`. A second registration under the same
    // type returns the existing record.
    static TypeInfo& Register(std::type_index t, std::string_view name, const TypeInfo* base);
    static const std::vector<TypeInfo*>& All();
};

// Registers T (optionally derived from registered Base) under `name`.
template <class T, class Base = void>
TypeInfo& RegisterType(std::string_view name) {
    const TypeInfo* base = nullptr;
    if constexpr (!std::is_void_v<Base>) {
        static_assert(std::is_base_of_v<Base, T>);
        base = TypeRegistry::Find(typeid(Base));
    }
    return TypeRegistry::Register(typeid(T), name, base);
}

namespace detail {
template <class A>
constexpr OperationArgKind ArgKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, int>) return OperationArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) return OperationArgKind::Float;
    else if constexpr (std::is_same_v<D, bool>) return OperationArgKind::Bool;
    else {
        static_assert(std::is_same_v<D, std::string>, "operation arguments are int, float, bool or text");
        return OperationArgKind::Text;
    }
}
}  // namespace detail

// Adds operation `name` calling `method` on components of type T.
template <class T>
void RegisterOperation(TypeInfo& info, std::string_view name, void (T::*method)()) {
    info.operations.push_back(
        {std::string(name), OperationArgKind::None,
         [method](Component& c, const OperationArg&) { (static_cast<T&>(c).*method)(); }});
}
template <class T, class A>
void RegisterOperation(TypeInfo& info, std::string_view name, void (T::*method)(A)) {
    using D = std::decay_t<A>;
    info.operations.push_back({std::string(name), detail::ArgKindOf<A>(),
                               [method](Component& c, const OperationArg& arg) {
                                   const D* v = std::get_if<D>(&arg);
                                   (static_cast<T&>(c).*method)(v ? *v : D{});
                               }});
}

}  // namespace engine
