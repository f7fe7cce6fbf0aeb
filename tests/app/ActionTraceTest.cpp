// The bundled levels' action lists, seen from outside: the autoplay traces every action fired.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace {

// Runs the game as a child process and judges it only by the trace file it writes. The process id
// in the directory name keeps test runs at the same time apart.
TEST(ActionTraceTest, AutoplayTracesEveryActionKindOfTheBundledLevelsWithItsDelay) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("quillo-actions-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto trace = dir / "trace.jsonl";
    const std::string cmd = std::string(QUILLO_EXE) +
                            " --headless --autoplay=3 --content " QUILLO_SOURCE_DIR
                            "/content --trace-reactions --trace " +
                            trace.string() + " --data-dir " + (dir / "data").string() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // The exit status means something only after a normal exit, so WIFEXITED is tested first.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;

    std::ifstream in(trace);
    std::set<std::string> kinds;
    std::map<std::string, std::pair<int, std::string>> meadow;  // action -> (frame, raw line)
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        if (!j.contains("action")) continue;
        kinds.insert(j["action"]);
        const std::string object = j["object"];
        // Keeps only the first firing of each list; a later one would mix frames of different
        // rounds into the differences below.
        if (object.starts_with("World/Meadow/ActionLists/") && !meadow.count(object))
            meadow[object] = {j["frame"].get<int>(), line};
    }
    EXPECT_EQ(kinds,
              (std::set<std::string>{"n_CameraTimelineSetter", "n_MoveCharacter", "n_ParentObject",
                                     "n_Rotate", "n_ToggleObject", "n_ToggleParticles", "n_Translate"}));
    // The apple puzzle's list: two actions at once, one 0.4 s later, one a second after the event.
    const std::string lift = "World/Meadow/ActionLists/LiftBasket",
                      turn = "World/Meadow/ActionLists/TurnVane";
    const std::string spark = "World/Meadow/ActionLists/SparkleBasket";
    // Needed before the lookups: operator[] would add a missing list as frame 0 with an empty
    // line, and two missing lists would then compare as equal.
    ASSERT_TRUE(meadow.count(lift) && meadow.count(turn) && meadow.count(spark));
    EXPECT_EQ(meadow[lift].first, meadow[turn].first);
    // At 64 frames a second 0.4 s is 25.6 frames, so a difference of 25 or 26 passes.
    EXPECT_NEAR(meadow[spark].first - meadow[lift].first, 0.4 * 64, 1.0);
    // Searches the raw line, not the parsed JSON, so the order of the keys and the short form 0.4
    // are checked too.
    EXPECT_NE(meadow[spark].second.find(R"("action":"n_ToggleParticles","object":")" + spark +
                                        R"(","stage":1,"event":"CorrectStart","delay":0.4})"),
              std::string::npos)
        << meadow[spark].second;
    std::filesystem::remove_all(dir);
}

}  // namespace
