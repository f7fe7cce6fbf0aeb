// Level progress: the current level, the level to play, played levels, and that they last.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "engine/platform/SettingsStore.h"
#include "engine/platform/Sqlite.h"
#include "engine/scene/World.h"
#include "tests/engine/platform/TempDir.h"
#include "tests/sdk/SdkTestUtil.h"

namespace sdk {
namespace {

using engine::LogLevel;
using test::FourLevels;

class SdkProgressTest : public test::SdkTest {};

TEST_F(SdkProgressTest, LevelToPlayIsWhatTrackingSavingAndNextReferTo) {
    GameApplication& app = Start();
    EXPECT_EQ(app.Levels(), Config::NumberedLevels(4));
    app.BeginLevel();  // fresh install: the first level
    EXPECT_EQ(app.GetLevelIndex(), 0);
    EXPECT_EQ(app.GetLevelName(), "Level_1");

    ASSERT_TRUE(app.SetLevelToPlay(2));
    EXPECT_EQ(app.GetLevelToPlay(), 2);
    EXPECT_EQ(app.GetLevelIndex(), 2);
    EXPECT_EQ(app.GetLevelName(), "Level_3");
    app.SaveLevel();
    EXPECT_TRUE(app.PlayedLevel(2));
    EXPECT_FALSE(app.PlayedLevel(0));
    app.NextLevel();
    EXPECT_EQ(app.GetLevelIndex(), 3);
    EXPECT_EQ(app.GetLevelName(), "Level_4");
    app.NextLevel();  // after the last, back to the first
    EXPECT_EQ(app.GetLevelIndex(), 0);
    EXPECT_EQ(app.GetLevelName(), "Level_1");
    EXPECT_EQ(m_Log.Count(LogLevel::Warning), 0);

    // Refused: the level to play stays what it was.
    for (int id : {-1, 4, 1 << 30}) {
        EXPECT_FALSE(app.SetLevelToPlay(id));
        EXPECT_TRUE(m_Log.Has(LogLevel::Warning, "SetLevelToPlay(" + std::to_string(id) + ") refused")) << id;
        EXPECT_FALSE(app.PlayedLevel(id));
    }
    EXPECT_EQ(app.GetLevelToPlay(), 0);
}

TEST_F(SdkProgressTest, NamedLevelsAndEmptyList) {
    Config named;
    named.levels = std::vector<std::string>{"Intro_1", "Cave_2"};
    GameApplication& app = Start(named);
    app.NextLevel();
    EXPECT_EQ(app.GetLevelName(), "Cave_2");

    m_Log.Clear();
    GameApplication& empty = Start(Config{});  // no list configured at all
    EXPECT_TRUE(m_Log.Has(LogLevel::Warning, "no level list"));
    EXPECT_TRUE(empty.Levels().empty());
    EXPECT_EQ(empty.GetLevelName(), "Level_1");
    empty.SaveLevel();
    empty.NextLevel();
    EXPECT_FALSE(empty.SetLevelToPlay(0));
    EXPECT_EQ(empty.GetLevelIndex(), 0);
}

TEST_F(SdkProgressTest, ProgressSurvivesReopeningTheDatabase) {
    engine::test::TempDir dir;
    const auto file = dir.Path() / "settings.db";
    std::string error;
    m_Store = engine::SettingsStore::Open(file, &error);
    ASSERT_NE(m_Store, nullptr) << error;
    {
        GameApplication& app = Start();
        app.SaveLevel();
        app.NextLevel();
        app.SaveLevel();
        app.NextLevel();
        app.TurnOffAds();
        m_App.reset();
    }
    m_Store = engine::SettingsStore::Open(file, &error);
    ASSERT_NE(m_Store, nullptr) << error;
    GameApplication& app = Start();
    EXPECT_TRUE(app.PlayedLevel(0));
    EXPECT_TRUE(app.PlayedLevel(1));
    EXPECT_FALSE(app.PlayedLevel(2));
    EXPECT_EQ(app.GetLevelIndex(), 2);
    EXPECT_TRUE(app.AdsTurnedOff());
    EXPECT_EQ(m_Log.Count(LogLevel::Error), 0);
}

// Another hand points the SDK state's key index at the played levels' b-tree: a damage the
// open-time check cannot see, found by the next write to the state.
void PointStateIndexAtPlayedLevels(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "PRAGMA writable_schema=ON;"
                           "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = "
                           "'sdk_played_levels') WHERE name = 'sqlite_autoindex_sdk_state_1';"
                           "PRAGMA writable_schema=OFF; PRAGMA schema_version = 1000;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
}

TEST_F(SdkProgressTest, DamageFoundByAnSdkWriteRebuildsTheDatabase) {
    engine::test::TempDir dir;
    const auto file = dir.Path() / "settings.db";
    std::string error;
    m_Store = engine::SettingsStore::Open(file, &error);
    ASSERT_NE(m_Store, nullptr) << error;
    engine::SettingsStore::SetCurrent(m_Store.get());
    m_Store->SetInt("MoneyMoney", 250);
    GameApplication& app = Start();
    app.SaveLevel();
    ASSERT_TRUE(app.SetLevelToPlay(2));
    PointStateIndexAtPlayedLevels(file);

    m_Log.Clear();
    app.SetLevelToPlay(3);  // found damaged: this write is lost, and says so
    EXPECT_TRUE(m_Log.Has(LogLevel::Error, "could not save 'current_level' = 3")) << m_Log.Lines().size();
    EXPECT_TRUE(m_Log.Has(LogLevel::Error, "was damaged"));
    m_Log.Clear();
    app.SetLevelToPlay(1);  // the rebuilt file takes writes again
    EXPECT_EQ(m_Log.Count(LogLevel::Error), 0);
    m_App.reset();
    m_Store = engine::SettingsStore::Open(file, &error);
    ASSERT_NE(m_Store, nullptr) << error;
    EXPECT_EQ(m_Log.Count(LogLevel::Error), 0) << "the rebuilt file passes the open-time check";
    EXPECT_EQ(m_Store->GetInt("MoneyMoney"), 250);
    GameApplication& again = Start();
    EXPECT_TRUE(again.PlayedLevel(0));
    EXPECT_EQ(again.GetLevelIndex(), 1);
}

TEST_F(SdkProgressTest, DamageFoundInsideAFramesWriteBatchRebuildsWithTheBatchsSettings) {
    engine::test::TempDir dir;
    const auto file = dir.Path() / "settings.db";
    std::string error;
    m_Store = engine::SettingsStore::Open(file, &error);
    ASSERT_NE(m_Store, nullptr) << error;
    engine::SettingsStore::SetCurrent(m_Store.get());
    GameApplication& app = Start();
    app.SaveLevel();
    PointStateIndexAtPlayedLevels(file);

    m_Log.Clear();
    {
        engine::WriteBatch frame(m_Store->Handle());
        m_Store->SetInt("MoneyMoney", 300);  // in the batch's transaction
        app.SetLevelToPlay(2);               // finds the damage: the batch is given up, the file rebuilt
    }
    EXPECT_TRUE(m_Log.Has(LogLevel::Error, "was damaged"));
    EXPECT_TRUE(m_Log.Has(LogLevel::Error, "were not saved")) << "the given-up batch says so";
    m_Log.Clear();
    app.SetLevelToPlay(1);
    EXPECT_EQ(m_Log.Count(LogLevel::Error), 0) << "the rebuilt file takes writes again";
    m_App.reset();
    m_Store = engine::SettingsStore::Open(file, &error);
    ASSERT_NE(m_Store, nullptr) << error;
    EXPECT_EQ(m_Log.Count(LogLevel::Error), 0) << "the rebuilt file passes the open-time check";
    EXPECT_EQ(m_Store->GetInt("MoneyMoney"), 300) << "the batch's setting was rewritten from memory";
}

TEST_F(SdkProgressTest, ConfiguredProgressReplacesTheStoredOne) {
    GameApplication& first = Start();
    first.SaveLevel();
    first.SetLevelToPlay(3);

    Config seeded = FourLevels();
    seeded.playedLevels = std::vector<int>{1, 2, 9};  // 9 is not a level: warned, skipped
    seeded.currentLevel = 2;
    Start(seeded);
    EXPECT_TRUE(m_Log.Has(LogLevel::Warning, "played level 9"));
    // Seeding writes through: a plain start afterwards sees the seeded progress.
    GameApplication& app = Start();
    EXPECT_FALSE(app.PlayedLevel(0));
    EXPECT_TRUE(app.PlayedLevel(1));
    EXPECT_TRUE(app.PlayedLevel(2));
    EXPECT_EQ(app.GetLevelIndex(), 2);

    // A list that shrank below the stored current level starts over at the first.
    Config shorter;
    shorter.levels = Config::NumberedLevels(2);
    EXPECT_EQ(Start(shorter).GetLevelIndex(), 0);
    EXPECT_TRUE(m_Log.Has(LogLevel::Warning, "stored current level 2"));
}

TEST_F(SdkProgressTest, UnusableTablesKeepProgressForTheRun) {
    // Another module's table under our name: the SDK must say so and carry on in memory.
    ASSERT_EQ(sqlite3_exec(m_Store->Handle(), "CREATE TABLE sdk_played_levels(name TEXT)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    GameApplication& app = Start();
    EXPECT_TRUE(m_Log.Has(LogLevel::Error, "progress lasts for this run only"));
    app.SaveLevel();
    app.NextLevel();
    EXPECT_TRUE(app.PlayedLevel(0));
    EXPECT_EQ(app.GetLevelIndex(), 1);

    m_Log.Clear();
    m_App.reset();
    m_App = std::make_unique<GameApplication>(FourLevels(), nullptr);
    EXPECT_TRUE(m_Log.Has(LogLevel::Warning, "no settings database"));
    m_App->SaveLevel();
    EXPECT_TRUE(m_App->PlayedLevel(0));
}

TEST_F(SdkProgressTest, LoadingTakesLoadTimeOfGameTime) {
    Config config = FourLevels();
    config.loadTime = 0.25;
    GameApplication& app = Start(config);
    At(1.0);
    EXPECT_FALSE(app.IsLoaded());
    app.Load();
    EXPECT_FALSE(app.IsLoaded());
    At(1.125);
    EXPECT_FALSE(app.IsLoaded());
    At(1.25);
    EXPECT_TRUE(app.IsLoaded());
    app.Load();
    EXPECT_TRUE(m_Log.Has(LogLevel::Warning, "Load called again"));
    EXPECT_TRUE(app.IsLoaded());

    // Zero load time still waits for a Tick: the game polls, it is never told inside Load.
    config.loadTime = 0;
    GameApplication& quick = Start(config);
    quick.Load();
    EXPECT_FALSE(quick.IsLoaded());
    At(0);
    EXPECT_TRUE(quick.IsLoaded());
}

TEST_F(SdkProgressTest, FrameHookTicksOnTheWorldsTime) {
    engine::World world;
    Config config = FourLevels();
    config.interstitialDelay = 0.5;
    GameApplication& app = Start(config);
    app.InstallFrameHook(world);
    world.Step(0.25f);
    app.Load();  // at 0.25: loaded from the first frame with time >= 0.5
    int closes = 0;
    app.ShowInterstitial([&] { ++closes; });
    world.Step(0.125f);
    EXPECT_FALSE(app.IsLoaded());
    world.Step(0.125f);
    EXPECT_TRUE(app.IsLoaded());
    EXPECT_EQ(closes, 0);
    EXPECT_DOUBLE_EQ(app.CurrentAd().secondsLeft, 0.25);
    world.Step(0.25f);
    EXPECT_EQ(closes, 1);
    app.UninstallFrameHook();
    app.ShowInterstitial([&] { ++closes; });
    world.Step(1.0f);
    EXPECT_EQ(closes, 1);  // nothing ticks it any more
    At(world.time());
    EXPECT_EQ(closes, 2);
}

}  // namespace
}  // namespace sdk
