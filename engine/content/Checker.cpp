/*
 * Walks a content folder, loads the files in it and gathers what goes wrong into one list without
 * repeats. CheckContent points Resources at the content root and installs a problem sink, then
 * collects and sorts the file names, loads them one by one, and looks at the project's scenes and
 * ad config. The checks kept in the shared map of Checks() run next, while the assets are still
 * cached. Only then are the earlier sink put back and the cache cleared, so that order has to
 * stay.
 */
#include "engine/content/Checker.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/content/ContentFiles.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Project.h"
#include "engine/content/Resources.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Both paths are resolved through their links and then compared part by part, so /a/content2 does
// not count as inside /a/content. A path that cannot be resolved, such as a dangling link, counts
// as outside.
bool Inside(const fs::path& root, const fs::path& file) {
    std::error_code ec;
    const fs::path r = fs::canonical(root, ec);
    if (ec) return false;
    const fs::path f = fs::canonical(file, ec);
    if (ec) return false;
    auto a = r.begin(), b = f.begin();
    for (; a != r.end(); ++a, ++b) {
        if (b == f.end() || *a != *b) return false;
    }
    return true;
}

// The map lives inside a function so that it exists by the first registration, even one made while
// other statics are being built. It is ordered, so checks run by name.
std::map<std::string, ContentCheck>& Checks() {
    static std::map<std::string, ContentCheck> checks;
    return checks;
}

}  // namespace

void RegisterContentCheck(const std::string& name, ContentCheck check) { Checks()[name] = std::move(check); }

std::vector<Problem> CheckContent(const fs::path& folder) {
    std::vector<Problem> problems;
    std::unique_ptr<Project> project = Project::Load(folder, problems);
    const fs::path root = project ? project->contentRoot() : folder;
    Resources::SetRoot(root);
    if (project) {
        for (const std::string& layer : project->layers()) {
            if (Layers::Define(layer) < 0) {
                problems.push_back({ProblemLevel::Error, (folder / Project::kFileName).generic_string(),
                                    "/layers", "no free layer for '" + layer + "'"});
            }
        }
    }
    // The sink refers to the local list, so the previous sink must be back in place before this
    // function returns.
    ProblemSink previous = Resources::SetProblemSink([&](const Problem& p) { problems.push_back(p); });

    std::error_code ec;
    std::vector<std::string> files;
    // A failed step ends the loop and leaves its reason in ec, which is reported after it. Files
    // found before that are still checked.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string name = p.filename().string();
        if (name.starts_with(".")) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        const std::string rel = fs::relative(p, root).generic_string();
        if (it->is_symlink() && !Inside(root, p)) {
            problems.push_back({ProblemLevel::Error, detail::DisplayPath(rel), "",
                                "symbolic link leads out of the content folder"});
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files.push_back(rel);
    }
    if (ec)
        problems.push_back(
            {ProblemLevel::Error, root.generic_string(), "", "cannot list the folder: " + ec.message()});
    // Directory order differs between systems; sorting keeps the order of the report the same.
    std::sort(files.begin(), files.end());

    const fs::path projectFile = fs::weakly_canonical(folder / Project::kFileName);
    for (const std::string& rel : files) {
        const fs::path full = root / rel;
        if (fs::weakly_canonical(full) == projectFile || rel == "schema.json") continue;
        const bool json = full.extension() == ".json";
        if (project && rel == project->adConfigPath()) {
            // Read by the SDK front, not an asset: it only has to be JSON.
            std::string text, error, pointer;
            Json doc;
            if (!detail::ReadFileText(full, text, error)) {
                problems.push_back({ProblemLevel::Error, detail::DisplayPath(rel), "", error});
            } else if (!detail::ParseJsonText(text, doc, pointer, error)) {
                problems.push_back({ProblemLevel::Error, detail::DisplayPath(rel), pointer, error});
            }
            continue;
        }
        if (!json) {
            // Media load through their registered loaders; other files (notes, sources) are left alone.
            if (!detail::HasAssetLoader(full.extension().string())) continue;
        }
        std::string error;
        // An error that begins with this file's own display name and a colon is taken as reported
        // through the sink already. Other errors have no entry yet and are added here.
        if (!detail::LoadForFile(rel, nullptr, error) && !error.empty() &&
            !error.starts_with(detail::DisplayPath(rel) + ":")) {
            problems.push_back({ProblemLevel::Error, detail::DisplayPath(rel), "", error});
        }
    }

    if (project) {
        const std::string pf = (folder / Project::kFileName).generic_string();
        JsonPath top;
        const JsonPath scenes = top.Key("scenes");
        for (size_t i = 0; i < project->scenes().size(); ++i) {
            std::string error;
            const JsonPath item = scenes.Index(i);
            const JsonPath at = item.Key("path");
            if (!detail::LoadForFile(project->scenes()[i].path, TypeRegistry::Find(typeid(SceneAsset)),
                                     error) &&
                error.find(": /") ==
                    std::string::npos) {  // a scene that is there but broken was reported already
                problems.push_back({ProblemLevel::Error, pf, at.ToPointer(), error});
            }
        }
        if (!project->adConfigPath().empty() && !fs::is_regular_file(project->adConfigFile())) {
            problems.push_back(
                {ProblemLevel::Error, pf, "/adConfig", "no file '" + project->adConfigPath() + "'"});
        }
    }
    if (project) {
        for (const auto& [name, check] : Checks()) check(*project, problems);
    }
    Resources::SetProblemSink(std::move(previous));
    Resources::Clear();
    // A file that several others load reports its problem each time: say it once.
    std::vector<Problem> once;
    std::set<std::string> seen;
    for (Problem& p : problems) {
        // The text is built before the problem is moved from, and the first of several equal
        // problems keeps its place in the list.
        if (seen.insert(p.ToString()).second) once.push_back(std::move(p));
    }
    return once;
}

}  // namespace engine
