// The content checks of action lists: what a subscriber in a level file is warned about, and where.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Resources.h"
#include "game/GameTypes.h"
#include "game/actions/ActionListCheck.h"

namespace {

namespace fs = std::filesystem;

// Writes a small content folder to disk, runs CheckActionLists over it and compares the full text
// of each warning, so a change to the wording, the pointers or the order in which they are
// reported shows up here.
TEST(ActionListCheckTest, WarnsAboutUnreachableStagesEntriesWithoutActionAndMissingListsWithTheirPointers) {
    RegisterGameTypes();
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("quillo-listcheck-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Levels");
    fs::create_directories(root / "Data");
    // Three empty puzzles give three stages, 0 to 2. The stream is a temporary, so the file is
    // closed when the statement ends, before the check reads it.
    std::ofstream(root / "Data/T_Puzzles.json")
        << R"({"type": "LevelPuzzlesData", "m_PuzzleData": [{}, {}, {}]})";
    // Good and Late share this array, so neither is expected to warn about missing lists. One type
    // is given as a number to cover that form too.
    const std::string all =
        R"([{"eventType": "CorrectStart", "subscribedActions": [{"action": "#a:n_Rotate", "delay": 0}]},
            {"eventType": "PremiumStart"}, {"eventType": "CorrectDelayEnd"}, {"eventType": 4},
            {"eventType": "IncorrectStart"}, {"eventType": "IncorrectConclusion"}])";
    // Good sits on stage 2, the last one that exists, and Late on 3, the first that does not.
    // Holes lies one level deeper, so its pointer has to pass through two children arrays.
    std::ofstream(root / "Levels/T.json") << R"({"type": "Template", "root": {"name": "T",
        "components": [{"type": "CompleteLevelData", "m_LevelPuzzleData": "Data/T_Puzzles"}],
        "children": [
          {"name": "Good", "id": "a", "components": [{"type": "n_Rotate"},
             {"type": "n_AnimEventSubscriptor", "levelPuzzle": [0, 2], "events": )" +
                                                 all + R"(}]},
          {"name": "Late", "components": [{"type": "n_AnimEventSubscriptor", "levelPuzzle": [0, 3], "events": )" +
                                                 all + R"(}]},
          {"name": "Group", "children": [{"name": "Holes", "components": [{"type": "n_AnimEventSubscriptor",
             "levelPuzzle": [0, 1],
             "events": [{"subscribedActions": [{"delay": 0}, {"action": null, "delay": 1}]}]}]}]}
        ]}})";
    // The four problems expected below all come from T.json, so a file that does not parse must
    // neither add one nor stop the check.
    std::ofstream(root / "Levels/Broken.json") << "{ not json";

    std::vector<std::string> got;
    for (const engine::Problem& p : CheckActionLists(root)) {
        EXPECT_EQ(p.level, engine::ProblemLevel::Warning);
        got.push_back(p.ToString());
    }
    const std::string file = (root / "Levels/T.json").generic_string();
    ASSERT_EQ(got.size(), 4u) << testing::PrintToString(got);
    EXPECT_EQ(got[0], file +
                          ": /root/children/1/components/0/levelPuzzle/1: stage 3 is outside the level's 3 "
                          "stages (0 to 2); these lists never run");
    // The Holes list names no event type, and the missing types expected below leave out
    // CorrectStart.
    const std::string holes = file + ": /root/children/2/children/0/components/0/events";
    EXPECT_EQ(got[1], holes + "/0/subscribedActions/0: entry has no action; it is skipped");
    EXPECT_EQ(got[2], holes + "/0/subscribedActions/1: entry has no action; it is skipped");
    EXPECT_EQ(got[3], holes +
                          ": no list of type PremiumStart, CorrectDelayEnd, CorrectFinish, IncorrectStart, "
                          "IncorrectConclusion; those events run nothing here");
    engine::Resources::Clear();
    fs::remove_all(root);
}

}  // namespace
