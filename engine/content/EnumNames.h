#pragma once
// Names of enumeration values as designers write them in content files. A type gives its
// names with a specialisation next to the enum:
//   template <> struct EnumNames<MyEnum> {
//       static constexpr std::pair<MyEnum, const char*> entries[] = {{MyEnum::A, "A"}, {MyEnum::B, "B"}};
//   };
// Files may give the name or the underlying value. An enum without names is read by value.
// A bad value is warned about and the field keeps what it had, unless the names also give
//   static constexpr MyEnum unnamed = ...;
// for enums whose users act on values outside the names themselves: a number is then kept
// as written (when it fits) and an unknown name becomes `unnamed`, still with the warning.
#include <concepts>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

template <class E>
struct EnumNames {};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::entries;
};

template <class E>
concept OpenEnum = NamedEnum<E> && requires {
    { EnumNames<E>::unnamed } -> std::convertible_to<E>;
};

// Name of `value`, or empty when it has none.
template <class E>
std::string_view EnumToName(E value) {
    if constexpr (NamedEnum<E>) {
        for (const auto& [v, n] : EnumNames<E>::entries) {
            if (v == value) return n;
        }
    }
    return {};
}

// Value named `name`, or nullopt.
template <class E>
std::optional<E> EnumFromName(std::string_view name) {
    if constexpr (NamedEnum<E>) {
        for (const auto& [v, n] : EnumNames<E>::entries) {
            if (name == n) return v;
        }
    }
    return std::nullopt;
}

// True when `value` is one of the named values (any value for enums without names).
template <class E>
bool EnumIsNamed(E value) {
    if constexpr (NamedEnum<E>) {
        for (const auto& [v, n] : EnumNames<E>::entries) {
            if (v == value) return true;
        }
        return false;
    } else {
        return true;
    }
}

}  // namespace engine
