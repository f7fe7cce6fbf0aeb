// The real game with its ad configuration: keys and ids never reach the log, the trace or the
// tracking tables in the clear, and a key of the wrong form stops the run with one line.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A file that cannot be opened gives an empty string and no error, so a search for something
// absent would pass on it.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives the command's exit code, or -1 when the shell did not end by a normal exit.
int Shell(const std::string& cmd) {
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every text value of every table of the database, one line per row.
std::string DumpTables(const fs::path& db) {
    sqlite3* h = nullptr;
    std::string out;
    // Opened read-only, so looking at the database can neither create nor change it.
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, so it has to be closed on
        // this path too; closing null does nothing.
        sqlite3_close(h);
        return out;
    }
    std::vector<std::string> tables;
    // A lambda without captures converts to the plain C callback SQLite wants, so the vector
    // travels through the void pointer. Returning 0 lets the query go on; another value would
    // abort it.
    sqlite3_exec(
        h, "SELECT name FROM sqlite_master WHERE type = 'table'",
        [](void* t, int, char** v, char**) {
            static_cast<std::vector<std::string>*>(t)->push_back(v[0]);
            return 0;
        },
        &tables, nullptr);
    for (const std::string& t : tables) {
        sqlite3_exec(
            h, ("SELECT * FROM \"" + t + "\"").c_str(),
            [](void* o, int n, char** v, char**) {
                auto* s = static_cast<std::string*>(o);
                // Values arrive as text, with SQL NULL as a null pointer, written here as nothing.
                // Each value is followed by "|", so a row of user_id and X becomes "user_id|X|",
                // the form the test below searches for.
                for (int i = 0; i < n; ++i) *s += std::string(v[i] ? v[i] : "") + "|";
                *s += "\n";
                return 0;
            },
            &out, nullptr);
    }
    sqlite3_close(h);
    return out;
}

// Reads one id from the game's device_ids table. The result is empty if the database does not open
// or holds no such row.
std::string DeviceId(const fs::path& db, const char* name) {
    sqlite3* h = nullptr;
    std::string value;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h, "SELECT value FROM device_ids WHERE name = ?1", -1, &s, nullptr);
        // SQLITE_STATIC makes SQLite use the caller's text without a copy, which works because the
        // statement is finalized before this function returns.
        sqlite3_bind_text(s, 1, name, -1, SQLITE_STATIC);
        // The column's text belongs to the statement and is gone after the finalize; the
        // assignment copies it in time.
        if (sqlite3_step(s) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(h);
    return value;
}

class AdsRunTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(m_Dir); }
    void TearDown() override { fs::remove_all(m_Dir); }
    const fs::path m_Dir = fs::temp_directory_path() / ("quillo-ads-run-" + std::to_string(::getpid()));
};

// Plays a real run, gathers the keys from the shipped configuration and the ids from the run's own
// database, then looks for each of them in all that the run wrote.
TEST_F(AdsRunTest, KeysAndIdsStayOutOfLogTraceAndTables) {
    const fs::path data = m_Dir / "data";
    const std::string cmd = std::string(QUILLO_EXE) + " --headless --autoplay=4 --data-dir " + data.string() +
                            " --trace " + (m_Dir / "trace.jsonl").string() + " >" +
                            (m_Dir / "out.txt").string() + " 2>" + (m_Dir / "err.txt").string();
    ASSERT_EQ(Shell(cmd), 0) << ReadAll(m_Dir / "err.txt");

    const json ads = json::parse(ReadAll(fs::path(QUILLO_SOURCE_DIR) / "content/Config/Ads.json"));
    std::vector<std::string> secrets = {ads["attributionApiKey"], ads["adRevenueAppKey"],
                                        ads["bannerAdUnits"][0], ads["interstitialAdUnits"][0],
                                        ads["rewardedVideoAdUnits"][0]};
    const fs::path db = data / "settings.db";
    secrets.push_back(DeviceId(db, "advertising_id"));
    secrets.push_back(DeviceId(db, "user_id"));
    // The user id was added last. An empty string is found at position 0 of any text, so without
    // this check a missing id would show up as a leak.
    ASSERT_FALSE(secrets.back().empty());

    const std::string trace = ReadAll(m_Dir / "trace.jsonl");
    const std::string said = ReadAll(m_Dir / "out.txt") + ReadAll(m_Dir / "err.txt");
    const std::string tables = DumpTables(db);
    for (const std::string& secret : secrets) {
        EXPECT_EQ(trace.find(secret), std::string::npos) << secret;
        EXPECT_EQ(said.find(secret), std::string::npos) << secret;
        // The device ids' own table holds them; no other row does.
        const size_t own = tables.find("|" + secret + "|");
        // Cuts out just the first place where the secret is a whole value. In "user_id|X|" the
        // match starts at 7, the part before it ends there, and the rest resumes at the closing
        // bar, leaving "user_id|". A second copy stays in and fails the test. A secret that is no
        // whole value is searched for in the full text.
        const std::string others = own == std::string::npos
                                       ? tables
                                       : tables.substr(0, own) + tables.substr(own + 1 + secret.size());
        EXPECT_EQ(others.find(secret), std::string::npos) << secret;
    }

    // The run reached the stand-ins, and each impression has its own line with the 19 fields.
    int impressions = 0, shows = 0;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const json j = json::parse(line);
        if (j.contains("impression")) {
            ++impressions;
            EXPECT_EQ(j["impression"].size(), 19u) << line;
            EXPECT_EQ(j["impression"]["platform"], "android");
            // Searching backwards from position 0 can match only there, so this asks whether the
            // text starts with '#'.
            EXPECT_EQ(j["impression"]["adUnitId"].get<std::string>().rfind("#", 0), 0u) << line;
        }
        if (j.value("sdk", "") == "Ads_ShowRewardedVideo") {
            ++shows;
            const std::string unit = j["args"][0];
            // 17 characters are the '#' and the 16 hex digits that MaskId writes.
            EXPECT_TRUE(unit.size() == 17 && unit[0] == '#') << line;  // masked
        }
    }
    // The checks in the loop prove nothing if no such line came up, so both kinds must have
    // occurred.
    EXPECT_GT(impressions, 0);
    EXPECT_GT(shows, 0);
}

// Writes a configuration with a bad key into the data directory and expects the game to refuse it
// with exit code 3.
TEST_F(AdsRunTest, AKeyOfTheWrongFormStopsTheRunWithOneLine) {
    const fs::path data = m_Dir / "bad";
    fs::create_directories(data);
    // Breaks the rule in several ways: 33 characters instead of 32, lower case, and hyphens.
    const std::string value = "lowercase-key-that-is-not-allowed";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the game starts.
    std::ofstream(data / "Ads.json") << json({{"attributionApiKey", value}}).dump();
    const std::string cmd = std::string(QUILLO_EXE) + " --headless --frames 4 --data-dir " + data.string() +
                            " >" + (m_Dir / "out.txt").string() + " 2>" + (m_Dir / "err.txt").string();
    EXPECT_EQ(Shell(cmd), 3);
    const std::string err = ReadAll(m_Dir / "err.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("Ads.json"), std::string::npos) << err;
    EXPECT_NE(err.find("\"attributionApiKey\" must be 32 upper-case letters and digits"), std::string::npos)
        << err;
    // The message names the file, the field and the rule, but must not repeat the rejected value.
    EXPECT_EQ(err.find(value), std::string::npos) << err;
}

}  // namespace
