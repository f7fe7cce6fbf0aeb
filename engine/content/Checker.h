#pragma once
// The content checker: loads every file of a content folder the way the game does and
// reports every problem, so broken content is found before the game meets it.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/Problem.h"

namespace engine {

// Checks the content folder `folder` (with its project.json): every content file loads,
// every reference resolves, every scene of the project exists. Registered types must be
// registered first. Leaves Resources pointed at the folder's content root, cache emptied.
std::vector<Problem> CheckContent(const std::filesystem::path& folder);

class Project;
// A check of what only the game knows (which templates its levels load, which components
// belong in which scene). CheckContent runs every one after the files have loaded, while
// Resources still holds them. Registering a name again replaces its check.
using ContentCheck = std::function<void(const Project& project, std::vector<Problem>& problems)>;
void RegisterContentCheck(const std::string& name, ContentCheck check);

}  // namespace engine
