// The checker's game checks on a copy of the bundled content: content the engine's loader
// passes but the game would be stuck on (a missing level template, the loader's scene switch
// inside a level, a level count that is not a count).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/content/Checker.h"
#include "engine/content/Resources.h"
#include "game/GameTypes.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string instead of an error, so for a wrong path the
// failure shows up in Replace, where the search text isn't found.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Changes just the first match of `from`. If the text isn't there the ASSERT ends this function
// with the file untouched and the test marked as failed, so an edit that no longer fits the
// content can't pass as a silent no-op.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = ReadText(file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    text.replace(at, from.size(), to);
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before CheckContent reads the file again.
    std::ofstream(file, std::ios::binary) << text;
}

// One edit to the copied content and the problem it must lead to. `edit` is a plain function
// pointer, so the lambdas in the table can't capture anything.
struct Case {
    const char* name;
    void (*edit)(const fs::path& content);
    const char* file;     // the problem's file, relative to the content
    const char* pointer;  // its pointer
    // A part of the message, not the whole of it.
    const char* says;
};

class ContentChecksTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        RegisterGameTypes();
        // mkdtemp writes the folder's real name over the six X's, so it needs a writable string;
        // the unique name keeps tests that run at the same time apart.
        std::string pattern = (fs::temp_directory_path() / "quillo-checks-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Dir = pattern;
        fs::copy(QUILLO_SOURCE_DIR "/content", m_Dir / "content", fs::copy_options::recursive);
    }
    void TearDown() override {
        // The root is static state that outlives this test, so it mustn't go on naming the folder
        // removed below.
        engine::Resources::SetRoot({});
        std::error_code ec;
        // TearDown also runs after a failed SetUp, so removal reports through `ec` instead of
        // throwing.
        fs::remove_all(m_Dir, ec);
    }
    fs::path m_Dir;
};

TEST_P(ContentChecksTest, ReportsWhatWouldStopTheGame) {
    const Case& c = GetParam();
    const fs::path content = m_Dir / "content";
    // Without this check a problem found after the edit might have been there before it.
    ASSERT_TRUE(engine::CheckContent(content).empty()) << "the bundled content is clean";
    c.edit(content);
    const std::vector<engine::Problem> problems = engine::CheckContent(content);
    std::string all;
    bool found = false;
    for (const engine::Problem& p : problems) {
        all += p.ToString() + "\n";
        // File, pointer and message must match in the same problem; other problems beside it are
        // allowed. `|=` lets the loop run on, so `all` lists them all if the test fails.
        found |= p.file == (content / c.file).generic_string() && p.pointer == c.pointer &&
                 p.message.find(c.says) != std::string::npos;
    }
    EXPECT_TRUE(found) << all;
}

const Case kCases[] = {
    {"MissingLevelTemplate", [](const fs::path& c) { fs::remove(c / "Levels/Harbor.json"); },
     "Data/Harbor_Tuning.json", "/m_LevelNameToLoad", "no level template 'Levels/Harbor' for level 2"},
    {"LevelNameWithoutTemplate",
     [](const fs::path& c) { Replace(c / "Data/Attic_Tuning.json", "\"Attic\"", "\"Atic\""); },
     "Data/Attic_Tuning.json", "/m_LevelNameToLoad", "no level template 'Levels/Atic'"},
    {"SceneSwitchInsideALevel",
     [](const fs::path& c) {
         // The new component goes to the front of the first component list in the file, which must
         // be that of 'Meadow' for the message to name it. The trailing comma needs a list that
         // isn't empty, or the JSON would no longer parse.
         Replace(c / "Levels/Meadow.json", "\"components\": [",
                 "\"components\": [{\"type\": \"LoadGameplayOnKorvoLoad\"}, ");
     },
     "Levels/Meadow.json", "", "LoadGameplayOnKorvoLoad on 'Meadow' inside a level"},
    {"LevelCountAWord",
     [](const fs::path& c) { Replace(c / "project.json", "\"levelCount\": 12", "\"levelCount\": \"twelve\""); },
     "project.json", "/settings/levelCount", "expected a whole number"},
    {"LevelCountNegative",
     [](const fs::path& c) { Replace(c / "project.json", "\"levelCount\": 12", "\"levelCount\": -5"); },
     "project.json", "/settings/levelCount", "out of range"},
    {"MoreLevelsThanTunings",
     [](const fs::path& c) { Replace(c / "project.json", "\"levelCount\": 12", "\"levelCount\": 13"); },
     "project.json", "/settings/levelCount", "levelCount 13 is more than the 12 levels"},
    {"NoPlayer",
     [](const fs::path& c) {
         Replace(c / "Scenes/Gameplay.json", "\"tag\": \"Player\"", "\"tag\": \"Untagged\"");
     },
     "Scenes/Gameplay.json", "", "no object tagged \"Player\""},
    {"NoRightAnswer",
     [](const fs::path& c) {
         Replace(c / "Data/MeadowApple.json", "\"m_CorrectA\": true", "\"m_CorrectA\": false");
     },
     "Data/MeadowApple.json", "", "neither option A nor option B is right"},
    {"PivotWithoutTransform",
     [](const fs::path& c) {
         // null keeps the JSON valid, so what gets reported is the missing pivot and not a parse
         // error.
         Replace(c / "Levels/Meadow.json", "\"m_PivotCharacter\": \"#p1\"", "\"m_PivotCharacter\": null");
     },
     "Levels/Meadow.json", "", "LevelPivotData pivot 1 has no m_PivotCharacter"},
    {"PlayButtonRenamed",
     [](const fs::path& c) {
         // The first object named "Play" in the file must be the one under UI/MainMenu for this
         // case to hold.
         Replace(c / "Scenes/Gameplay.json", "\"name\": \"Play\"", "\"name\": \"Start\"");
     },
     "Scenes/Gameplay.json", "", "no Button at 'UI/MainMenu/Play'"},
    {"AdKeyOfTheWrongForm",
     [](const fs::path& c) { Replace(c / "Config/Ads.json", "\"attributionApiKey\": \"", "\"attributionApiKey\": \"x"); },
     "Config/Ads.json", "", "\"attributionApiKey\" must be 32 upper-case"},
    {"AdKeyMissing",
     [](const fs::path& c) { Replace(c / "Config/Ads.json", "\"adRevenueAppKey\"", "\"adRevenueAppKeyX\""); },
     "Config/Ads.json", "", "unknown key \"adRevenueAppKeyX\""},
};

// GoogleTest takes only letters, digits and underscores in these names, and no name twice.
INSTANTIATE_TEST_SUITE_P(Edits, ContentChecksTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
