// Tracking, the time stamp, cross-promotion and the call log the trace is written from.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "sdk/CrossPromo.h"
#include "sdk/TrackingManager.h"
#include "sdk/Utils.h"
#include "tests/sdk/SdkTestUtil.h"

namespace sdk {
namespace {

using engine::LogLevel;
using nlohmann::json;

// Adds direct SQL access to the fixture, so tests can check what was really stored. The store
// belongs to the fixture and not to the application, so Rows also works after m_App is reset.
class SdkTrackingTest : public test::SdkTest {
protected:
    // Every row of `sql` as text columns joined by '|'.
    std::vector<std::string> Rows(const char* sql) {
        std::vector<std::string> rows;
        // Runs on the store's own handle, because the data lives in memory and not in a file that
        // could be opened separately.
        engine::Statement select(m_Store->Handle(), sql);
        // Any result other than Row ends the loop, so an empty table gives an empty vector.
        while (select.Step() == engine::Statement::StepResult::Row) {
            std::string row;
            // The separator goes before each column but the first, so three columns give
            // "1.5|level_attempts_0|Level_1".
            for (int i = 0; i < select.ColumnCount(); ++i) row += (i > 0 ? "|" : "") + select.ColumnText(i);
            rows.push_back(row);
        }
        return rows;
    }
};

// Each event takes the time of the latest tick, so the two events around At(2.25) are stored with
// 1.5 and 2.25.
TEST_F(SdkTrackingTest, EventsAreStoredWithGameTime) {
    Start();
    At(1.5);
    TrackingManager& tracking = TrackingManager::Instance();
    EXPECT_EQ(&tracking, &TrackingManager::Instance());  // created once
    tracking.SendEvent("level_attempts_0", "Level_1");
    At(2.25);
    tracking.SendEvent("completed_level_0", "Level_1");
    // An event with an empty name is warned about and not stored, which is why the query below
    // finds two rows and not three.
    tracking.SendEvent("", "Level_1");
    EXPECT_TRUE(m_Log.Has(LogLevel::Warning, "without a name"));
    EXPECT_EQ(Rows("SELECT game_time, name, value FROM sdk_events ORDER BY id"),
              (std::vector<std::string>{"1.5|level_attempts_0|Level_1", "2.25|completed_level_0|Level_1"}));

    m_App.reset();  // without an application events are dropped, not crashed on
    TrackingManager::Instance().SendEvent("lost", "x");
    EXPECT_TRUE(m_Log.Has(LogLevel::Warning, "tracking event 'lost' dropped"));
}

TEST_F(SdkTrackingTest, ImpressionsKeepIdsOnlyAsFingerprints) {
    Start();
    At(3);
    TrackingImpressionEvent e;
    e.adUnitId = "0123456789abcdef0123456789abcdef";
    e.adUnit = "Interstitial";
    e.country = "de";
    e.advertisingId = "ad-id-secret";
    e.userId = "user-secret";
    e.platform = "android";
    TrackingManager::Instance().SendImpressionData(e);

    const auto rows = Rows(
        "SELECT game_time, ad_unit, revenue, adgroup_priority, impressions, country, platform, ad_unit_id, "
        "advertising_id, user_id FROM sdk_impressions");
    ASSERT_EQ(rows.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test that leaves the
    // fingerprints after '#' open. The test sets no revenue, priority or impression count, so 0.0,
    // -1 and 1 are defaults.
    EXPECT_EQ(rows[0].rfind("3.0|Interstitial|0.0|-1|1|de|android|#", 0), 0u) << rows[0];
    for (const std::string& secret : {e.adUnitId, e.advertisingId, e.userId}) {
        EXPECT_EQ(rows[0].find(secret), std::string::npos) << rows[0];
        // back() on an empty vector is undefined, so the test stops here if nothing was logged.
        ASSERT_FALSE(m_Calls.empty());
        // Searching the whole dumped entry finds a raw id in whichever field it might turn up.
        EXPECT_EQ(m_Calls.back().dump().find(secret), std::string::npos) << m_Calls.back().dump();
    }
    // The same id always gives the same fingerprint, so records can still be matched up.
    const std::string fingerprint = Rows("SELECT ad_unit_id FROM sdk_impressions")[0];
    EXPECT_EQ(m_Calls.back()["args"][0]["adUnitId"], fingerprint);
    TrackingManager::Instance().SendImpressionData(e);
    // There are two impressions by now; DISTINCT folds them into one row only if both got the same
    // fingerprint.
    EXPECT_EQ(Rows("SELECT DISTINCT ad_unit_id FROM sdk_impressions"), std::vector<std::string>{fingerprint});
}

TEST_F(SdkTrackingTest, FixedClockFollowsGameTime) {
    Config config = test::FourLevels();
    config.fixedClock = 1700000000;
    Start(config);
    // No tick has happened yet, so the stamp is the configured base itself.
    EXPECT_EQ(Utils::GetTimeStamp(), 1700000000);
    At(2.75);
    // The fraction of game time is cut off, not rounded: 1700000000 + 2.75 gives 1700000002.
    EXPECT_EQ(Utils::GetTimeStamp(), 1700000002);
    EXPECT_EQ(m_Calls.back(), json::parse(R"({"sdk":"Utils.GetTimeStamp","args":[],"result":1700000002})"));

    config.fixedClock = INT64_MAX;  // saturates instead of overflowing
    // Start takes the config by value, so changing the local copy does not reach the running
    // application and a new one is needed.
    Start(config);
    At(10);
    EXPECT_EQ(Utils::GetTimeStamp(), INT64_MAX);

    Start();  // the system clock: some time after this code was written
    EXPECT_GT(Utils::GetTimeStamp(), 1700000000);
}

TEST_F(SdkTrackingTest, CallLogRecordsArgumentsAndResults) {
    engine::World world;
    engine::GameObject* button = engine::GameObject::Create("CrossPromo_Finish");
    Config config = test::FourLevels();
    config.interstitialDelay = 0;
    config.rewardedOutcome = RewardedOutcome::Skipped;
    // The reference is valid only until the next Start or a reset of m_App, since both destroy the
    // application.
    GameApplication& app = Start(config);
    app.EnableLog(true);
    app.SetNativeBridge(std::make_unique<NativeBridge>());
    app.SetLevelToPlay(2);
    // With four levels, index 7 is out of range: the call returns false and level 2 stays
    // selected. Indexes count from zero, so GetLevelName below gives "Level_3".
    app.SetLevelToPlay(7);
    app.PlayedLevel(2);
    app.GetLevelName();
    app.ShowInterstitial([] {});
    // The missing closed callback is logged as null, yet the log still gets a "closed" entry for
    // this request.
    app.ShowRewardedVideo([](bool) {}, nullptr);
    TrackingManager::Instance().SendEvent("level_attempts_2", "Level_3");
    CrossPromo::UpdateButton(button, true);
    CrossPromo::UpdateButton(nullptr, true);
    // The ad callbacks are expected after all the direct calls, because they arrive with these
    // ticks and not inside the Show calls. Their request numbers, 1 and 2, tie them to the call
    // that caused them.
    At(0);
    At(1);

    const char* expected[] = {
        R"({"sdk":"EnableLog","args":[true],"result":null})",
        R"({"sdk":"SetNativeBridge","args":["android"],"result":null})",
        R"({"sdk":"SetLevelToPlay","args":[2],"result":true})",
        R"({"sdk":"SetLevelToPlay","args":[7],"result":false})",
        R"({"sdk":"PlayedLevel","args":[2],"result":false})",
        R"({"sdk":"GetLevelName","args":[],"result":"Level_3"})",
        R"({"sdk":"ShowInterstitial","args":["callback"],"result":null,"request":1})",
        R"({"sdk":"ShowRewardedVideo","args":["callback",null],"result":null,"request":2})",
        R"({"sdk":"TrackingManager.SendEvent","args":["level_attempts_2","Level_3"],"result":null})",
        R"({"sdk":"CrossPromo.UpdateButton","args":["CrossPromo_Finish",true],"result":null})",
        R"({"sdk":"CrossPromo.UpdateButton","args":[null,true],"result":null})",
        R"({"sdk":"ShowInterstitial","callback":"closed","args":[],"request":1})",
        R"({"sdk":"ShowRewardedVideo","callback":"rewarded","args":[false],"request":2})",
        R"({"sdk":"ShowRewardedVideo","callback":"closed","args":[],"request":2})",
    };
    // This has to be an ASSERT: the loop runs over m_Calls but indexes expected, so a longer log
    // would read past its end.
    ASSERT_EQ(m_Calls.size(), std::size(expected));
    // Both sides are compared as parsed JSON, so the order of keys in the text does not matter.
    for (size_t i = 0; i < m_Calls.size(); ++i) EXPECT_EQ(m_Calls[i], json::parse(expected[i])) << i;
    EXPECT_TRUE(m_Log.Has(LogLevel::Info, "sdk: cross-promotion button 'CrossPromo_Finish'"));
    EXPECT_TRUE(m_Log.Has(LogLevel::Warning, "UpdateButton without a button"));

    // Without an observer nothing is reported and nothing else changes.
    app.SetCallObserver(nullptr);
    m_Calls.clear();
    EXPECT_EQ(app.GetLevelIndex(), 2);
    EXPECT_TRUE(m_Calls.empty());
}

}  // namespace
}  // namespace sdk
