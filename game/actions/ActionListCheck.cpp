/*
 * Reads level templates as raw JSON and warns about subscribers whose lists cannot do their work.
 * CheckActionLists gathers the .json files under Levels, keeps the documents of type Template and
 * runs one LevelCheck on each root object. The stage count comes from StageCount, which loads the
 * puzzle data named in the root's components. LevelCheck then walks down through components and
 * children, extending the JSON path as it goes, and adds its warnings to one vector shared by the
 * whole run.
 */
#include "game/actions/ActionListCheck.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/content/FieldIO.h"
#include "engine/content/Resources.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/LevelData.h"

namespace fs = std::filesystem;
using engine::Json;
using engine::JsonPath;
using engine::Problem;

namespace {

// The event types whose lists a subscriber runs. Reset and PostCorrectFinished are left out
// because no handler runs a list for them. The order here is the order of the names in the
// warning.
constexpr GameEventType kHandled[] = {GameEventType::CorrectStart,    GameEventType::PremiumStart,
                                      GameEventType::CorrectDelayEnd, GameEventType::CorrectFinish,
                                      GameEventType::IncorrectStart,  GameEventType::IncorrectConclusion};

struct LevelCheck {
    std::string file;
    int stageCount = -1;  // -1: unknown (no readable puzzle data)
    // Not owned: points at the result vector of CheckActionLists, which outlives each check.
    std::vector<Problem>* problems = nullptr;

    void Warn(const JsonPath& at, std::string message) const {
        problems->push_back({engine::ProblemLevel::Warning, file, at.ToPointer(), std::move(message)});
    }

    // Reads `j` as T the way the loader does; the loader reports bad values itself.
    template <class T>
    static void Read(const Json& j, T& out) {
        std::vector<Problem> ignored;
        engine::ReadContext ctx;
        ctx.problems = &ignored;
        ctx.file = nullptr;
        JsonPath at;
        engine::ReadValue(j, out, ctx, at);
    }

    void Subscriber(const Json& c, const JsonPath& at) const {
        // A subscriber without levelPuzzle is checked as level 0, stage 0.
        std::pair<int32_t, int32_t> levelPuzzle{0, 0};
        if (auto it = c.find("levelPuzzle"); it != c.end()) Read(*it, levelPuzzle);
        // Only the stage is compared, not the level number. With 5 stages, 0 to 4 pass and 5 or -1
        // warns; an unknown count skips the test.
        if (stageCount >= 0 && (levelPuzzle.second < 0 || levelPuzzle.second >= stageCount)) {
            const JsonPath lp = at.Key("levelPuzzle");
            const JsonPath y = lp.Index(1);
            Warn(y, "stage " + std::to_string(levelPuzzle.second) + " is outside the level's " +
                        std::to_string(stageCount) + " stages (0 to " + std::to_string(stageCount - 1) +
                        "); these lists never run");
        }
        const JsonPath eventsAt = at.Key("events");
        // Indexed by enum value. The loop over kHandled indexes it without a range check, so each
        // type listed there needs a value below 8.
        bool present[8] = {};
        if (auto events = c.find("events"); events != c.end() && events->is_array()) {
            for (size_t i = 0; i < events->size(); ++i) {
                const Json& list = (*events)[i];
                if (!list.is_object()) continue;
                // A list that names no eventType counts as a CorrectStart list.
                GameEventType type = GameEventType::CorrectStart;
                if (auto it = list.find("eventType"); it != list.end()) Read(*it, type);
                const auto t = static_cast<size_t>(type);
                // The value comes from the file and may lie outside the array, so it is tested
                // before use.
                if (t < std::size(present)) present[t] = true;
                auto entries = list.find("subscribedActions");
                if (entries == list.end() || !entries->is_array()) continue;
                const JsonPath listAt = eventsAt.Index(i);
                const JsonPath entriesAt = listAt.Key("subscribedActions");
                for (size_t k = 0; k < entries->size(); ++k) {
                    const Json& entry = (*entries)[k];
                    if (!entry.is_object()) continue;
                    auto action = entry.find("action");
                    if (action == entry.end() || action->is_null())
                        Warn(entriesAt.Index(k), "entry has no action; it is skipped");
                }
            }
        }
        // All absent types go into one warning. A subscriber with no events array gets all six
        // names.
        std::string missing;
        for (GameEventType type : kHandled) {
            if (present[static_cast<size_t>(type)]) continue;
            missing += (missing.empty() ? "" : ", ") + std::string(engine::EnumToName(type));
        }
        if (!missing.empty())
            Warn(eventsAt, "no list of type " + missing + "; those events run nothing here");
    }

    void Object(const Json& o, const JsonPath& at, int depth) const {
        // The root is depth 0, so objects down to depth 64 are checked and deeper ones are
        // skipped, which bounds the recursion.
        if (!o.is_object() || depth > 64) return;
        if (auto comps = o.find("components"); comps != o.end() && comps->is_array()) {
            const JsonPath compsAt = at.Key("components");
            for (size_t i = 0; i < comps->size(); ++i) {
                const Json& c = (*comps)[i];
                if (c.is_object() && c.value("type", "") == "n_AnimEventSubscriptor")
                    Subscriber(c, compsAt.Index(i));
            }
        }
        if (auto children = o.find("children"); children != o.end() && children->is_array()) {
            const JsonPath childrenAt = at.Key("children");
            for (size_t i = 0; i < children->size(); ++i)
                Object((*children)[i], childrenAt.Index(i), depth + 1);
        }
    }
};

// The number of stage entries of the level whose root is `root`, or -1.
int StageCount(const Json& root) {
    // Looks only at the root's own components, and the first CompleteLevelData decides. The result
    // is -1 if there is none, its path is not a string or the data does not load; the stage test
    // is then left out.
    auto comps = root.find("components");
    if (comps == root.end() || !comps->is_array()) return -1;
    for (const Json& c : *comps) {
        if (!c.is_object() || c.value("type", "") != "CompleteLevelData") continue;
        auto path = c.find("m_LevelPuzzleData");
        if (path == c.end() || !path->is_string()) return -1;
        // Problems of the data itself were reported by the checker already.
        engine::ProblemSink previous = engine::Resources::SetProblemSink([](const Problem&) {});
        auto data = engine::Resources::Load<LevelPuzzlesData>(path->get<std::string>());
        // Put back as soon as the load is done, or later problems would vanish into the empty
        // sink.
        engine::Resources::SetProblemSink(std::move(previous));
        return data ? static_cast<int>(data->Data().size()) : -1;
    }
    return -1;
}

}  // namespace

std::vector<Problem> CheckActionLists(const fs::path& root) {
    std::vector<Problem> problems;
    // Must come before StageCount, which loads through Resources.
    engine::Resources::SetRoot(root);
    std::error_code ec;
    std::vector<fs::path> files;
    // With the error code the walk does not throw on a directory it cannot open or advance in: a
    // missing Levels folder gives no files, and a failed step ends the walk with those found so
    // far.
    for (fs::recursive_directory_iterator
             it(root / "Levels", fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    }
    // Directory order is unspecified; sorting keeps the order of the warnings the same from run to
    // run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        // With exceptions turned off, a syntax error gives a discarded value, which the next line
        // skips.
        const Json doc = Json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || doc.value("type", "") != "Template") continue;
        auto top = doc.find("root");
        if (top == doc.end() || !top->is_object()) continue;
        LevelCheck check{(root / fs::relative(file, root)).generic_string(), StageCount(*top), &problems};
        const JsonPath docAt;
        const JsonPath rootAt = docAt.Key("root");
        check.Object(*top, rootAt, 0);
    }
    engine::Resources::Clear();
    return problems;
}
