#pragma once
// Loads assets (data assets, object templates, scenes, media) by path relative to the
// content root. Loaded assets are cached and shared read-only; UnloadUnusedAssets drops
// the ones nothing references any more.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/content/AssetRef.h"
#include "engine/content/Problem.h"
#include "engine/scene/TypeInfo.h"

namespace engine {

class Resources {
public:
    // Sets the folder that asset paths are relative to, and empties the cache.
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();

    // The asset at `path` ("Levels/Forest"; the extension may be left out) as a T, from the
    // cache or loaded now. Empty, with an error logged, when there is no such file, the file
    // cannot load or holds another type.
    template <class T>
    static AssetRef<T> Load(std::string_view path) {
        auto asset = LoadAsset(path, TypeRegistry::Find(typeid(T)));
        return AssetRef<T>(std::dynamic_pointer_cast<const T>(std::move(asset)));
    }
    // Untyped load; `expected` null accepts any type. On failure answers null and, when
    // `error` is given, sets it to the one-line "file: /pointer: message".
    static std::shared_ptr<const Asset> LoadAsset(std::string_view path, const TypeInfo* expected,
                                                  std::string* error = nullptr);

    // Drops cached assets that nothing else holds, repeating while that frees more (a
    // template holds the assets it refers to). Returns how many were dropped.
    static int UnloadUnusedAssets();
    // Empties the cache (assets still referenced stay alive with their holders).
    static void Clear();
    // Number of assets in the cache.
    static size_t CachedCount();
    // True when the file behind `path` is in the cache.
    static bool IsLoaded(std::string_view path);

    // Routes load problems to `sink` (null: the log, warnings as warnings, errors as
    // errors). Returns the previous sink.
    static ProblemSink SetProblemSink(ProblemSink sink);
    // Sends one problem to the current sink.
    static void Report(const Problem& problem);
};

// Checks an asset path: relative, '/'-separated, no empty, "." or ".." parts, no '\\' or
// ':'. Returns an empty string when fine, else what is wrong.
std::string CheckAssetPath(std::string_view path);

}  // namespace engine
