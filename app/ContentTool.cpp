// quillo-content: checks a content folder and exports the JSON Schema of content files.
//   quillo-content check [DIR]     a line per level (its puzzles, staging kinds and texts missing a
//                                  language), then every problem as "file: /pointer: message";
//                                  exit 0 clean, 1 not
//   quillo-content schema [FILE]   the schema to FILE (default: stdout)
//   quillo-content properties [FILE]  what `inspect` lines read of each component, as Markdown
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "app/Inspector.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Checker.h"
#include "engine/content/ContentType.h"
#include "engine/content/EngineTypes.h"
#include "engine/content/Resources.h"
#include "engine/content/Schema.h"
#include "game/GameTypes.h"
#include "game/actions/ActionListCheck.h"
#include "game/core/LevelReport.h"
#include "game/reactions/ReactionChecks.h"

namespace {

int Usage() {
    std::fputs(
        "usage: quillo-content check [DIR]\n"
        "       quillo-content schema [FILE]\n"
        "       quillo-content properties [FILE]\n",
        stderr);
    return 2;
}

// Every property an `inspect` line can name: the engine's state, then each component's fields.
std::string PropertiesPage() {
    std::string out =
        "# What `inspect` reads\n\n"
        "Made by `build/app/quillo-content properties docs/inspect.md`; see \"Inspections\" in the "
        "README.\n\n"
        "## The engine's state\n\n| COMPONENT | properties |\n|---|---|\n";
    auto join = [](const std::vector<std::string>& names) {
        std::string s;
        for (const std::string& n : names) s += (s.empty() ? "`" : ", `") + n + "`";
        return s;
    };
    for (const auto& [kind, names] : quillo::Inspector::PropertyNames())
        out += "| `" + kind + "` | " + join(names) + " |\n";
    out += "\n## Registered fields, by component\n\n| COMPONENT | fields |\n|---|---|\n";
    std::vector<std::pair<std::string, std::vector<std::string>>> components;
    for (const engine::TypeInfo* t : engine::TypeRegistry::All()) {
        const engine::ContentType* ct = engine::ContentTypeOf(t);
        if (ct && ct->kind == engine::ContentKind::Component)
            components.emplace_back(t->name, ct->fieldNames);
    }
    std::sort(components.begin(), components.end());
    for (const auto& [name, fields] : components)
        out += "| `" + name + "` | " + (fields.empty() ? std::string("none") : join(fields)) + " |\n";
    return out;
}

// Writes `text` to `file`, or to stdout without one.
int Emit(const std::string& text, const char* file) {
    if (!file) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
        std::fprintf(stderr, "quillo-content: cannot write %s\n", file);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) return Usage();
    const std::string_view command = argv[1];
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    if (command == "check") {
        const std::string dir = argc == 3 ? argv[2] : "content";
        engine::AudioClip::SetDecodeOnLoad(true);  // damage anywhere in a sound is a problem
        auto problems = engine::CheckContent(dir);
        for (engine::Problem& p : CheckActionLists(engine::Resources::Root()))
            problems.push_back(std::move(p));
        // The reactions of each level, against the level's stages and state machines.
        for (engine::Problem& p : CheckLevelReactions()) problems.push_back(std::move(p));
        // What each level holds, for its designer; a text missing a language is a problem too.
        for (const LevelSummary& level : SummarizeLevels(problems))
            std::printf("%s\n", FormatLevelSummary(level).c_str());
        for (const engine::Problem& p : problems) std::printf("%s\n", p.ToString().c_str());
        std::fprintf(stderr, "quillo-content: %s: %zu problem%s\n", dir.c_str(), problems.size(),
                     problems.size() == 1 ? "" : "s");
        return problems.empty() ? 0 : 1;
    }
    if (command == "properties") return Emit(PropertiesPage(), argc == 3 ? argv[2] : nullptr);
    if (command == "schema") {
        const std::string text = engine::ExportSchema().dump(2) + "\n";
        if (argc == 2) {
            std::fputs(text.c_str(), stdout);
            return 0;
        }
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "quillo-content: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    return Usage();
}
