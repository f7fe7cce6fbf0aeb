/*
 * Finds content that loads without complaint yet would leave the game stuck or unplayable, and
 * adds what it finds to a shared list of problems. Two checks are handed to the engine at the end.
 * One goes from the project's settings to its scenes, from there to the level tunings they list
 * and on to the level templates those name; the other reads the ad configuration through the
 * game's own loader. Most tests read the prototypes of an object tree, and only the pivot test
 * builds a live copy. IsLoaded is asked before Load throughout, so that an asset already reported
 * as broken is not reported twice.
 */
#include "game/core/ContentChecks.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/Checker.h"
#include "engine/content/ContentFiles.h"
#include "engine/content/Instantiate.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Project.h"
#include "engine/content/Resources.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/core/KorvoServicesWrapper.h"
#include "game/core/KorvoSingleton.h"
#include "game/core/LevelAux.h"
#include "game/core/LevelData.h"

namespace {

namespace fs = std::filesystem;
using engine::Problem;
using engine::ProblemLevel;

// As many levels as the SDK stand-in can name.
constexpr int kMaxLevelCount = 10000;

// Name of the object a prototype component sits on.
std::string OwnerName(const engine::ObjectTree& tree, size_t component) {
    // Objects hold indices into the tree's component list, so the owner is the object whose list
    // contains `component`. A component that no object lists gets "?" and the message can still be
    // built.
    for (const engine::ProtoObject& o : tree.objects()) {
        for (uint32_t c : o.components)
            if (c == component) return o.name;
    }
    return "?";
}

// The file of a level template, when there is one ("Levels/Meadow" or "Levels/Meadow.json").
bool TemplateFileExists(const std::string& path) {
    // The overloads taking an error_code return false for a missing or unreadable path where the
    // others would throw. "Levels/Meadow" is tried as "Levels/Meadow.json" under the resource root
    // first, then as it stands.
    std::error_code ec;
    const fs::path root = engine::Resources::Root();
    return fs::is_regular_file(root / (path + ".json"), ec) || fs::is_regular_file(root / path, ec);
}

// The loader's scene switch anywhere but the loader scene reloads the gameplay scene for ever.
void CheckNoSceneSwitch(const engine::ObjectTree& tree, const std::string& file, const char* where,
                        std::vector<Problem>& problems) {
    // The loop runs by index because OwnerName needs the component's position to name its object.
    for (size_t i = 0; i < tree.components().size(); ++i) {
        if (!dynamic_cast<const LoadGameplayOnKorvoLoad*>(tree.components()[i].prototype.get())) continue;
        problems.push_back({ProblemLevel::Error, file, "",
                            "LoadGameplayOnKorvoLoad on '" + OwnerName(tree, i) + "' " + where +
                                ": it belongs in the loader scene only, elsewhere it loads the gameplay "
                                "scene again and again"});
    }
}

// A component without a type or type info gives an empty name, which equals none of the names the
// checks compare with.
std::string TypeName(const engine::ProtoComponent& pc) {
    return pc.type && pc.type->info ? pc.type->info->name : "";
}

// True when the prototype's reference field `field` points somewhere (same-file references
// are kept as fixups, not in the prototype).
bool HasReference(const engine::ProtoComponent& pc, std::string_view field) {
    // A fixup knows its field only by position in fieldNames, so the name is turned into that
    // position first: a field listed third has index 2, and one fixup with field 2 is enough. A
    // field name the type does not list counts as no reference.
    if (!pc.type) return false;
    const auto& names = pc.type->fieldNames;
    const auto at = std::find(names.begin(), names.end(), field);
    if (at == names.end()) return false;
    const auto index = static_cast<uint32_t>(at - names.begin());
    return std::any_of(pc.fixups.begin(), pc.fixups.end(),
                       [&](const engine::RefFixup& f) { return f.field == index; });
}

// What each scene of the game needs to run, by build index.
const std::vector<std::vector<const char*>> kSceneNeeds = {
    {"KorvoSingleton", "LoadGameplayOnKorvoLoad", "LevelNameAndTuningAux"},
    {"EventSubscriptionManager", "GameplayConductor", "LevelManager", "PuzzleButtonsManager",
     "UIScreensManager", "UIContinueManager", "EconomyManager"},
};
// The screens the flow switches between; without one the game waits for ever.
const char* const kScreens[] = {"m_GameplayGroup", "m_ContinueGroup", "m_FinishGroup", "m_MainMenu",
                                "m_LevelSelect"};
// Components that press their object's Button themselves.
const char* const kClickHandlers[] = {"UIButtonMultiplyCurrency", "UIButtonTurnOffAds", "ButtonLevelLoad",
                                      "ButtonSubtractCurrency", "RateUsButton"};

// The buttons the autoplay bot and input scripts play the game through, by path.
const char* const kPlayedThrough[] = {
    "UI/MainMenu/Play",           "UI/MainMenu/LevelSelectButton",
    "UI/MainMenu/SettingsButton", "UI/Settings/Panel/Close",
    "UI/Gameplay/Choice/OptionA", "UI/Gameplay/Choice/OptionB",
    "UI/Gameplay/Choice/Premium", "UI/Continue/ContinueVideo",
    "UI/Continue/ContinuePaid",   "UI/EndOfLevel/Claim/Multiply",
    "UI/EndOfLevel/Next",         "UI/EndOfLevel/Menu",
};

// Where the level grid's buttons are made, pressed by path as "LevelButton<n>" under it.
constexpr const char* kLevelGridContent = "UI/LevelSelect/Scroll/Content";

// Climbs the parent links and puts each name in front, until a negative parent marks the root:
// "Close", then "Panel/Close", then "Settings/Panel/Close", then "UI/Settings/Panel/Close". A
// negative `object` gives an empty path.
std::string PathOf(const engine::ObjectTree& tree, int32_t object) {
    std::string path;
    for (int32_t at = object; at >= 0; at = tree.objects()[static_cast<size_t>(at)].parent)
        path = tree.objects()[static_cast<size_t>(at)].name + (path.empty() ? "" : "/" + path);
    return path;
}

// Compares the exact type name, so a derived component does not count as its base, unlike the
// tests here that use dynamic_cast.
bool HasComponent(const engine::ObjectTree& tree, const engine::ProtoObject& o, std::string_view type) {
    return std::any_of(o.components.begin(), o.components.end(),
                       [&](uint32_t c) { return TypeName(tree.components()[c]) == type; });
}

// The level grid's button template: without a Button on its root no level can be picked.
void CheckLevelButton(const engine::ProtoComponent& pc, const std::string& owner, const std::string& file,
                      std::vector<Problem>& problems) {
    // The grid's parent is looked for among the fixups, while the button template below is read as
    // a value, because it is an asset with a path of its own.
    if (!HasReference(pc, "m_ContentCanvas"))
        problems.push_back(
            {ProblemLevel::Error, file, "",
             "UILevelSelectPopulator on '" + owner + "' has no m_ContentCanvas for the level grid"});
    // Reads the field out of the prototype as JSON. `pc.type` may be used without a test because
    // the caller matched the component by its type name, which is empty when there is no type. If
    // the field cannot be written out, the rest of the test is given up without a report.
    engine::Json value;
    if (!pc.type->writeField ||
        !pc.type->writeField(pc.type->selfOfComponent(pc.prototype.get()), "m_Button", value))
        return;
    // A template that is set comes out as its path in a string; any other JSON value is taken as
    // no template.
    if (!value.is_string()) {
        problems.push_back(
            {ProblemLevel::Error, file, "",
             "UILevelSelectPopulator on '" + owner + "' has no m_Button template for the level grid"});
        return;
    }
    const std::string path = value.get<std::string>();
    if (!engine::Resources::IsLoaded(path)) return;  // missing or broken: reported where it is named
    auto button = engine::Resources::Load<engine::ObjectTemplate>(path);
    if (!button) return;
    const engine::ObjectTree& tree = button->tree();
    // The empty test must come first, since front() of an empty list is undefined. Only the first
    // root is looked at.
    if (tree.roots().empty() || !HasComponent(tree, tree.objects()[tree.roots().front()], "Button"))
        problems.push_back({ProblemLevel::Error, engine::detail::DisplayPath(button.path()), "/root",
                            "the level grid's button template needs a Button on its root"});
}

// `index` is the build index: 0 is the loader and 1 the gameplay scene. A scene past the end of
// kSceneNeeds has no required components, but its screens, level grid and buttons are still
// checked.
void CheckScene(const engine::ObjectTree& tree, size_t index, const std::string& file,
                std::vector<Problem>& problems) {
    // Type names are gathered once for the lookups below. Only presence matters, so a component
    // that occurs twice passes.
    std::vector<std::string> present;
    for (const engine::ProtoComponent& pc : tree.components()) present.push_back(TypeName(pc));
    if (index < kSceneNeeds.size()) {
        for (const char* need : kSceneNeeds[index]) {
            if (std::find(present.begin(), present.end(), need) == present.end())
                problems.push_back({ProblemLevel::Error, file, "",
                                    std::string("no ") + need +
                                        ": the game needs one in the scene with build index " +
                                        std::to_string(index)});
        }
    }
    // The tag must be exactly "Player", on an object anywhere in the tree.
    if (index == 1 && std::none_of(tree.objects().begin(), tree.objects().end(),
                                   [](const engine::ProtoObject& o) { return o.tag == "Player"; }))
        problems.push_back(
            {ProblemLevel::Error, file, "",
             "no object tagged \"Player\": the levels' stage clips and walks need the character"});
    if (index == 1) {
        for (const char* path : kPlayedThrough) {
            // Path and Button must belong to the same object. The search goes on past an object
            // with the right path but no Button, as siblings may share a name. Testing for the
            // Button first spares building a path for objects without one.
            bool found = false;
            for (size_t o = 0; o < tree.objects().size() && !found; ++o)
                found = HasComponent(tree, tree.objects()[o], "Button") &&
                        PathOf(tree, static_cast<int32_t>(o)) == path;
            if (!found)
                problems.push_back({ProblemLevel::Error, file, "",
                                    std::string("no Button at '") + path +
                                        "': the autoplay bot and input scripts play the game through it"});
        }
        // Here the object only has to exist; no component is asked of it.
        bool grid = false;
        for (size_t o = 0; o < tree.objects().size() && !grid; ++o)
            grid = PathOf(tree, static_cast<int32_t>(o)) == kLevelGridContent;
        if (!grid)
            problems.push_back({ProblemLevel::Error, file, "",
                                std::string("no object at '") + kLevelGridContent +
                                    "': the level grid's buttons are pressed by their path under it"});
    }
    for (size_t i = 0; i < tree.components().size(); ++i) {
        const engine::ProtoComponent& pc = tree.components()[i];
        const std::string type = TypeName(pc);
        if (type == "UILevelSelectPopulator") CheckLevelButton(pc, OwnerName(tree, i), file, problems);
        if (type == "UIScreensManager") {
            // Each missing screen is a problem of its own, so one run shows them all. HasReference
            // sees same-file references, so the screens have to be objects of this scene.
            for (const char* field : kScreens) {
                if (!HasReference(pc, field))
                    problems.push_back({ProblemLevel::Error, file, "",
                                        "UIScreensManager on '" + OwnerName(tree, i) + "' has no " + field +
                                            ": the flow would wait for that screen for ever"});
            }
        }
        if (type == "Button") {
            const auto* button = dynamic_cast<const engine::Button*>(pc.prototype.get());
            // A Button with calls bound in the content needs no further look. This `continue`
            // leaves the whole loop step, so a test added below the Button block would not run for
            // such a component.
            if (!button || !button->boundCalls().empty()) continue;
            bool handled = false;
            // Finds the object that lists component i and looks at its other components. With a
            // Button as component 4 and a RateUsButton as component 5 on one object, i = 4 finds
            // the object and c = 5 sets `handled`.
            for (const engine::ProtoObject& o : tree.objects()) {
                if (std::find(o.components.begin(), o.components.end(), i) == o.components.end()) continue;
                for (uint32_t c : o.components) {
                    const std::string other = TypeName(tree.components()[c]);
                    // The |= keeps an earlier hit when a later component of the object is no click
                    // handler.
                    handled |= std::find(std::begin(kClickHandlers), std::end(kClickHandlers), other) !=
                               std::end(kClickHandlers);
                }
            }
            if (!handled)
                problems.push_back({ProblemLevel::Error, file, "",
                                    "the Button on '" + OwnerName(tree, i) +
                                        "' has nothing bound to m_OnClick and nothing else presses it"});
        }
    }
}

// A level that loads but cannot be played through: no stages, a choice without data or without
// a right answer, pivots missing.
void CheckLevelTemplate(const engine::AssetRef<engine::ObjectTemplate>& level,
                        std::vector<Problem>& problems) {
    // Problems are filed under the file that has to be edited: the template, its puzzle data or a
    // puzzle's button data.
    const std::string file = engine::detail::DisplayPath(level.path());
    const engine::ObjectTree& tree = level->tree();
    const CompleteLevelData* data = nullptr;
    if (!tree.roots().empty()) {
        // Only the first root is searched, and the first CompleteLevelData on it is taken.
        for (uint32_t c : tree.objects()[tree.roots().front()].components)
            if (!data) data = dynamic_cast<const CompleteLevelData*>(tree.components()[c].prototype.get());
    }
    if (!data) {
        problems.push_back(
            {ProblemLevel::Error, file, "/root", "a level template needs CompleteLevelData on its root"});
        return;
    }
    // Without stages there is nothing to compare the choices or pivots with, so the check ends
    // here.
    if (!data->m_LevelPuzzleData) {
        problems.push_back({ProblemLevel::Error, file, "/root",
                            "CompleteLevelData has no m_LevelPuzzleData: the level has no stages"});
        return;
    }
    const std::string puzzlesFile = engine::detail::DisplayPath(data->m_LevelPuzzleData.path());
    const auto& stages = data->m_LevelPuzzleData->Data();
    // This does not return: with no stage or one, the puzzle loop below has nothing to visit, and
    // the pivots are still checked.
    if (stages.size() < 2)
        problems.push_back({ProblemLevel::Error, puzzlesFile, "/m_PuzzleData",
                            "a level needs its opening walk and at least one puzzle"});
    // Stage 0 is the opening walk, so puzzle numbers equal stage indices: three stages hold
    // puzzles 1 and 2. The index also goes into the pointer, as in
    // "/m_PuzzleData/2/m_PuzzleButtonData".
    for (size_t i = 1; i < stages.size(); ++i) {
        const std::string at = "/m_PuzzleData/" + std::to_string(i);
        const PuzzleButtonsData* buttons = stages[i].m_PuzzleButtonData.Get();
        if (!buttons) {
            problems.push_back(
                {ProblemLevel::Error, puzzlesFile, at + "/m_PuzzleButtonData",
                 "puzzle " + std::to_string(i) + " has no m_PuzzleButtonData: no choice is offered"});
        } else if (!buttons->CorrectOptionA() && !buttons->CorrectOptionB()) {
            // The problem sits in the button data's own file, which does not say who uses it, so
            // the message names the puzzle and the level.
            problems.push_back({ProblemLevel::Error,
                                engine::detail::DisplayPath(stages[i].m_PuzzleButtonData.path()), "",
                                "neither option A nor option B is right: puzzle " + std::to_string(i) +
                                    " of " + level.path() + " cannot be solved"});
        }
    }
    // Pivots are same-file references: build a copy to see where they point.
    engine::LogCapture quiet;
    // The world has to exist before Instantiate, which is not told where to put the copy.
    engine::World scratch;
    engine::GameObject* copy = engine::Instantiate(level);
    // Null is passed on from step to step, so a copy that could not be made, one without
    // CompleteLevelData and one without pivots all end in the same report.
    const auto* built = copy ? copy->GetComponent<CompleteLevelData>() : nullptr;
    const LevelPivotData* pivots = built ? built->m_LevelPivotData.Get() : nullptr;
    if (!pivots) {
        problems.push_back({ProblemLevel::Error, file, "/root", "CompleteLevelData has no m_LevelPivotData"});
    } else if (pivots->PivotCount() < static_cast<int>(stages.size())) {
        problems.push_back({ProblemLevel::Error, file, "",
                            "LevelPivotData has " + std::to_string(pivots->PivotCount()) + " pivots for " +
                                std::to_string(stages.size()) + " stages"});
    } else {
        for (int i = 0; i < pivots->PivotCount(); ++i) {
            // The getter's result is not used; a missing character shows as an error in the
            // captured log. Clearing before each call ties that error to pivot i, otherwise one
            // bad pivot would mark all those after it.
            quiet.Clear();
            (void)pivots->GetStartPivot_Character(i);
            if (quiet.Count(engine::LogLevel::Error) != 0)
                problems.push_back(
                    {ProblemLevel::Error, file, "",
                     "LevelPivotData pivot " + std::to_string(i) + " has no m_PivotCharacter"});
        }
    }
    // The copy is destroyed while `quiet` is still in place, as that was declared before the world
    // and goes after it.
    scratch.DestroyAll();
}

// The level count is read first because the scenes' level lists are compared with it. A bad count
// does not end the check, and the scenes and templates are still gone through.
void CheckLevels(const engine::Project& project, std::vector<Problem>& problems) {
    const std::string projectFile = (project.folder() / engine::Project::kFileName).generic_string();
    // Stays 0 when the setting is missing, so the comparison with the level list adds no second
    // report about it.
    int levelCount = 0;
    std::string error;
    if (!project.settings().contains("levelCount")) {
        problems.push_back({ProblemLevel::Error, projectFile, "/settings",
                            "no \"levelCount\": the game would have no levels to play"});
    } else if (!project.SettingInt("levelCount", 0, kMaxLevelCount, 0, &levelCount, &error)) {
        // SettingInt's line starts with the file and pointer; the problem carries them apart.
        const std::string prefix = projectFile + ": /settings/levelCount: ";
        problems.push_back({ProblemLevel::Error, projectFile, "/settings/levelCount",
                            error.starts_with(prefix) ? error.substr(prefix.size()) : error});
    }

    // Shared by all scenes and tunings: a template that levels 3 and 9 both name is examined once,
    // at level 3.
    std::vector<std::string> checkedTemplates;
    // The position in the scene list is the build index. A scene that is skipped keeps its number,
    // so scene 1 is checked as the gameplay scene even when scene 0 did not load.
    for (size_t index = 0; index < project.scenes().size(); ++index) {
        const engine::SceneEntry& entry = project.scenes()[index];
        // A scene that did not load was reported already; loading it again would repeat that.
        if (!engine::Resources::IsLoaded(entry.path)) continue;
        auto scene = engine::Resources::Load<engine::SceneAsset>(entry.path);
        if (!scene) continue;
        const engine::ObjectTree& tree = scene->tree();
        const std::string sceneFile = engine::detail::DisplayPath(scene.path());
        // Index 0 is the loader, the one scene where the switch belongs.
        if (index != 0) CheckNoSceneSwitch(tree, sceneFile, "in a scene other than the loader", problems);
        CheckScene(tree, index, sceneFile, problems);

        // The level list is looked for in every loaded scene, whatever its index.
        for (const engine::ProtoComponent& pc : tree.components()) {
            const auto* aux = dynamic_cast<const LevelNameAndTuningAux*>(pc.prototype.get());
            if (!aux) continue;
            // Only a count beyond the list is a problem: 12 with 10 levels listed is reported, 8
            // passes. It is filed under the project file, where the count is set.
            if (levelCount > aux->GetAllLevels()) {
                problems.push_back({ProblemLevel::Error, projectFile, "/settings/levelCount",
                                    "levelCount " + std::to_string(levelCount) + " is more than the " +
                                        std::to_string(aux->GetAllLevels()) +
                                        " levels LevelNameAndTuningAux lists in " + sceneFile});
            }
            // Goes through the whole list, including levels beyond levelCount.
            for (size_t i = 0; i < aux->m_Levels.size(); ++i) {
                const auto& tuning = aux->m_Levels[i];
                if (!tuning) continue;  // an empty or broken reference is reported where it is
                const std::string tuningFile = engine::detail::DisplayPath(tuning.path());
                const std::string path = std::string("Levels/") + tuning->GetName();
                // An empty name would leave the bare path "Levels/", so it is tested by itself.
                // The message counts levels from 1: entry 0 is level 1.
                if (tuning->GetName().empty() || !TemplateFileExists(path)) {
                    problems.push_back(
                        {ProblemLevel::Error, tuningFile, "/m_LevelNameToLoad",
                         "no level template '" + path + "' for level " + std::to_string(i + 1)});
                    continue;
                }
                // Comes after the file test on purpose: two tunings that name the same missing
                // template are each reported, while a template that exists is examined once.
                if (std::find(checkedTemplates.begin(), checkedTemplates.end(), path) !=
                    checkedTemplates.end())
                    continue;
                // Noted before the load test, so a broken template is not tried again for the next
                // tuning that names it.
                checkedTemplates.push_back(path);
                if (!engine::Resources::IsLoaded(path)) continue;  // broken: reported with its file
                if (auto level = engine::Resources::Load<engine::ObjectTemplate>(path)) {
                    // A level is put into the gameplay scene, so a scene switch inside it would do
                    // the same harm as one placed there.
                    CheckNoSceneSwitch(level->tree(), engine::detail::DisplayPath(level.path()),
                                       "inside a level", problems);
                    CheckLevelTemplate(level, problems);
                }
            }
        }
    }
}

// The ad configuration is read as the game reads it: a key or id of the wrong form stops the run.
void CheckAdConfig(const engine::Project& project, std::vector<Problem>& problems) {
    // An empty path means that the project names no ad configuration.
    const fs::path file = project.adConfigFile();
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec)) return;  // a missing one is the engine's to report
    // `error` serves the two reading steps first, where its text is dropped, and then
    // AdsConfig::Load, whose text is reported.
    std::string text, error, pointer;
    engine::Json doc;
    // Not JSON at all: the engine's check of the file says so already.
    if (!engine::detail::ReadFileText(file, text, error) || !engine::detail::ParseJsonText(text, doc, pointer, error))
        return;
    // Only success and the error text matter here; the loaded configuration is dropped. One run
    // gives at most one problem.
    if (AdsConfig::Load(file, {}, &error)) return;
    // The loader puts the file's path before its message, and the problem carries the file
    // separately. Text without that prefix is passed on whole.
    const std::string prefix = file.string() + ": ";
    problems.push_back({ProblemLevel::Error, engine::detail::DisplayPath(project.adConfigPath()), "",
                        error.starts_with(prefix) ? error.substr(prefix.size()) : error});
}

}  // namespace

// The check functions are local to this file, so a new one has to be registered here to be run.
void RegisterGameContentChecks() {
    engine::RegisterContentCheck("levels", &CheckLevels);
    engine::RegisterContentCheck("ad configuration", &CheckAdConfig);
}
