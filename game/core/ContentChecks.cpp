#include "game/core/ContentChecks.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/Checker.h"
#include "engine/content/ContentFiles.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Project.h"
#include "engine/content/Resources.h"
#include "game/core/KorvoSingleton.h"
#include "game/core/LevelAux.h"

namespace {

namespace fs = std::filesystem;
using engine::Problem;
using engine::ProblemLevel;

// As many levels as the SDK stand-in can name.
constexpr int kMaxLevelCount = 10000;

// Name of the object a prototype component sits on.
std::string OwnerName(const engine::ObjectTree& tree, size_t component) {
    for (const engine::ProtoObject& o : tree.objects()) {
        for (uint32_t c : o.components)
            if (c == component) return o.name;
    }
    return "?";
}

// The file of a level template, when there is one ("Levels/Meadow" or "Levels/Meadow.json").
bool TemplateFileExists(const std::string& path) {
    std::error_code ec;
    const fs::path root = engine::Resources::Root();
    return fs::is_regular_file(root / (path + ".json"), ec) || fs::is_regular_file(root / path, ec);
}

// The loader's scene switch anywhere but the loader scene reloads the gameplay scene for ever.
void CheckNoSceneSwitch(const engine::ObjectTree& tree, const std::string& file, const char* where,
                        std::vector<Problem>& problems) {
    for (size_t i = 0; i < tree.components().size(); ++i) {
        if (!dynamic_cast<const LoadGameplayOnKorvoLoad*>(tree.components()[i].prototype.get())) continue;
        problems.push_back({ProblemLevel::Error, file, "",
                            "LoadGameplayOnKorvoLoad on '" + OwnerName(tree, i) + "' " + where +
                                ": it belongs in the loader scene only, elsewhere it loads the gameplay "
                                "scene again and again"});
    }
}

void CheckLevels(const engine::Project& project, std::vector<Problem>& problems) {
    const std::string projectFile = (project.folder() / engine::Project::kFileName).generic_string();
    int levelCount = 0;
    std::string error;
    if (!project.SettingInt("levelCount", 0, kMaxLevelCount, 0, &levelCount, &error)) {
        // SettingInt's line starts with the file and pointer; the problem carries them apart.
        const std::string prefix = projectFile + ": /settings/levelCount: ";
        problems.push_back({ProblemLevel::Error, projectFile, "/settings/levelCount",
                            error.starts_with(prefix) ? error.substr(prefix.size()) : error});
    }

    std::vector<std::string> checkedTemplates;
    for (size_t index = 0; index < project.scenes().size(); ++index) {
        const engine::SceneEntry& entry = project.scenes()[index];
        // A scene that did not load was reported already; loading it again would repeat that.
        if (!engine::Resources::IsLoaded(entry.path)) continue;
        auto scene = engine::Resources::Load<engine::SceneAsset>(entry.path);
        if (!scene) continue;
        const engine::ObjectTree& tree = scene->tree();
        const std::string sceneFile = engine::detail::DisplayPath(scene.path());
        if (index != 0) CheckNoSceneSwitch(tree, sceneFile, "in a scene other than the loader", problems);

        for (const engine::ProtoComponent& pc : tree.components()) {
            const auto* aux = dynamic_cast<const LevelNameAndTuningAux*>(pc.prototype.get());
            if (!aux) continue;
            if (levelCount > aux->GetAllLevels()) {
                problems.push_back({ProblemLevel::Error, projectFile, "/settings/levelCount",
                                    "levelCount " + std::to_string(levelCount) + " is more than the " +
                                        std::to_string(aux->GetAllLevels()) +
                                        " levels LevelNameAndTuningAux lists in " + sceneFile});
            }
            for (size_t i = 0; i < aux->m_Levels.size(); ++i) {
                const auto& tuning = aux->m_Levels[i];
                if (!tuning) continue;  // an empty or broken reference is reported where it is
                const std::string tuningFile = engine::detail::DisplayPath(tuning.path());
                const std::string path = std::string("Levels/") + tuning->GetName();
                if (tuning->GetName().empty() || !TemplateFileExists(path)) {
                    problems.push_back(
                        {ProblemLevel::Error, tuningFile, "/m_LevelNameToLoad",
                         "no level template '" + path + "' for level " + std::to_string(i + 1)});
                    continue;
                }
                if (std::find(checkedTemplates.begin(), checkedTemplates.end(), path) !=
                    checkedTemplates.end())
                    continue;
                checkedTemplates.push_back(path);
                if (!engine::Resources::IsLoaded(path)) continue;  // broken: reported with its file
                if (auto level = engine::Resources::Load<engine::ObjectTemplate>(path))
                    CheckNoSceneSwitch(level->tree(), engine::detail::DisplayPath(level.path()),
                                       "inside a level", problems);
            }
        }
    }
}

}  // namespace

void RegisterGameContentChecks() { engine::RegisterContentCheck("levels", &CheckLevels); }
