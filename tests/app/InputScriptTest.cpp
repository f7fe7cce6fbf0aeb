// The input script format: what parses and what each bad line says.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/InputScript.h"

namespace {

TEST(InputScriptTest, ParsesActionsAndSkipsCommentsAndBlankLines) {
    std::vector<quillo::InputAction> actions;
    std::string error;
    ASSERT_TRUE(quillo::ParseInputScript(
        "# comment\n\n1.5 press UI/MainMenu/Play\n2 inspect Managers LevelManager "
        "levelPrefix\n2 inspect-setting MoneyMoney\n3 rewarded 0.5\n3 inspect-ui UI/MainMenu/Play\n"
        "4 scroll UI/LevelSelect/Scroll -90.5\n",
        actions, &error))
        << error;
    ASSERT_EQ(actions.size(), 6u);
    EXPECT_EQ(actions[5].words, (std::vector<std::string>{"UI/LevelSelect/Scroll", "-90.5"}));
    EXPECT_DOUBLE_EQ(actions[0].time, 1.5);
    EXPECT_EQ(actions[0].verb, "press");
    EXPECT_EQ(actions[1].words, (std::vector<std::string>{"Managers", "LevelManager", "levelPrefix"}));
    EXPECT_EQ(actions[3].line, 6);
}

TEST(InputScriptTest, BadLinesNameTheirLine) {
    const char* bad[] = {"x press A",
                         "1 jump A",
                         "1 press",
                         "1 inspect A B",
                         "2 press A\n1 press B",
                         "1 rewarded sometimes",
                         "1 rewarded 1.5",
                         "-1 press A",
                         "nan press A",
                         "1 inspect-ui",
                         "1 inspect-ui A B",
                         "1 scroll A",
                         "1 scroll A up",
                         "1 scroll A 1e9",
                         "1 press \"UI/Main Menu",
                         "1 press \"UI/Main\"Menu"};
    for (const char* text : bad) {
        std::vector<quillo::InputAction> actions;
        std::string error;
        EXPECT_FALSE(quillo::ParseInputScript(text, actions, &error)) << text;
        EXPECT_EQ(error.rfind("line ", 0), 0u) << text << " -> " << error;
    }
}

}  // namespace

namespace {

TEST(InputScriptTest, AdDecisionsParseAndBadOnesAreRefused) {
    std::vector<quillo::InputAction> actions;
    std::string error;
    ASSERT_TRUE(quillo::ParseInputScript("1 ad close\n2 ad watch\n3 ad skip\n", actions, &error)) << error;
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[1].verb, "ad");
    EXPECT_EQ(actions[1].words, std::vector<std::string>{"watch"});
    for (const char* text : {"1 ad", "1 ad maybe", "1 ad watch now"}) {
        actions.clear();
        EXPECT_FALSE(quillo::ParseInputScript(text, actions, &error)) << text;
        EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
    }
}

// A recorded time must read back as the very same double, or the replay lands a frame late.
TEST(InputScriptTest, RecordedLinesReadBackExactly) {
    std::vector<double> times = {0, 0.1, 1.0 / 3.0, 1e-7, 1234.5678901234567, 1799.9999999999998};
    double t = 0;
    for (int i = 0; i < 1000; ++i) t += static_cast<float>(1.0 / 60.0);  // how the world adds up time
    times.push_back(t);
    std::sort(times.begin(), times.end());  // scripts never go back in time
    std::string script = "# a header comment as the recorder writes it\n";
    for (double time : times)
        script += quillo::InputRecorder::FormatLine(time, "press", "UI/MainMenu/Play") + "\n";
    script += quillo::InputRecorder::FormatLine(times.back(), "ad", "watch") + "\n";
    std::vector<quillo::InputAction> actions;
    std::string error;
    ASSERT_TRUE(quillo::ParseInputScript(script, actions, &error)) << error;
    ASSERT_EQ(actions.size(), times.size() + 1);
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(actions[i].time, times[i]) << i;  // exact, not near
        EXPECT_EQ(actions[i].words, std::vector<std::string>{"UI/MainMenu/Play"});
    }
    EXPECT_EQ(actions.back().verb, "ad");
}

// Names with blanks, quotes and backslashes go out quoted and read back as they were; plain
// names stay unquoted, so hand-written scripts look as they always did.
TEST(InputScriptTest, QuotedWordsHoldBlanksAndReadBackAsTheyWere) {
    const std::vector<std::string> names = {
        "UI/Main Menu/Play", "UI/Say \"Hi\"", "UI\\Back\\", "UI/\tTab", "", "UI/Plain"};
    std::string script;
    for (const std::string& name : names)
        script += quillo::InputRecorder::FormatLine(1, "scroll", quillo::QuoteWord(name) + " 90") + "\n";
    EXPECT_NE(script.find("1 scroll UI/Plain 90"), std::string::npos) << script;
    std::vector<quillo::InputAction> actions;
    std::string error;
    ASSERT_TRUE(quillo::ParseInputScript(script, actions, &error)) << error << "\n" << script;
    ASSERT_EQ(actions.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(actions[i].words, (std::vector<std::string>{names[i], "90"})) << script;
    // A quote inside a plain word is just a character, as in scripts written before quoting.
    actions.clear();
    ASSERT_TRUE(quillo::ParseInputScript("1 press UI/It\"s", actions, &error)) << error;
    EXPECT_EQ(actions[0].words, std::vector<std::string>{"UI/It\"s"});
}

}  // namespace
