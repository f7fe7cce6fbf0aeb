// Device ids: made once, kept in the settings database, the same across runs, never logged.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/platform/DeviceInfo.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Log.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

// Accepts lowercase hex only, with 4 as the version digit and 8, 9, a or b as the variant digit.
// regex_match must cover the whole string, so extra text before or after the id fails.
bool IsUuid4(const std::string& s) {
    static const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return std::regex_match(s, kUuid);
}

// The current store, the random source and the ids kept for a run are static state. They are reset
// around each test, so no test sees ids or a generator left by another.
class DeviceInfoTest : public ::testing::Test {
protected:
    void SetUp() override { DeviceInfo::ForgetRunIds(); }
    void TearDown() override {
        SettingsStore::SetCurrent(nullptr);
        DeviceInfo::SetRandomSource(nullptr);
        DeviceInfo::ForgetRunIds();
    }

    // Opens the same file on each call and makes it current. SetCurrent is given a plain pointer,
    // so the caller has to hold on to the returned store for as long as ids are to be read from
    // it.
    std::unique_ptr<SettingsStore> Open() {
        std::string error;
        auto store = SettingsStore::Open(m_Dir.Path() / "settings.db", &error);
        EXPECT_NE(store, nullptr) << error;
        SettingsStore::SetCurrent(store.get());
        return store;
    }

    // Every log line of the test, to prove the ids never appear in it.
    LogCapture m_Log;
    test::TempDir m_Dir;
};

TEST_F(DeviceInfoTest, IdsAreMadeOnceAndSurviveAReopen) {
    std::string ad, user;
    {
        // The inner scope closes the store, so the second Open has to find the ids in the file.
        auto store = Open();
        ad = DeviceInfo::AdvertisingId();
        user = DeviceInfo::UserId();
        EXPECT_TRUE(IsUuid4(ad)) << ad;
        EXPECT_TRUE(IsUuid4(user)) << user;
        EXPECT_NE(ad, user);
        EXPECT_EQ(DeviceInfo::AdvertisingId(), ad);
        // The integer settings are not touched.
        EXPECT_FALSE(store->HasKey("advertising_id"));
    }
    auto store = Open();
    EXPECT_EQ(DeviceInfo::AdvertisingId(), ad);
    EXPECT_EQ(DeviceInfo::UserId(), user);
    for (const auto& line : m_Log.Lines()) {
        EXPECT_EQ(line.msg.find(ad), std::string::npos) << line.msg;
        EXPECT_EQ(line.msg.find(user), std::string::npos) << line.msg;
    }
}

TEST_F(DeviceInfoTest, MalformedStoredIdIsReplacedWithoutLoggingEither) {
    auto store = Open();
    // Asking for the id first creates the row. Without it the UPDATE below would match nothing and
    // still report success.
    const std::string first = DeviceInfo::UserId();
    char* message = nullptr;
    ASSERT_EQ(
        sqlite3_exec(store->Handle(), "UPDATE device_ids SET value = 'not-an-id' WHERE name = 'user_id'",
                     nullptr, nullptr, &message),
        SQLITE_OK)
        << (message ? message : "");
    const std::string second = DeviceInfo::UserId();
    EXPECT_TRUE(IsUuid4(second)) << second;
    // The replacement was stored: asking again gives the same id, and the warning count stays at
    // one.
    EXPECT_EQ(DeviceInfo::UserId(), second);
    EXPECT_EQ(m_Log.Count(LogLevel::Warning, "malformed"), 1);
    EXPECT_FALSE(m_Log.Has(LogLevel::Warning, "not-an-id"));
    EXPECT_FALSE(m_Log.Has(LogLevel::Warning, first));
}

TEST_F(DeviceInfoTest, WithoutAStoreIdsLastForTheRunWithOneWarning) {
    const std::string ad = DeviceInfo::AdvertisingId();
    EXPECT_TRUE(IsUuid4(ad));
    // The second request must return the id kept for this run, and must not repeat the warning.
    EXPECT_EQ(DeviceInfo::AdvertisingId(), ad);
    EXPECT_EQ(m_Log.Count(LogLevel::Warning, "no settings store"), 1);
    EXPECT_FALSE(m_Log.Has(LogLevel::Warning, ad));
}

TEST_F(DeviceInfoTest, RandomSourceMakesIdsReproducible) {
    uint64_t next = 0;
    // The lambda holds next by reference, so setting it back to 0 replays the same sequence. The
    // first value is 0, which has no version or variant bits of its own.
    DeviceInfo::SetRandomSource([&] { return next++ * 0x9E3779B97F4A7C15ull; });
    const std::string a = DeviceInfo::AdvertisingId();
    // Without forgetting the id, the next call could return the remembered one and prove nothing
    // about the generator.
    DeviceInfo::ForgetRunIds();
    next = 0;
    EXPECT_EQ(DeviceInfo::AdvertisingId(), a);
    EXPECT_TRUE(IsUuid4(a)) << a;  // version and variant bits are forced whatever the source gives
}

TEST_F(DeviceInfoTest, ApplicationIdAcceptsOnlyPackageNames) {
    // The identifier is static state too, so the test puts the old one back at the end.
    const std::string before = DeviceInfo::ApplicationId();
    EXPECT_TRUE(DeviceInfo::SetApplicationId("com.example.puzzle_game2"));
    EXPECT_EQ(DeviceInfo::ApplicationId(), "com.example.puzzle_game2");
    // Covers a missing dot, empty parts at the start, middle and end, a part starting with a
    // digit, and characters outside the allowed set. Each must leave the earlier identifier in
    // place and log one warning.
    for (const char* bad :
         {"", "game", "com..game", "com.1game", ".com.game", "com.game.", "com.ga me", "com/game"}) {
        EXPECT_FALSE(DeviceInfo::SetApplicationId(bad)) << bad;
    }
    EXPECT_EQ(DeviceInfo::ApplicationId(), "com.example.puzzle_game2");
    EXPECT_EQ(m_Log.Count(LogLevel::Warning, "application identifier"), 8);
    DeviceInfo::SetApplicationId(before);
}

}  // namespace
}  // namespace engine
