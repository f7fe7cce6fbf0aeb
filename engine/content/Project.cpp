/*
 * Reads a project file into a Project and connects that project to a world. Load walks the members
 * of the file, collects problems as it goes and answers null if one of them is fatal. Install then
 * defines the layers, sets the content root and hands the world two callbacks that look scenes up
 * by their position in the scene list. The build callback ends in BuildScene, which loads the
 * scene asset and builds its tree, leaving the reason in m_SceneError when the index or the load
 * fails.
 */
#include "engine/content/Project.h"

#include <cmath>

#include "engine/content/ContentFiles.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

namespace fs = std::filesystem;

// An unreadable file, bad JSON or a wrong type ends the load at once. After that, errors only set
// `fatal` and the walk goes on, so one run reports the problems of all members. Warnings drop the
// bad value, so `problems` may hold entries even when a project is returned.
std::unique_ptr<Project> Project::Load(const fs::path& folder, std::vector<Problem>& problems) {
    const std::string file = (folder / kFileName).generic_string();
    auto report = [&](ProblemLevel level, const JsonPath& at, std::string msg) {
        problems.push_back({level, file, at.ToPointer(), std::move(msg)});
    };
    JsonPath top;
    std::string text, error, pointer;
    Json root;
    if (!detail::ReadFileText(folder / kFileName, text, error)) {
        report(ProblemLevel::Error, top, error);
        return nullptr;
    }
    if (!detail::ParseJsonText(text, root, pointer, error)) {
        // The parser supplies its own pointer text, so this entry bypasses `report`, which takes a
        // JsonPath.
        problems.push_back({ProblemLevel::Error, file, pointer, error});
        return nullptr;
    }
    // The object test must come first, as value() throws on other kinds of JSON. A missing "type"
    // yields null, which differs from "Project" and is refused too.
    if (!root.is_object() || root.value("type", Json()) != "Project") {
        report(ProblemLevel::Error, top.Key("type"),
               "a project file is an object with \"type\": \"Project\"");
        return nullptr;
    }
    auto project = std::make_unique<Project>();
    project->m_Folder = folder;
    project->m_ContentRoot = folder;
    bool fatal = false;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& k = it.key();
        // `at` keeps a view of the key and a pointer to `top`, so both must outlive it; a key
        // copied into a temporary would leave the view dangling.
        const JsonPath at = top.Key(k);
        const Json& v = *it;
        if (k == "type" || k == "$schema" || k == "$comment") continue;
        if (k == "contentRoot") {
            if (!v.is_string()) {
                report(ProblemLevel::Error, at, "expected a folder path, got " + detail::Describe(v));
                // "." needs no path check or join: the content root already starts out as the
                // project folder.
                fatal = true;
            } else if (v != ".") {
                const std::string bad = CheckAssetPath(v.get_ref<const std::string&>());
                if (!bad.empty()) {
                    report(ProblemLevel::Error, at, bad);
                    fatal = true;
                } else {
                    project->m_ContentRoot = folder / v.get_ref<const std::string&>();
                }
            }
        } else if (k == "scenes") {
            if (!v.is_array()) {
                report(ProblemLevel::Error, at, "expected a list of scenes, got " + detail::Describe(v));
                fatal = true;
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                const Json& s = v[i];
                const JsonPath sat = at.Index(i);
                // The contains() tests guard the lookups after them, since indexing a const object
                // with a missing key is undefined. The size test refuses extra members: name, path
                // and a third one make 3.
                if (!s.is_object() || !s.contains("name") || !s.contains("path") || !s["name"].is_string() ||
                    !s["path"].is_string() || s.size() != 2) {
                    report(ProblemLevel::Error, sat, "expected {\"name\": ..., \"path\": ...}");
                    fatal = true;
                    continue;
                }
                const std::string bad = CheckAssetPath(s["path"].get_ref<const std::string&>());
                if (!bad.empty()) {
                    report(ProblemLevel::Error, sat.Key("path"), bad);
                    fatal = true;
                    continue;
                }
                // The position in this list is the build index. A skipped entry would shift the
                // later ones down, but skipping also sets `fatal`, so such a list is never
                // returned.
                project->m_Scenes.push_back({s["name"].get<std::string>(), s["path"].get<std::string>()});
            }
        } else if (k == "layers") {
            if (!v.is_array()) {
                report(ProblemLevel::Warning, at,
                       "expected a list of layer names, got " + detail::Describe(v));
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                // A refused name leaves no gap: with a bad second entry, the third becomes the
                // second in m_Layers.
                if (!v[i].is_string() || v[i].get_ref<const std::string&>().empty()) {
                    report(ProblemLevel::Warning, at.Index(i),
                           "expected a layer name, got " + detail::Describe(v[i]));
                } else {
                    project->m_Layers.push_back(v[i].get<std::string>());
                }
            }
        } else if (k == "links") {
            if (!v.is_object()) {
                report(ProblemLevel::Warning, at,
                       "expected an object of named links, got " + detail::Describe(v));
                continue;
            }
            for (auto l = v.begin(); l != v.end(); ++l) {
                if (!l->is_string() || !l->get_ref<const std::string&>().starts_with("https://")) {
                    report(ProblemLevel::Warning, at.Key(l.key()),
                           "links are https addresses, got " + detail::Describe(*l));
                } else {
                    project->m_Links.emplace(l.key(), l->get<std::string>());
                }
            }
        } else if (k == "adConfig") {
            const std::string bad = v.is_string() ? CheckAssetPath(v.get_ref<const std::string&>())
                                                  : "expected a file path, got " + detail::Describe(v);
            if (!bad.empty())
                report(ProblemLevel::Warning, at, bad);
            else
                project->m_AdConfig = v.get<std::string>();
        } else if (k == "settings") {
            if (!v.is_object())
                report(ProblemLevel::Warning, at, "expected an object, got " + detail::Describe(v));
            else
                project->m_Settings = v;
        } else {
            report(ProblemLevel::Warning, at, "unknown member '" + k + "' of the project file");
        }
    }
    // With `fatal` already set the list may be empty because its entries were refused, and this
    // message would only blur the real cause.
    if (project->m_Scenes.empty() && !fatal) {
        report(ProblemLevel::Error, top.Key("scenes"), "a project needs at least one scene");
        fatal = true;
    }
    if (fatal) return nullptr;
    return project;
}

// A missing setting is no failure: it gives the fallback and true. A value of the wrong kind or
// outside lo..hi gives the fallback, false and, if `error` is not null, a message. `out` must not
// be null.
bool Project::SettingInt(std::string_view name, int lo, int hi, int fallback, int* out,
                         std::string* error) const {
    *out = fallback;
    const auto it = m_Settings.find(name);
    if (it == m_Settings.end()) return true;
    const Json& v = *it;
    bool ok = false;
    // Unsigned values go first because is_number_integer() is true for them too, and reading
    // 18446744073709551615 as int64_t would give -1, which a range of -5 to 10 would accept. The
    // test of hi >= 0 keeps a negative limit from turning into a huge unsigned one, and comparing
    // with hi before lo means the cast to int64_t cannot overflow.
    if (v.is_number_unsigned()) {
        ok = hi >= 0 && v.get<uint64_t>() <= static_cast<uint64_t>(hi) &&
             static_cast<int64_t>(v.get<uint64_t>()) >= lo;
        if (ok) *out = static_cast<int>(v.get<uint64_t>());
    } else if (v.is_number_integer()) {
        // Negative integers arrive here: -3 passes for -5 to 10, -7 does not. The test is made in
        // 64 bits, before narrowing to int.
        ok = v.get<int64_t>() >= lo && v.get<int64_t>() <= hi;
        if (ok) *out = static_cast<int>(v.get<int64_t>());
    }
    if (ok) return true;
    *out = fallback;
    if (error != nullptr) {
        // For a range of 0 to 10, 50 reads "out of range from 0 to 10", while 2.5 or a string
        // reads "expected a whole number from 0 to 10".
        const std::string what = v.is_number() && (v.is_number_integer() || std::isfinite(v.get<double>()))
                                     ? v.is_number_float() && v.get<double>() != std::floor(v.get<double>())
                                           ? "expected a whole number"
                                           : "out of range"
                                     : "expected a whole number";
        *error = (m_Folder / kFileName).generic_string() + ": /settings/" +
                 EscapePointerToken(std::string(name)) + ": " + what + " from " + std::to_string(lo) +
                 " to " + std::to_string(hi) + ", got " + detail::Describe(v);
    }
    return false;
}

// Load accepts repeated scene names; the first match wins here, and later ones can be reached only
// by index. Answers -1 for an unknown name.
int Project::SceneIndex(std::string_view name) const {
    for (size_t i = 0; i < m_Scenes.size(); ++i) {
        if (m_Scenes[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// The view points into m_Links, so it must not be used after the project is gone. An unknown name
// gives an empty view.
std::string_view Project::Link(std::string_view name) const {
    auto it = m_Links.find(name);
    return it == m_Links.end() ? std::string_view{} : std::string_view(it->second);
}

// Empty when no usable path was given. Whether the file exists is not checked here or in Load.
fs::path Project::adConfigFile() const {
    return m_AdConfig.empty() ? fs::path() : m_ContentRoot / m_AdConfig;
}

// Both callbacks capture `this`, so the project must stay at its address for as long as the world
// may call them. Moving the unique_ptr from Load is fine, as the object itself does not move.
void Project::Install(World& world) {
    for (const std::string& layer : m_Layers) Layers::Define(layer);
    Resources::SetRoot(m_ContentRoot);
    World::SceneLoader loader;
    loader.name = [this](int index) -> std::optional<std::string> {
        if (index < 0 || static_cast<size_t>(index) >= m_Scenes.size()) return std::nullopt;
        return m_Scenes[static_cast<size_t>(index)].name;
    };
    // The Scene argument goes unused: the roots are built without a parent and land in the active
    // scene, so the scene being loaded must be the active one by then.
    loader.build = [this](int index, Scene&) { return BuildScene(index); };
    world.SetSceneLoader(std::move(loader));
}

bool Project::BuildScene(int buildIndex) {
    // Cleared first, so the text never carries over from an earlier call.
    m_SceneError.clear();
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= m_Scenes.size()) {
        m_SceneError = (m_Folder / kFileName).generic_string() + ": /scenes: no scene with build index " +
                       std::to_string(buildIndex);
        return false;
    }
    auto asset = Resources::LoadAsset(m_Scenes[static_cast<size_t>(buildIndex)].path,
                                      TypeRegistry::Find(typeid(SceneAsset)), &m_SceneError);
    if (!asset) return false;
    // The cast is unchecked and relies on the SceneAsset type requested from LoadAsset above;
    // change the two together.
    static_cast<const SceneAsset&>(*asset).tree().Build(nullptr);
    return true;
}

}  // namespace engine
