// Headless frames that tell nobody anything hold their settings writes in one transaction; a
// frame that tells something, the hold limit and the run's end put them on disk.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/GameSession.h"
#include "engine/platform/Paths.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"

namespace {

namespace fs = std::filesystem;

class HeadlessWrites : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quillo-held-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Log::SetStderr(false);
        quillo::Options o;
        o.headless = true;
        o.contentDir = QUILLO_SOURCE_DIR "/content";
        o.dataDir = (dir / "data").string();
        o.frames = 1'000'000;  // else a bare headless run ends after a few frames
        session = std::make_unique<quillo::GameSession>(o, 1.0 / 64);
        ASSERT_EQ(session->Open(), 0);
        ASSERT_EQ(session->Start(), 0);
        for (int i = 0; i < 200 && !engine::GameObject::Find("Managers"); ++i) Step();
        Step(2);
    }
    void TearDown() override {
        session.reset();
        engine::Log::SetStderr(true);
        fs::remove_all(dir);
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) ASSERT_FALSE(session->Step().has_value());
    }
    // What another reader of the file sees: committed values only.
    std::optional<int> OnDisk(const char* key) const {
        sqlite3* db = nullptr;
        std::optional<int> value;
        if (sqlite3_open_v2(engine::SettingsFile(dir / "data").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr);
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return value;
    }

    fs::path dir;
    std::unique_ptr<quillo::GameSession> session;
};

TEST_F(HeadlessWrites, WaitForAFrameThatTellsSomething) {
    engine::SettingsStore::Current()->SetInt("HeldProbe", 7);
    Step(3);
    EXPECT_EQ(OnDisk("HeldProbe"), std::nullopt);
    EXPECT_EQ(engine::SettingsStore::Current()->GetInt("HeldProbe"), 7);  // the game sees it at once

    // A log line that goes somewhere (here a sink; stderr is off) tells.
    const int sink = engine::Log::AddSink([](engine::LogLevel, std::string_view) {});
    engine::Log::Warning("something to tell");
    engine::Log::RemoveSink(sink);
    Step();
    EXPECT_EQ(OnDisk("HeldProbe"), 7);
}

TEST_F(HeadlessWrites, CommitWithinTheHoldLimitAndAtTheEnd) {
    engine::SettingsStore::Current()->SetInt("HeldProbe", 1);
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Step();
    EXPECT_EQ(OnDisk("HeldProbe"), 1);

    engine::SettingsStore::Current()->SetInt("HeldProbe", 2);
    Step();
    EXPECT_EQ(OnDisk("HeldProbe"), 1);
    session->Finish(0, "headless", true);
    EXPECT_EQ(OnDisk("HeldProbe"), 2);
}

}  // namespace
