// The input script format: what parses and what each bad line says.
#include <gtest/gtest.h>

#include "app/InputScript.h"

namespace {

TEST(InputScriptTest, ParsesActionsAndSkipsCommentsAndBlankLines) {
    std::vector<quillo::InputAction> actions;
    std::string error;
    ASSERT_TRUE(quillo::ParseInputScript("# comment\n\n1.5 press UI/MainMenu/Play\n2 inspect Managers LevelManager "
                                         "levelPrefix\n2 inspect-setting MoneyMoney\n3 rewarded 0.5\n",
                                         actions, &error))
        << error;
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_DOUBLE_EQ(actions[0].time, 1.5);
    EXPECT_EQ(actions[0].verb, "press");
    EXPECT_EQ(actions[1].words, (std::vector<std::string>{"Managers", "LevelManager", "levelPrefix"}));
    EXPECT_EQ(actions[3].line, 6);
}

TEST(InputScriptTest, BadLinesNameTheirLine) {
    const char* bad[] = {"x press A", "1 jump A", "1 press", "1 inspect A B", "2 press A\n1 press B",
                         "1 rewarded sometimes", "1 rewarded 1.5", "-1 press A", "nan press A"};
    for (const char* text : bad) {
        std::vector<quillo::InputAction> actions;
        std::string error;
        EXPECT_FALSE(quillo::ParseInputScript(text, actions, &error)) << text;
        EXPECT_EQ(error.rfind("line ", 0), 0u) << text << " -> " << error;
    }
}

}  // namespace
