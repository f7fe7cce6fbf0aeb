// The checker's line per level: puzzles, premium and either-answer puzzles, speech lines, the
// staging kinds, and every text that lacks a language (each also an error at the phrase's file).
#include <gtest/gtest.h>

#include "engine/content/ContentFiles.h"
#include "game/core/LevelReport.h"
#include "tests/game/GameFixture.h"

using namespace quillo_test;

namespace {

class LevelReportTest : public GameFixture {};

TEST_F(LevelReportTest, EachLevelOfTheListInPlayOrderWithItsKindsAndItsTextsMissingALanguage) {
    const std::string eight = R"(["a", "b", "c", "d", "e", "f", "g", "h"])";
    Write("Phrases/End.json", R"({"type": "LanguageData", "m_Key": "End", "m_Languages": )" + eight + "}");
    Write("Phrases/Short.json", R"({"type": "LanguageData", "m_Key": "Short", "m_Languages": ["Hi", "", "x"]})");
    Write("Phrases/Line.json", R"({"type": "LanguageData", "m_Key": "Line", "m_Languages": )" + eight + "}");
    WriteLevel("Many", {"A", "AB", "P", "B"});
    Write("Data/Many_Tuning.json", R"({"type": "LevelNameAndTuningData", "m_LevelNameToLoad": "Many",
        "m_EndCard": "Phrases/End", "m_QuilloDialogs": ["Phrases/Line", "Phrases/Short"]})");
    // A level staged with a reaction that speaks a short phrase and an action list.
    Write("Levels/L1.json", R"({"type": "Template", "root": {"name": "L1", "components": [
        {"type": "CompleteLevelData", "m_LevelPuzzleData": "Data/L1_Puzzles"}], "children": [
        {"name": "Say", "components": [{"type": "DelegateDialogue", "puzzleNumber": 1, "m_TextDialogue": "Phrases/Short"},
                                       {"type": "DelegateSkyboxColor", "puzzleNumber": 2}]},
        {"name": "Spin", "id": "spin", "components": [{"type": "n_Rotate", "pivot": "#spin"}]}]}})");
    // The list comes from the first scene that has one; the gameplay scene of this fixture has none.
    Write("Scenes/Loader.json", R"({"type": "Scene", "objects": [{"name": "List", "components": [
        {"type": "LevelNameAndTuningAux", "m_Levels": ["Data/Many_Tuning", "Data/L1_Tuning"]}]}]})");

    std::vector<engine::Problem> problems;
    const std::vector<LevelSummary> levels = SummarizeLevels(problems);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(FormatLevelSummary(levels[0]),
              "level 1 Many: 4 puzzles (premium 3; both right 2), 2 lines; sounds: no ambience, 0 stage loops, 0 "
              "option voices; reactions: none; actions: none; "
              "texts missing: Phrases/Short.json: CN, Phrases/Short.json: SP, Phrases/Short.json: PT, Phrases/Short.json: RU, "
              "Phrases/Short.json: FR, Phrases/Short.json: VN");
    EXPECT_EQ(FormatLevelSummary(levels[1]),
              "level 2 L1: 2 puzzles (premium none; both right none), 0 lines; sounds: no ambience, 0 stage "
              "loops, 0 option voices; reactions: DelegateDialogue, "
              "DelegateSkyboxColor; actions: n_Rotate; texts missing: Phrases/Short.json: CN, Phrases/Short.json: SP, Phrases/Short.json: PT, Phrases/Short.json: RU, "
              "Phrases/Short.json: FR, Phrases/Short.json: VN");
    // The same phrase in two levels is one problem per language, at the phrase's own file.
    ASSERT_EQ(problems.size(), 6u);
    EXPECT_EQ(problems[0].level, engine::ProblemLevel::Error);
    EXPECT_EQ(problems[0].file, engine::detail::DisplayPath("Phrases/Short.json"));
    EXPECT_EQ(problems[0].pointer, "/m_Languages/1");
    EXPECT_EQ(problems[5].message, "phrase 'Short' has no VN text");
}

}  // namespace
