/*
 * Runs the Statement wrapper against real SQLite databases, in memory for the first two tests and
 * in a settings file on disk for the last. The in-memory tests share a fixture that opens a new
 * connection with one empty table, then bind, step and read statements while a LogCapture collects
 * what they report. The last test reaches its connection through SettingsStore and runs statements
 * of its own on it. Statements have to be gone before their connection closes, so they live in
 * test bodies or inner scopes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "engine/platform/SettingsStore.h"
#include "engine/platform/Sqlite.h"
#include "engine/runtime/Log.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

class StatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &m_Db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(m_Db, "CREATE TABLE t(id INTEGER PRIMARY KEY, big INTEGER, name TEXT UNIQUE)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    // The test body's locals are already destroyed here. sqlite3_close answers SQLITE_BUSY while a
    // prepared statement is still open, so a leaked one fails the test.
    void TearDown() override { EXPECT_EQ(sqlite3_close(m_Db), SQLITE_OK); }  // all statements finalized

    sqlite3* m_Db = nullptr;
};

TEST_F(StatementTest, BindStepReadAndReuse) {
    LogCapture log;
    {
        Statement insert(m_Db, "INSERT INTO t(id, big, name) VALUES(?1, ?2, ?3)");
        ASSERT_TRUE(insert.IsValid());
        // 2^40 is above INT_MAX and its low 32 bits are all zero, so a ColumnInt that merely
        // truncated would return 0.
        const int64_t big = int64_t{1} << 40;
        // Parameters count from 1, while the columns read below count from 0. The explicit length
        // 3 carries the text past its embedded NUL.
        EXPECT_TRUE(insert.BindInt(1, 1) && insert.BindInt64(2, big) &&
                    insert.BindText(3, std::string("a\0b", 3)));
        EXPECT_TRUE(insert.Run());
        // Run resets and clears the bindings: the next row binds afresh and leaves `big` NULL.
        EXPECT_TRUE(insert.BindInt(1, 2) && insert.BindText(3, "second"));
        EXPECT_TRUE(insert.Run());

        Statement select(m_Db, "SELECT big, name FROM t ORDER BY id");
        ASSERT_EQ(select.Step(), Statement::StepResult::Row);
        EXPECT_EQ(select.ColumnCount(), 2);
        EXPECT_EQ(select.ColumnInt64(0), big);
        EXPECT_EQ(select.ColumnInt(0), INT_MAX);  // clamped, not cut to the low 32 bits
        EXPECT_EQ(select.ColumnText(1), std::string("a\0b", 3));
        ASSERT_EQ(select.Step(), Statement::StepResult::Row);
        EXPECT_EQ(select.ColumnType(0), SQLITE_NULL);
        EXPECT_EQ(select.ColumnText(1), "second");
        EXPECT_EQ(select.Step(), Statement::StepResult::Done);
        select.Reset();
        EXPECT_EQ(select.Step(), Statement::StepResult::Row);  // from the top again
    }
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(StatementTest, FailuresAreLoggedOnceOrKeptWhenQuiet) {
    LogCapture log;
    Statement bad(m_Db, "SELEKT 1");
    EXPECT_FALSE(bad.IsValid());
    EXPECT_EQ(log.Count(LogLevel::Error, "SELEKT"), 1);
    EXPECT_EQ(bad.Step(), Statement::StepResult::Error);            // harmless, and still said
    EXPECT_FALSE(Statement(m_Db, "SELECT 1; SELECT 2").IsValid());  // the second would be dropped silently

    log.Clear();
    Statement insert(m_Db, "INSERT INTO t(name) VALUES(?1)");
    ASSERT_TRUE(insert.BindText(1, "dup") && insert.Run());
    ASSERT_TRUE(insert.BindText(1, "dup"));
    EXPECT_FALSE(insert.Run());
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Has(LogLevel::Error, "'dup'")) << log.Lines().at(0).msg;  // names the value
    // The low byte is the primary result code; SQLITE_CONSTRAINT_UNIQUE, for example, is 2067, and
    // 2067 & 0xff is 19, SQLITE_CONSTRAINT.
    EXPECT_EQ(insert.LastCode() & 0xff, SQLITE_CONSTRAINT);

    log.Clear();
    Statement select(m_Db, "SELECT name FROM t");
    EXPECT_EQ(select.ColumnInt(0), 0);  // no row yet
    ASSERT_EQ(select.Step(), Statement::StepResult::Row);
    EXPECT_EQ(select.ColumnInt(1), 0);
    EXPECT_EQ(select.ColumnText(-1), "");
    // One error for each bad read: before the first Step, column 1 of a one-column row, and column
    // -1.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);

    log.Clear();
    Statement quiet(m_Db, "INSERT INTO t(name) VALUES('dup')", Statement::Report::Quiet);
    EXPECT_FALSE(quiet.Run());
    EXPECT_EQ(quiet.LastCode() & 0xff, SQLITE_CONSTRAINT);
    EXPECT_NE(quiet.LastError().find("UNIQUE"), std::string::npos) << quiet.LastError();
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST(SettingsStoreHandleTest, OtherModulesKeepTheirTablesInTheSameFile) {
    test::TempDir dir;
    const std::filesystem::path file = dir.Path() / "settings.db";
    std::string error;
    {
        // This scope destroys the insert first and the store after it, so the reopening below has
        // to find both tables in the file.
        auto store = SettingsStore::Open(file, &error);
        ASSERT_NE(store, nullptr) << error;
        ASSERT_TRUE(
            Statement(store->Handle(), "CREATE TABLE progress(level TEXT PRIMARY KEY, stars INTEGER)").Run());
        Statement insert(store->Handle(), "INSERT INTO progress VALUES(?1, ?2)");
        ASSERT_TRUE(insert.BindText(1, "Level_3") && insert.BindInt(2, 2) && insert.Run());
        store->SetInt("Coins", 10);
    }
    auto store = SettingsStore::Open(file, &error);
    ASSERT_NE(store, nullptr) << error;
    Statement select(store->Handle(), "SELECT stars FROM progress WHERE level = 'Level_3'");
    ASSERT_EQ(select.Step(), Statement::StepResult::Row);
    EXPECT_EQ(select.ColumnInt(0), 2);
    EXPECT_EQ(store->GetInt("Coins"), 10);
}

}  // namespace
}  // namespace engine
