/*
 * Turns asset paths into cached, shared assets. A request from Resources::LoadAsset or
 * detail::LoadForFile enters Acquire, which finds the file with ResolveFile, answers from the
 * cache where it can, and otherwise has LoadFile parse the JSON or run a registered loader. Files
 * that refer to other files come back into Acquire while the outer load is still running, and the
 * list of files being loaded catches cycles and limits depth. Failures are cached as well as
 * assets. The state lives in one function-local object, so asset types must be registered before
 * their loaders, and loaders before the files that need them.
 */
#include "engine/content/Resources.h"

#include <algorithm>
#include <map>

#include "engine/content/ContentFiles.h"
#include "engine/content/ContentType.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Registry.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct Loader {
    const TypeInfo* type;
    std::string extension;
    AssetLoader load;
};

// Holds either an asset or the reason there is none. Keeping failures lets a repeated request
// answer with the same error without reading the file or reporting its problems again.
struct CacheEntry {
    std::shared_ptr<Asset> asset;
    std::string error;  // set when the file failed to load
};

struct State {
    fs::path root = ".";
    std::map<std::string, CacheEntry, std::less<>> cache;  // by relative file path
    // Asset path -> the file it resolved to, for paths whose file is in the cache: a cached
    // asset is found without asking the file system again.
    std::map<std::string, std::string, std::less<>> resolved;
    fs::path realRoot;  // canonical form of `root`, empty until needed
    std::vector<Loader> loaders;       // registration order
    std::vector<std::string> loading;  // files being loaded, outermost first
    ProblemSink sink;
};

// The state is built on first use, so code that registers loaders early does not depend on the
// order of static initialisation.
State& S() {
    static State s;
    return s;
}

void LogProblem(const Problem& p) {
    if (p.level == ProblemLevel::Warning)
        Log::Warning(p.ToString());
    else
        Log::Error(p.ToString());
}

bool IsWithinRoot(const fs::path& file) {
    std::error_code ec;
    // Asset paths have no '.' or '..' parts, so only a link below the root can lead out:
    // without one (the usual case), the file is inside and the real paths need no lookup.
    const fs::path& base = S().root;
    const fs::path rel = file.lexically_relative(base);
    if (!rel.empty() && *rel.begin() != "..") {
        fs::path at = base;
        bool linked = false;
        for (const fs::path& part : rel) {
            at /= part;
            const fs::file_status st = fs::symlink_status(at, ec);
            // The first link met, or a status that cannot be read, ends the quick check and leaves
            // the decision to the real paths below. A link whose target is still inside the root
            // is therefore accepted. The root itself may be a link, as the walk starts one part
            // below it.
            if (ec || fs::is_symlink(st)) {
                linked = true;
                break;
            }
        }
        if (!linked) return true;
    }
    // The root's real path is looked up once per root.
    if (S().realRoot.empty()) S().realRoot = fs::canonical(S().root, ec);
    if (ec) {
        S().realRoot.clear();
        return false;
    }
    const fs::path& root = S().realRoot;
    const fs::path real = fs::canonical(file, ec);
    if (ec) return false;
    // Compares whole path parts, not characters: with the root /game/data, the file
    // /game/database/a.json shares a text prefix but differs at the second name and is refused.
    auto r = root.begin(), f = real.begin();
    for (; r != root.end(); ++r, ++f) {
        if (f == real.end() || *r != *f) return false;
    }
    return true;
}

// Answers the extension with its dot, taken from the last part only: "Sounds.v2/Hit" has none,
// "Sounds/Hit.wav" has ".wav". A name whose only dot comes first, such as ".hidden", counts as
// having none.
std::string Extension(std::string_view rel) {
    const auto slash = rel.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? rel : rel.substr(slash + 1);
    const auto dot = last.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string() : std::string(last.substr(dot));
}

// Cuts at the first dot, unlike Extension, which looks for the last: "Levels/Forest.big.json"
// gives the asset name "Forest". A leading dot does not cut, so the name is never emptied by it.
std::string StemOf(std::string_view rel) {
    const auto slash = rel.rfind('/');
    std::string_view last = slash == std::string_view::npos ? rel : rel.substr(slash + 1);
    const auto dot = last.find('.');
    if (dot != std::string_view::npos && dot > 0) last = last.substr(0, dot);
    return std::string(last);
}

// Finds the file behind an asset path: the path as given, else with ".json" or a loader's
// extension. Empty with `error` when there is none.
std::string ResolveFile(std::string_view path, std::string& error) {
    error = CheckAssetPath(path);
    if (!error.empty()) return {};
    // The order sets which file wins. "Levels/Forest" tries Levels/Forest.json first and then each
    // loader extension in registration order; "Hit.wav" tries itself, then Hit.wav.json, then
    // Hit.wav.wav and so on. A path without an extension is not tried as it stands.
    std::vector<std::string> candidates;
    if (!Extension(path).empty()) candidates.emplace_back(path);
    candidates.push_back(std::string(path) + ".json");
    for (const Loader& l : S().loaders) {
        std::string c = std::string(path) + l.extension;
        if (std::find(candidates.begin(), candidates.end(), c) == candidates.end())
            candidates.push_back(std::move(c));
    }
    for (const std::string& c : candidates) {
        std::error_code ec;
        const fs::path full = S().root / c;
        if (!fs::is_regular_file(full, ec)) continue;
        // A file that leads out of the root ends the search with an error; later candidates are
        // not tried in its place.
        if (!IsWithinRoot(full)) {
            error = "'" + c + "' leads out of the content folder";
            return {};
        }
        return c;
    }
    error = "no asset file at '" + std::string(path) + "'";
    return {};
}

std::string TypeName(const TypeInfo* t) { return t ? t->name : std::string("asset"); }

// Loads one file (not cached yet) into an asset; appends its problems.
std::shared_ptr<Asset> LoadFile(const std::string& rel, const TypeInfo* expected,
                                std::vector<Problem>& problems) {
    const std::string file = detail::DisplayPath(rel);
    // Records one error and hands back null, so each failing step can report and leave in a single
    // return.
    auto fatal = [&](std::string pointer, std::string message) {
        problems.push_back({ProblemLevel::Error, file, std::move(pointer), std::move(message)});
        return std::shared_ptr<Asset>();
    };
    const std::string ext = Extension(rel);
    const fs::path full = S().root / rel;
    if (ext != ".json") {
        // Several types may share an extension. The first loader registered for it is the
        // fallback, and one whose type fits the expected type is preferred. If none fits, the
        // fallback still runs and Acquire then refuses the result by its type.
        const Loader* pick = nullptr;
        for (const Loader& l : S().loaders) {
            if (l.extension != ext) continue;
            if (!pick) pick = &l;
            if (expected && l.type && l.type->IsA(*expected)) {
                pick = &l;
                break;
            }
        }
        if (!pick) return fatal("", "no loader for '" + ext + "' files");
        std::string warning;
        std::shared_ptr<Asset> asset = pick->load(full, warning);
        if (!asset) return fatal("", warning.empty() ? "cannot load the file" : warning);
        if (!warning.empty()) problems.push_back({ProblemLevel::Warning, file, "", warning});
        AssetAccess::SetIdentity(*asset, StemOf(rel), rel, pick->type);
        return asset;
    }
    std::string text, error;
    if (!detail::ReadFileText(full, text, error)) return fatal("", error);
    Json root;
    std::string pointer;
    if (!detail::ParseJsonText(text, root, pointer, error)) return fatal(pointer, error);
    if (!root.is_object())
        return fatal("", "expected an object with a \"type\", got " + detail::Describe(root));
    auto typeIt = root.find("type");
    if (typeIt == root.end() || !typeIt->is_string())
        return fatal("/type", "a content file needs a \"type\" naming what it holds");
    const std::string& typeName = typeIt->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::FindByName(typeName);
    const ContentType* ct = ContentTypeOf(type);
    // Only registered asset types may be the root of a content file. The messages tell apart the
    // project file, a component type and an unknown name.
    if (!ct || ct->kind != ContentKind::Asset) {
        if (typeName == "Project") return fatal("/type", "the project file is not an asset");
        return fatal("/type", (ct ? "'" + typeName + "' is a component type, not an asset type"
                                  : "unknown type '" + typeName + "'"));
    }
    std::shared_ptr<Asset> asset;
    // Templates and scenes are object trees, so CompileTree builds them from the whole JSON root.
    // Other asset types are default-constructed and have their registered fields read into them.
    if (type->type == typeid(ObjectTemplate) || type->type == typeid(SceneAsset)) {
        asset = detail::CompileTree(type->type == typeid(SceneAsset), root, file, problems);
        if (!asset) return nullptr;
    } else {
        asset = ct->createAsset();
        // The context points at locals of this call and at the caller's problem list, so it must
        // not be kept after the read. The reserved keys are passed along because they belong to
        // the file format: "type" was already used above to choose the asset type.
        ReadContext ctx;
        ctx.file = &file;
        ctx.problems = &problems;
        ctx.ownerKind = "asset";
        const std::string name = StemOf(rel);
        ctx.ownerName = name;
        ctx.typeName = type->name;
        static constexpr std::string_view kReserved[] = {"type", "$schema"};
        JsonPath at;
        ct->read(ct->Self(*asset), root.get_ref<const Json::object_t&>(), ctx, at, nullptr,
                 std::span(kReserved));
    }
    AssetAccess::SetIdentity(*asset, StemOf(rel), rel, type);
    return asset;
}

// Loads (or finds in the cache) the asset behind `path`. Problems of the file itself go to
// the sink; the returned error is about the request (missing file, wrong type, cycle).
std::shared_ptr<Asset> Acquire(std::string_view path, const TypeInfo* expected, std::string& error,
                               std::string& file) {
    State& s = S();
    std::string rel;
    // UnloadUnusedAssets leaves entries in `resolved` whose file has left the cache, so an entry
    // counts only while its file is still cached. Otherwise the path is resolved again from disk.
    if (auto known = s.resolved.find(path); known != s.resolved.end() && s.cache.count(known->second))
        rel = known->second;
    else
        rel = ResolveFile(path, error);
    if (rel.empty()) {
        file = detail::DisplayPath(path);
        return nullptr;
    }
    file = detail::DisplayPath(rel);
    std::shared_ptr<Asset> asset;
    if (auto it = s.cache.find(rel); it != s.cache.end()) {
        // An earlier load failed. The stored error is returned until Clear or UnloadUnusedAssets
        // removes the entry, so a corrected file is not noticed before then.
        if (!it->second.asset) {
            error = it->second.error;
            return nullptr;
        }
        asset = it->second.asset;
        if (!s.resolved.count(path)) s.resolved.emplace(std::string(path), rel);
    } else {
        // A file enters the cache only when its load has finished, so a file that needs itself is
        // found here and not above. With A.json, B.json and C.json loading and B.json asked for
        // again, the chain starts at the repeated file: "B.json -> C.json -> B.json".
        if (std::find(s.loading.begin(), s.loading.end(), rel) != s.loading.end()) {
            std::string chain;
            bool in = false;
            for (const std::string& l : s.loading) {
                in |= l == rel;
                if (in) chain += l + " -> ";
            }
            error = "cycle of nested files: " + chain + rel;
            return nullptr;
        }
        if (s.loading.size() >= static_cast<size_t>(detail::kMaxFileNesting)) {
            error = "files nested deeper than " + std::to_string(detail::kMaxFileNesting) + " levels";
            return nullptr;
        }
        std::vector<Problem> problems;
        // LoadFile may come back into Acquire and change the cache, so the entry is built in a
        // local and inserted only after the load. The push and pop must stay paired around the
        // call, or later requests for this file would look like cycles.
        s.loading.push_back(rel);
        asset = LoadFile(rel, expected, problems);
        s.loading.pop_back();
        const auto firstError = std::find_if(problems.begin(), problems.end(),
                                             [](const Problem& p) { return p.level == ProblemLevel::Error; });
        // A reader can return an asset and still have recorded errors. One error is enough to
        // discard it, while warnings alone keep it.
        if (asset && firstError != problems.end()) asset.reset();  // a fatal problem fails the whole file
        CacheEntry entry;
        entry.asset = asset;
        if (!asset)
            entry.error = firstError != problems.end() ? firstError->ToString() : "cannot load " + file;
        for (const Problem& p : problems) Resources::Report(p);
        if (!asset) error = entry.error;
        s.cache.emplace(rel, std::move(entry));
        s.resolved.insert_or_assign(std::string(path), rel);
        if (!asset) return nullptr;
    }
    // The type is checked after caching, so a request for the wrong type fails by itself and
    // leaves the asset in place for a later request with the right one. An asset without type
    // information fails any typed request.
    if (expected && !(asset->GetTypeInfo() && asset->GetTypeInfo()->IsA(*expected))) {
        error = "'" + rel + "' holds a " + TypeName(asset->GetTypeInfo()) + ", not a " + expected->name;
        return nullptr;
    }
    return asset;
}

}  // namespace

std::string CheckAssetPath(std::string_view path) {
    if (path.empty()) return "empty asset path";
    if (path.front() == '/')
        return "asset path '" + std::string(path) + "' must be relative to the content folder";
    if (path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos) {
        return "asset path '" + std::string(path) + "' may not contain '\\' or ':'";
    }
    size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: "Levels/" has size 7, the second
    // round starts at 7 and finds an empty part. For "Levels", of size 6, the next start is also
    // 7, which is past the end, and the loop stops.
    while (start <= path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") {
            return "asset path '" + std::string(path) + "' may not have empty, '.' or '..' parts";
        }
        start = slash + 1;
    }
    return {};
}

// Cache keys are relative to the root, so the old entries would stand for the wrong files under a
// new one. Loaders and the problem sink are kept.
void Resources::SetRoot(fs::path root) {
    Clear();
    S().root = root.empty() ? fs::path(".") : std::move(root);
    S().realRoot.clear();
}

const fs::path& Resources::Root() { return S().root; }

std::shared_ptr<const Asset> Resources::LoadAsset(std::string_view path, const TypeInfo* expected,
                                                  std::string* error) {
    std::string why, file;
    std::shared_ptr<Asset> asset = Acquire(path, expected, why, file);
    if (asset) return asset;
    // Problems inside the file went to the sink already; a request problem is said here.
    const bool alreadySaid = why.starts_with(file + ":");
    const std::string line = alreadySaid ? why : Problem{ProblemLevel::Error, file, "", why}.ToString();
    if (!alreadySaid) Log::Error(line);
    if (error) *error = line;
    return nullptr;
}

int Resources::UnloadUnusedAssets() {
    int dropped = 0;
    for (bool again = true; again;) {
        again = false;
        for (auto it = S().cache.begin(); it != S().cache.end();) {
            // A use count of 1 means only the cache holds the asset. If a template is the last
            // holder of a clip that sorts before it, the first pass keeps the clip and drops the
            // template, and the second drops the clip, giving 2. Failed entries are removed too
            // but not counted, which allows those files to be tried again.
            if (it->second.asset == nullptr || it->second.asset.use_count() == 1) {
                if (it->second.asset) ++dropped;
                it = S().cache.erase(it);
                again = true;
            } else {
                ++it;
            }
        }
    }
    return dropped;
}

void Resources::Clear() {
    S().cache.clear();
    S().resolved.clear();
}

// Counts loaded assets only; entries that remember a failure are left out.
size_t Resources::CachedCount() {
    size_t n = 0;
    for (const auto& [k, e] : S().cache) n += e.asset ? 1 : 0;
    return n;
}

// Resolves the path against the disk without loading anything. A path that does not resolve gives
// an empty key, which the cache never holds, and a remembered failure answers false.
bool Resources::IsLoaded(std::string_view path) {
    std::string error;
    const std::string rel = ResolveFile(path, error);
    auto it = S().cache.find(rel);
    return it != S().cache.end() && it->second.asset;
}

// The previous sink is handed back so that a caller can put it back after capturing problems for a
// while.
ProblemSink Resources::SetProblemSink(ProblemSink sink) { return std::exchange(S().sink, std::move(sink)); }

void Resources::Report(const Problem& problem) {
    if (S().sink)
        S().sink(problem);
    else
        LogProblem(problem);
}

namespace detail {

// Makes the file name used in messages: under the root "Game/Content", "Levels/Forest.json"
// becomes "Game/Content/Levels/Forest.json", while under "." it stays as it is. LoadAsset relies
// on this same form to recognise errors that were already reported.
std::string DisplayPath(std::string_view relative) {
    const fs::path& root = S().root;
    if (root.empty() || root == ".") return std::string(relative);
    return (root / std::string(relative)).generic_string();
}

// Unlike LoadAsset, this does not log a request error; the caller gets it in `error` and decides
// how to report it.
std::shared_ptr<const Asset> LoadForFile(std::string_view path, const TypeInfo* expected,
                                         std::string& error) {
    std::string file;
    return Acquire(path, expected, error, file);
}

bool HasAssetLoader(std::string_view ext) {
    for (const Loader& l : S().loaders) {
        if (l.extension == ext) return true;
    }
    return false;
}

void AddAssetLoader(const TypeInfo* type, std::initializer_list<std::string_view> extensions,
                    AssetLoader loader) {
    if (!type || !ContentTypeOf(type)) {
        Log::Error("RegisterAssetLoader: register the asset type with RegisterAsset first");
        return;
    }
    for (std::string_view ext : extensions) {
        // An extension needs its dot and at least one more character. ".json" is refused because
        // LoadFile handles those files itself and would never ask a loader for them.
        if (ext.size() < 2 || ext.front() != '.' || ext == ".json") {
            Log::Error("RegisterAssetLoader: bad extension '" + std::string(ext) + "' for " + type->name);
            continue;
        }
        bool dup = false;
        // Only the same type with the same extension is a duplicate, and the loader registered
        // first stays. Another type may add a loader for the same extension.
        for (const Loader& l : S().loaders) dup |= l.type == type && l.extension == ext;
        if (!dup) S().loaders.push_back({type, std::string(ext), loader});
        S().resolved.clear();  // a new extension may resolve a path differently
    }
}

// A reference that cannot be loaded is noted as a warning at its place in the referring file and
// yields null, so it does not by itself fail that file.
std::shared_ptr<const Asset> LoadReferencedAsset(std::string_view path, const TypeInfo* expected, const char*,
                                                 ReadContext& ctx, const JsonPath& at) {
    std::string error;
    auto asset = LoadForFile(path, expected, error);
    if (!asset) ctx.Warn(at, error);
    return asset;
}

}  // namespace detail

}  // namespace engine
