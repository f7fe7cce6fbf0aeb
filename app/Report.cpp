// quillo-report DATA_DIR... [--html FILE]: the balancing report. Adds up what the runs of one or
// many data folders recorded (BalanceLog's table in each settings database) per level and
// puzzle, with SQLite's own aggregation: each folder is attached read-only and summed into an
// in-memory table; no rows are copied. Prints a table; --html writes one self-contained page
// with the funnel per level and the wrong-answer rate per puzzle.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/ReportPage.h"
#include "engine/platform/Paths.h"

namespace {

using quillo::report::Row;

constexpr const char* kUsage = "usage: quillo-report DATA_DIR... [--html FILE]\n";

// Hands the exit code back so that main can fail in a single return. Code 2 is used for a bad
// command line and 4 for trouble with a database or file.
int Fail(int code, const std::string& line) {
    std::fprintf(stderr, "quillo-report: %s\n", line.c_str());
    return code;
}

bool Exec(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    *error = message ? message : sqlite3_errmsg(db);
    // SQLite allocated the text, so it must be freed by SQLite, after the copy into `error`.
    // Freeing null does nothing.
    sqlite3_free(message);
    return false;
}

// A read-only URI for `path`: the characters URIs give a meaning to are escaped.
std::string ReadOnlyUri(const std::filesystem::path& path) {
    std::string uri = "file:";
    for (char c : std::filesystem::absolute(path).string()) {
        // A folder "run#2" becomes "run%232"; left alone, the "#" would end the file name. The
        // percent sign is escaped as well, or "%41" in a real name would be decoded to "A".
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    // Added after the escaping, so this "?" keeps its meaning as the start of the parameters. In
    // read-only mode a missing file is an error and is not created.
    return uri + "?mode=ro";
}

// One prepared statement, finalized on every path.
struct Stmt {
    // Stays null when the SQL does not compile. Finalizing null does nothing, and stepping it
    // reports an error.
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
};

// One row per level and puzzle pair. The primary key is what kAddFolder's conflict clause relies
// on to find a pair that an earlier folder already added.
constexpr const char* kTotals =
    "CREATE TABLE totals(level INTEGER NOT NULL, puzzle INTEGER NOT NULL, attempts INTEGER NOT NULL, "
    "completions INTEGER NOT NULL, rights INTEGER NOT NULL, wrongs INTEGER NOT NULL, "
    "continues_video INTEGER NOT NULL, continues_coins INTEGER NOT NULL, premium_unlocks INTEGER NOT NULL, "
    "interstitials INTEGER NOT NULL, rewarded_videos INTEGER NOT NULL, impressions INTEGER NOT NULL, "
    "revenue REAL NOT NULL, PRIMARY KEY(level, puzzle))";

// A comparison is 1 or 0 in SQLite, so SUM(kind = 'right') counts the matching moments. Pairs
// already present are added up: 3 attempts from one folder and 2 from the next make 5. TOTAL gives
// 0.0 where SUM would give NULL, which the NOT NULL revenue column would refuse. "WHERE true" must
// stay, since without it the parser takes the ON of ON CONFLICT for a join condition.
constexpr const char* kAddFolder =
    "INSERT INTO totals SELECT level, puzzle, SUM(kind = 'attempt'), SUM(kind = 'completion'), "
    "SUM(kind = 'right'), SUM(kind = 'wrong'), SUM(kind = 'continue_video'), SUM(kind = 'continue_coins'), "
    "SUM(kind = 'premium_unlock'), SUM(kind = 'interstitial'), SUM(kind = 'rewarded'), "
    "SUM(kind = 'impression'), TOTAL(CASE WHEN kind = 'impression' THEN revenue END) "
    "FROM src.balance_moments WHERE true GROUP BY level, puzzle "
    "ON CONFLICT(level, puzzle) DO UPDATE SET attempts = attempts + excluded.attempts, "
    "completions = completions + excluded.completions, rights = rights + excluded.rights, "
    "wrongs = wrongs + excluded.wrongs, continues_video = continues_video + excluded.continues_video, "
    "continues_coins = continues_coins + excluded.continues_coins, "
    "premium_unlocks = premium_unlocks + excluded.premium_unlocks, "
    "interstitials = interstitials + excluded.interstitials, "
    "rewarded_videos = rewarded_videos + excluded.rewarded_videos, "
    "impressions = impressions + excluded.impressions, revenue = revenue + excluded.revenue";

// Per level: the level's own attempts and completions, everything else summed over its rows.
// Per puzzle (rows with answers): attempts are answers given, completions right answers.
constexpr const char* kRows =
    "SELECT level, -1, SUM(attempts), SUM(completions), SUM(wrongs), SUM(continues_video), "
    "SUM(continues_coins), SUM(premium_unlocks), SUM(interstitials), SUM(rewarded_videos), SUM(impressions), "
    "TOTAL(revenue) FROM totals GROUP BY level "
    "UNION ALL SELECT level, puzzle, rights + wrongs, rights, wrongs, continues_video, continues_coins, "
    "premium_unlocks, interstitials, rewarded_videos, impressions, revenue FROM totals "
    "WHERE rights + wrongs > 0 ORDER BY 1, 2";

bool HasTable(sqlite3* db, std::string* error) {
    Stmt q(db, "SELECT count(*) FROM src.sqlite_master WHERE type = 'table' AND name = 'balance_moments'");
    // False can mean a failed query or just an absent table; `error` is set only for the failure,
    // and main tells the two apart by it.
    if (!q.s || sqlite3_step(q.s) != SQLITE_ROW) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    return sqlite3_column_int(q.s, 0) > 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> folders;
    std::string html;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--html" || arg.rfind("--html=", 0) == 0) {
            if (arg == "--html") {
                if (i + 1 >= argc) return Fail(2, "--html needs a file name");
                // Steps over the file name, so the loop does not take it for a data folder.
                html = argv[++i];
            } else {
                // Skips the 7 characters of "--html=". An empty rest is caught by the check that
                // follows.
                html = arg.substr(7);
            }
            if (html.empty()) return Fail(2, "--html needs a file name");
            continue;
        }
        // Only a double dash marks an unknown option, so "-x" is taken as a folder name.
        if (arg.rfind("--", 0) == 0) return Fail(2, "unknown option " + arg + "\n" + kUsage);
        folders.emplace_back(arg);
    }
    if (folders.empty()) return Fail(2, std::string("no data folder given\n") + kUsage);

    sqlite3* db = nullptr;
    // The URI flag also governs ATTACH: without it the "file:...?mode=ro" names built below would
    // be read as plain file names.
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                        nullptr) != SQLITE_OK) {
        // SQLite can hand out a connection even when opening fails, and it has to be closed all
        // the same.
        sqlite3_close(db);
        return Fail(4, "cannot open an in-memory database");
    }
    // Every statement lives in a scope inside this one, so all are finalized before the connection
    // closes, as sqlite3_close requires.
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    std::string error;
    if (!Exec(db, kTotals, &error)) return Fail(4, error);

    int used = 0;
    for (const std::filesystem::path& folder : folders) {
        const std::filesystem::path file = engine::SettingsFile(folder);
        std::error_code ec;
        // The overload with an error code does not throw, so a path that cannot be examined ends
        // in the same message as a missing file.
        if (!std::filesystem::is_regular_file(file, ec)) {
            return Fail(4, folder.string() + ": no settings database " + file.filename().string() + " there");
        }
        // The name is bound as a parameter, so quotes in a path need no SQL escaping.
        Stmt attach(db, "ATTACH DATABASE ?1 AS src");
        const std::string uri = ReadOnlyUri(file);
        sqlite3_bind_text(attach.s, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(attach.s) != SQLITE_DONE)
            return Fail(4, folder.string() + ": " + sqlite3_errmsg(db));
        bool has = HasTable(db, &error);
        if (has && !Exec(db, kAddFolder, &error)) has = false;
        // `error` decides here, not `has`: an absent table leaves it empty, and the folder is then
        // skipped with a note instead of ending the run.
        if (!error.empty()) {
            Exec(db, "DETACH DATABASE src", &error);
            return Fail(4, file.string() + ": " + error);
        }
        // The name `src` must be free again before the next folder can be attached under it.
        if (!Exec(db, "DETACH DATABASE src", &error)) return Fail(4, error);
        if (!has) {
            std::fprintf(stderr, "quillo-report: %s: no recorded play; skipped\n", folder.string().c_str());
            continue;
        }
        // Counts the folders whose table was added in, so the total in the report leaves out the
        // skipped ones.
        ++used;
    }

    std::vector<Row> rows;
    {
        // Level lines carry puzzle -1, so sorting by level and puzzle puts each one ahead of its
        // puzzles numbered from 0.
        Stmt q(db, kRows);
        if (!q.s) return Fail(4, sqlite3_errmsg(db));
        int rc;
        while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
            Row r;
            r.level = sqlite3_column_int(q.s, 0);
            r.puzzle = sqlite3_column_int(q.s, 1);
            // The pointers follow the order of columns 2 to 10 in kRows, with revenue after them
            // in column 11. A column added to the query must be added here in the same place.
            int64_t* counts[] = {&r.attempts,       &r.completions,    &r.wrong,
                                 &r.continuesVideo, &r.continuesCoins, &r.premiumUnlocks,
                                 &r.interstitials,  &r.rewardedVideos, &r.impressions};
            for (int c = 0; c < 9; ++c) *counts[c] = sqlite3_column_int64(q.s, 2 + c);
            r.revenue = sqlite3_column_double(q.s, 11);
            rows.push_back(r);
        }
        // The loop also stops on an error, and only SQLITE_DONE shows that all rows were read.
        if (rc != SQLITE_DONE) return Fail(4, sqlite3_errmsg(db));
    }

    // The table goes to stdout and notes go to stderr, so the output can be piped on its own.
    std::fputs(quillo::report::Table(rows, used).c_str(), stdout);
    if (!html.empty()) {
        std::ofstream out(html, std::ios::binary | std::ios::trunc);
        out << quillo::report::Page(rows, used);
        // Closing flushes the last buffered bytes, so the check after it also sees a write that
        // fails late, as on a full disk.
        out.close();
        if (!out) return Fail(4, "cannot write " + html);
        std::fprintf(stderr, "quillo-report: wrote %s\n", html.c_str());
    }
    return 0;
}
