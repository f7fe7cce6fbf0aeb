// The --sdk file: what it may say, and that every mistake names its key.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "sdk/Config.h"
#include "tests/engine/platform/TempDir.h"

namespace sdk {
namespace {

using nlohmann::json;

// Feeds JSON to the SDK's configuration reader and checks both the values it yields and the errors
// it gives. FromJson takes an already parsed value; LoadFile also reads and parses a file, and
// puts the file's path into its errors. Both return an empty result on failure and explain it
// through the error string. The failing inputs are kept in tables, each row pairing an input with
// text its error must contain.
TEST(SdkConfigTest, ReadsEveryKey) {
    std::string error;
    auto config = Config::FromJson(json::parse(R"({
        "levels": ["Level_1", "Level_2", "Bonus_3"], "playedLevels": [0, 2], "currentLevel": 1,
        "loadTime": 0.5, "rewardedReadiness": {"fillRate": 0.25, "seed": 18446744073709551615},
        "rewardedOutcome": "skipped", "rewardedDelay": 2, "interstitialDelay": 0})"),
                                   &error);
    // ASSERT, as the lines below dereference the result.
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(*config->levels, (std::vector<std::string>{"Level_1", "Level_2", "Bonus_3"}));
    EXPECT_EQ(*config->playedLevels, (std::vector<int>{0, 2}));
    EXPECT_EQ(config->currentLevel, 1);
    EXPECT_EQ(config->loadTime, 0.5);
    // The object form names no mode; giving a fillRate is what selects it.
    EXPECT_EQ(config->rewardedReadiness.mode, RewardedReadiness::Mode::FillRate);
    EXPECT_EQ(config->rewardedReadiness.fillRate, 0.25);
    // The seed is 2^64 - 1. It must be read as an unsigned 64-bit integer, since a signed one
    // cannot hold it and a double would round it.
    EXPECT_EQ(config->rewardedReadiness.seed, UINT64_MAX);
    EXPECT_EQ(config->rewardedOutcome, RewardedOutcome::Skipped);
    EXPECT_EQ(config->rewardedDelay, 2);
    EXPECT_EQ(config->interstitialDelay, 0);

    // A count numbers the levels; what the file leaves out keeps its default.
    config = Config::FromJson(json::parse(R"({"levels": 3, "rewardedReadiness": "never"})"), &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(*config->levels, (std::vector<std::string>{"Level_1", "Level_2", "Level_3"}));
    EXPECT_EQ(config->rewardedReadiness.mode, RewardedReadiness::Mode::Never);
    // Left empty rather than set to an empty list, so the reader of the config can tell "not
    // given" from "none played".
    EXPECT_FALSE(config->playedLevels);
    EXPECT_EQ(config->loadTime, 0.25);
    EXPECT_EQ(config->rewardedOutcome, RewardedOutcome::Watched);

    config = Config::FromJson(json::object(), &error);
    ASSERT_TRUE(config);
    EXPECT_FALSE(config->levels);  // the app fills in the bundled list
    EXPECT_EQ(config->rewardedReadiness.mode, RewardedReadiness::Mode::Always);
}

TEST(SdkConfigTest, ErrorsNameTheKey) {
    // List entries are named by index, so ["Level_1", 3] blames levels[1], and nested keys by a
    // dot. Some rows depend on two keys: 4 levels allow the indices 0 to 3, so a played level 4 is
    // refused, and with 0 levels even currentLevel 0 is out of range.
    const struct {
        const char* json;
        const char* key;  // the error must quote this
    } cases[] = {
        {R"({"levls": 3})", "\"levls\""},
        {R"({"levels": -1})", "\"levels\""},
        {R"({"levels": 2.5})", "\"levels\""},
        {R"({"levels": 10001})", "\"levels\""},
        {R"({"levels": "Level_1"})", "\"levels\""},
        {R"({"levels": ["Level_1", 3]})", "\"levels[1]\""},
        {R"({"levels": ["Level_1", ""]})", "\"levels[1]\""},
        {R"({"playedLevels": 2})", "\"playedLevels\""},
        {R"({"playedLevels": [0, "x"]})", "\"playedLevels[1]\""},
        {R"({"levels": 4, "playedLevels": [1, 4]})", "\"playedLevels[1]\""},
        {R"({"playedLevels": [5], "levels": 4})", "\"playedLevels[0]\""},  // key order does not matter
        {R"({"currentLevel": -2})", "\"currentLevel\""},
        {R"({"levels": 0, "currentLevel": 0})", "\"currentLevel\""},
        {R"({"loadTime": "soon"})", "\"loadTime\""},
        {R"({"rewardedDelay": -1})", "\"rewardedDelay\""},
        {R"({"interstitialDelay": 1e9})", "\"interstitialDelay\""},
        {R"({"rewardedReadiness": "sometimes"})", "\"rewardedReadiness\""},
        {R"({"rewardedReadiness": {"seed": 3}})", "\"rewardedReadiness\""},
        {R"({"rewardedReadiness": {"fillRate": 1.5}})", "\"rewardedReadiness.fillRate\""},
        {R"({"rewardedReadiness": {"fillRate": 0.5, "seed": -1}})", "\"rewardedReadiness.seed\""},
        {R"({"rewardedReadiness": {"fillRate": 0.5, "sed": 1}})", "\"rewardedReadiness.sed\""},
        {R"({"rewardedOutcome": "maybe"})", "\"rewardedOutcome\""},
    };
    for (const auto& c : cases) {
        // New for each row, so text from an earlier failure cannot satisfy the checks.
        std::string error;
        EXPECT_FALSE(Config::FromJson(json::parse(c.json), &error)) << c.json;
        EXPECT_NE(error.find(c.key), std::string::npos) << c.json << " gave: " << error;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check.
        EXPECT_EQ(error.rfind("sdk config: ", 0), 0u) << error;
        // An error must fit on one line, even when it has several things to say.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::string error;
    // At the top level there is no key to blame, so the message says what was expected instead.
    EXPECT_FALSE(Config::FromJson(json::array(), &error));
    EXPECT_NE(error.find("JSON object"), std::string::npos) << error;
}

TEST(SdkConfigTest, LoadFileNamesTheFile) {
    engine::test::TempDir dir;
    auto write = [&](const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(dir.Path() / name) << text;
        return dir.Path() / name;
    };
    std::string error;
    auto config = Config::LoadFile(write("good.json", R"({"levels": 2, "currentLevel": 1})"), &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->currentLevel, 1);

    // One row for each stage that can fail: opening the file, parsing it, the limit on nesting (20
    // arrays inside each other) and the check of a key's value. The files are written while the
    // table is being built.
    const struct {
        std::filesystem::path file;
        const char* says;
    } cases[] = {
        {dir.Path() / "missing.json", "cannot read"},
        {write("syntax.json", R"({"levels": 2,})"), "parse error"},
        {write("deep.json", std::string(20, '[') + std::string(20, ']')), "nested deeper"},
        {write("key.json", R"({"loadTime": null})"), "\"loadTime\""},
    };
    for (const auto& c : cases) {
        // The error string is shared by all rows, so each failure must replace it; a message left
        // from the row before would name the wrong file.
        EXPECT_FALSE(Config::LoadFile(c.file, &error)) << c.file;
        EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace sdk
