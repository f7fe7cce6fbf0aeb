/*
 * Builds the per-level summaries of the content check and turns each into one printable line.
 * SummarizeLevels finds the level list in the scenes, then gathers phrases from each level's
 * tuning data and reads its template, without instantiating it, for puzzles, sounds and staging
 * kinds. Missing languages are checked last, so phrases from both sources pass the same test.
 * FormatLevelSummary works from a finished summary alone and loads nothing.
 */
#include "game/core/LevelReport.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/content/ContentFiles.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Resources.h"
#include "game/actions/AnimEventSubscriptor.h"
#include "game/core/LevelAux.h"
#include "game/core/LevelData.h"
#include "game/reactions/AnimationEventDelegate.h"
#include "game/reactions/AnimatorReactions.h"
#include "game/ui/LanguageData.h"

namespace fs = std::filesystem;

namespace {

// The order matters: position l here names m_Languages[l] of a phrase, so a code inserted in the
// middle would mislabel those after it.
constexpr const char* kLanguageCodes[] = {"EN", "CN", "JP", "SP", "PT", "RU", "FR", "VN"};

// Returns a pointer into a loaded scene's component tree, so the scenes tried go into `keep`,
// which the caller must hold for as long as it uses the list. Null when no scene has one.
const LevelNameAndTuningAux* FindLevelList(std::vector<engine::AssetRef<engine::SceneAsset>>& keep) {
    const fs::path scenes = engine::Resources::Root() / "Scenes";
    std::error_code ec;
    std::vector<std::string> files;
    for (fs::directory_iterator it(scenes, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path().stem().string());
    // Directory iteration has no defined order; sorting makes the same scene win each time when
    // several hold a list.
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
        auto scene = engine::Resources::Load<engine::SceneAsset>("Scenes/" + f);
        if (!scene) continue;
        keep.push_back(scene);
        for (const engine::ProtoComponent& pc : scene->tree().components())
            if (const auto* list = dynamic_cast<const LevelNameAndTuningAux*>(pc.prototype.get())) return list;
    }
    return nullptr;
}

std::string Numbers(const std::vector<int>& v) {
    if (v.empty()) return "none";
    std::string s;
    for (int n : v) s += (s.empty() ? "" : ", ") + std::to_string(n);
    return s;
}

std::string Names(const std::vector<std::string>& v) {
    if (v.empty()) return "none";
    std::string s;
    for (const std::string& n : v) s += (s.empty() ? "" : ", ") + n;
    return s;
}

}  // namespace

std::vector<LevelSummary> SummarizeLevels(std::vector<engine::Problem>& problems) {
    std::vector<LevelSummary> out;
    // The loader's own problems were reported by the content check already.
    engine::ProblemSink previous = engine::Resources::SetProblemSink([](const engine::Problem&) {});
    std::vector<engine::AssetRef<engine::SceneAsset>> scenes;
    const LevelNameAndTuningAux* list = FindLevelList(scenes);
    std::set<std::string> reported;  // a phrase shared by levels is reported once
    for (size_t i = 0; list && i < list->m_Levels.size(); ++i) {
        const LevelNameAndTuningData* tuning = list->m_Levels[i].Get();
        if (!tuning) continue;
        LevelSummary level;
        // The index is the position in the list, so a skipped null entry leaves a gap: entries 0
        // and 2 print as levels 1 and 3.
        level.index = static_cast<int>(i);
        level.name = tuning->GetName();
        std::vector<const LanguageData*> texts{tuning->EndCardData()};
        // Dialog numbers start at 1, and the first that fails the check ends the list, so a gap
        // hides the lines after it.
        for (int k = 1; tuning->CheckQuilloDialog(k); ++k, ++level.lines) texts.push_back(tuning->GetQuilloDialog(k));

        std::set<std::string> reactions, actions;
        // A template that fails to load still gives a summary, with zero puzzles, and the tuning
        // phrases are still checked.
        if (const auto tmpl = engine::Resources::Load<engine::ObjectTemplate>("Levels/" + level.name)) {
            for (const engine::ProtoComponent& pc : tmpl->tree().components()) {
                const engine::Component* c = pc.prototype.get();
                if (const auto* data = dynamic_cast<const CompleteLevelData*>(c); data && data->m_LevelPuzzleData) {
                    int k = 0;
                    level.ambience = data->m_LevelPuzzleData->HasAudioLoop();
                    for (const PuzzleData& stage : data->m_LevelPuzzleData->Data()) {
                        // Counted before the button test, so a stage without buttons still adds
                        // its loop.
                        if (stage.m_StartingPuzzleAudioLoop) ++level.stageLoops;
                        const PuzzleButtonsData* buttons = stage.m_PuzzleButtonData.Get();
                        if (!buttons) continue;
                        level.optionVoices += (buttons->ClipOptionA() ? 1 : 0) + (buttons->ClipOptionB() ? 1 : 0) +
                                              (buttons->ClipOptionPremium() ? 1 : 0);
                        // Only stages with button data get a number. With stages plain, buttons,
                        // buttons, the third stage is puzzle 2, and that is the number put in
                        // premium and bothRight.
                        ++k;
                        if (buttons->CanUsePremium()) level.premium.push_back(k);
                        if (buttons->CorrectOptionA() && buttons->CorrectOptionB()) level.bothRight.push_back(k);
                    }
                    level.puzzles = k;
                }
                if (dynamic_cast<const AnimationEventDelegate*>(c) || dynamic_cast<const SimpleAnimatorEventDelegate*>(c))
                    reactions.insert(pc.type->info->name);
                if (dynamic_cast<const n_AnimAction*>(c)) actions.insert(pc.type->info->name);
                // A line a prop speaks: the phrase its reaction names.
                engine::Json phrase;
                // Finds the field by name through the type info, so a component kind that has it
                // is covered without being listed here.
                if (pc.type->writeField(pc.type->Self(*c), "m_TextDialogue", phrase) && phrase.is_string())
                    texts.push_back(engine::Resources::Load<LanguageData>(phrase.get<std::string>()).Get());
            }
        }
        level.reactions.assign(reactions.begin(), reactions.end());
        level.actions.assign(actions.begin(), actions.end());
        for (const LanguageData* text : texts) {
            if (!text) continue;
            for (size_t l = 0; l < std::size(kLanguageCodes); ++l) {
                // A language is missing when the list is too short or its text is empty: seven
                // filled entries leave only l = 7, VN, to report.
                if (l < text->m_Languages.size() && !text->m_Languages[l].empty()) continue;
                const std::string what = text->path() + ": " + kLanguageCodes[l];
                level.missingTexts.push_back(what);
                // The insert succeeds only the first time, so a shared phrase is listed under each
                // level that uses it but raises one problem.
                if (reported.insert(what).second)
                    problems.push_back({engine::ProblemLevel::Error, engine::detail::DisplayPath(text->path()),
                                        "/m_Languages/" + std::to_string(l),
                                        "phrase '" + text->m_Key + "' has no " + kLanguageCodes[l] + " text"});
            }
        }
        out.push_back(std::move(level));
    }
    // Without this the silent sink would stay installed and swallow the problems of later loads.
    engine::Resources::SetProblemSink(std::move(previous));
    return out;
}

std::string FormatLevelSummary(const LevelSummary& level) {
    return "level " + std::to_string(level.index + 1) + " " + level.name + ": " + std::to_string(level.puzzles) +
           " puzzles (premium " + Numbers(level.premium) + "; both right " + Numbers(level.bothRight) + "), " +
           std::to_string(level.lines) + " lines; sounds: " + (level.ambience ? "ambience, " : "no ambience, ") +
           std::to_string(level.stageLoops) + " stage loops, " + std::to_string(level.optionVoices) +
           " option voices; reactions: " + Names(level.reactions) +
           "; actions: " + Names(level.actions) + "; texts missing: " + Names(level.missingTexts);
}
