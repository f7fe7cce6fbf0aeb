#pragma once
// Registration of component and data-asset types for content files. Each type declares its
// serialisable fields once:
//     template <class V> void Fields(V& v) { Base::Fields(v); v("m_Delay", m_Delay); }
// and registers in its folder's Register...Types() function:
//     auto& t = engine::RegisterComponent<AudioSource>("AudioSource");
//     engine::RegisterOperation(t, "Play", &AudioSource::Play);
//     engine::RegisterAsset<AudioClip>("AudioClip");
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/content/ContentType.h"
#include "engine/runtime/Log.h"
#include "engine/scene/TypeInfo.h"

namespace engine {

namespace detail {
TypeInfo& FinishRegistration(TypeInfo& info, std::unique_ptr<ContentType> ct, bool hasBase, bool baseFound);
}  // namespace detail

// Registers component type T (optionally derived from the registered component Base) under
// `name`: files create it by {"type": name, ...fields}. Registering twice returns the record.
template <class T, class Base = void>
TypeInfo& RegisterComponent(std::string_view name) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    static_assert(std::is_default_constructible_v<T>,
                  "content creates components with their default constructor");
    TypeInfo& info = RegisterType<T, Base>(name);
    if (ContentTypeOf(&info)) return info;
    auto ct = std::make_unique<ContentType>();
    ct->kind = ContentKind::Component;
    ct->info = &info;
    ct->hookMask = Component::HookMaskOf<T>();
    ct->createComponent = []() -> std::unique_ptr<Component> { return std::unique_ptr<Component>(new T()); };
    ct->selfOfComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
    detail::ContentOps<T>::Fill(*ct);
    return detail::FinishRegistration(info, std::move(ct), !std::is_void_v<Base>, info.base != nullptr);
}

// Registers data-asset type T (derived from engine::Asset) under `name`: a JSON file
// {"type": name, ...fields} holds one.
template <class T, class Base = void>
TypeInfo& RegisterAsset(std::string_view name) {
    static_assert(std::is_base_of_v<Asset, T>, "data assets derive from engine::Asset");
    static_assert(std::is_default_constructible_v<T>,
                  "content creates assets with their default constructor");
    TypeInfo& info = RegisterType<T, Base>(name);
    if (ContentTypeOf(&info)) return info;
    auto ct = std::make_unique<ContentType>();
    ct->kind = ContentKind::Asset;
    ct->info = &info;
    ct->createAsset = []() -> std::shared_ptr<Asset> { return std::make_shared<T>(); };
    ct->selfOfAsset = [](Asset* a) -> void* { return static_cast<T*>(a); };
    detail::ContentOps<T>::Fill(*ct);
    return detail::FinishRegistration(info, std::move(ct), !std::is_void_v<Base>, info.base != nullptr);
}

// Loads a file that is not JSON (audio, images). Returning null fails the load with
// `warning` as the error; a non-empty `warning` with an asset is logged and the asset kept.
using AssetLoader =
    std::function<std::shared_ptr<Asset>(const std::filesystem::path& file, std::string& warning)>;

namespace detail {
void AddAssetLoader(const TypeInfo* type, std::initializer_list<std::string_view> extensions,
                    AssetLoader loader);
}  // namespace detail

// Makes files with these extensions (".wav", with the dot) load as T, a registered asset type.
template <class T>
void RegisterAssetLoader(
    std::initializer_list<std::string_view> extensions,
    std::function<std::shared_ptr<T>(const std::filesystem::path&, std::string&)> loader) {
    detail::AddAssetLoader(
        TypeRegistry::Find(typeid(T)), extensions,
        [loader = std::move(loader)](const std::filesystem::path& file, std::string& warning) {
            return std::shared_ptr<Asset>(loader(file, warning));
        });
}

// Debug inspection: the JSON form of registered field `field` of `c`; nullopt when the
// component's type is unregistered or has no such field.
std::optional<Json> GetFieldValue(const Component& c, std::string_view field);
// Every registered field of `c` as one object (empty for unregistered types).
Json GetFieldValues(const Component& c);
// Sets registered field `field` of `c` from JSON (object references cannot be set this
// way). False with `error` when the field is unknown or the value is bad.
bool SetFieldValue(Component& c, std::string_view field, const Json& value, std::string* error = nullptr);

}  // namespace engine
