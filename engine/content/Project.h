#pragma once
// The project file (project.json at the top of a content folder): the scenes by build
// index, the content root, the layers and the settings the game reads.
//   {"type": "Project", "contentRoot": ".",
//    "scenes": [{"name": "Loader", "path": "Scenes/Loader"}, ...],
//    "layers": ["OptionA"], "links": {"storePage": "https://..."}, "adConfig": "Config/Ads.json"}
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/FieldIO.h"
#include "engine/content/Problem.h"

namespace engine {

class World;

struct SceneEntry {
    std::string name;
    std::string path;  // asset path of the scene file
};

class Project {
public:
    static constexpr const char* kFileName = "project.json";

    // Reads `folder`/project.json. Null when it cannot load; every problem found is appended.
    static std::unique_ptr<Project> Load(const std::filesystem::path& folder, std::vector<Problem>& problems);

    // Folder holding the project file.
    const std::filesystem::path& folder() const { return m_Folder; }
    // Folder that asset paths are relative to.
    const std::filesystem::path& contentRoot() const { return m_ContentRoot; }
    // Scenes in build-index order.
    const std::vector<SceneEntry>& scenes() const { return m_Scenes; }
    // Build index of the scene called `name`, or -1.
    int SceneIndex(std::string_view name) const;
    // Layer names defined for this project, in order.
    const std::vector<std::string>& layers() const { return m_Layers; }
    // The link called `name` (https only), or empty.
    std::string_view Link(std::string_view name) const;
    const std::map<std::string, std::string, std::less<>>& links() const { return m_Links; }
    // The ad configuration file (content-relative path and full path); empty when not set.
    const std::string& adConfigPath() const { return m_AdConfig; }
    std::filesystem::path adConfigFile() const;
    // Free-form settings for the game ({} when not set).
    const Json& settings() const { return m_Settings; }
    // The setting `name` as a whole number from `lo` to `hi`: true with `fallback` when it is
    // absent; false with a "project.json: /settings/name: message" line in `error` when it is
    // there but not such a number ("three", 2.5, -5 or 1e12 for a count).
    bool SettingInt(std::string_view name, int lo, int hi, int fallback, int* out, std::string* error) const;

    // Defines the layers, points Resources at the content root and makes `world` load this
    // project's scenes by build index. The project must outlive the world's scene loads.
    void Install(World& world);
    // Builds the scene with this build index into the world's active scene now. False when
    // it cannot load; sceneError() then says why in one line.
    bool BuildScene(int buildIndex);
    // "file: /pointer: message" of the last scene that could not load; empty otherwise.
    const std::string& sceneError() const { return m_SceneError; }

private:
    std::filesystem::path m_Folder;
    std::filesystem::path m_ContentRoot;
    std::vector<SceneEntry> m_Scenes;
    std::vector<std::string> m_Layers;
    std::map<std::string, std::string, std::less<>> m_Links;
    std::string m_AdConfig;
    Json m_Settings = Json::object();
    std::string m_SceneError;
};

}  // namespace engine
