/*
 * Creates the SDK's tables, prepares one statement per kind of write, and reuses those statements
 * for the life of the object. If any table or statement fails in the constructor, m_Ok stays false
 * and the writers and Load turn into no-ops, so callers need no check of their own. A write binds
 * its values first and then goes through Write, which runs it, logs a failure and may hand the
 * error to the settings store. Reading is separate: Load builds its own short-lived statements and
 * skips rows it cannot use.
 */
#include "sdk/Storage.h"

#include <climits>

#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Log.h"

namespace sdk {

using engine::Log;
using engine::Statement;

namespace {
constexpr std::string_view kCurrentLevelKey = "current_level";
constexpr std::string_view kAdsOffKey = "ads_off";

// IF NOT EXISTS leaves a table that is already there untouched. A column added here therefore does
// not reach existing databases, where an INSERT naming it fails to prepare and turns off
// persistence as a whole.
constexpr const char* kTables[] = {
    "CREATE TABLE IF NOT EXISTS sdk_played_levels(level INTEGER PRIMARY KEY)",
    "CREATE TABLE IF NOT EXISTS sdk_state(key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sdk_events(id INTEGER PRIMARY KEY, game_time REAL NOT NULL, "
    "name TEXT NOT NULL, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sdk_impressions(id INTEGER PRIMARY KEY, game_time REAL NOT NULL, "
    "ad_unit_id TEXT, ad_unit_name TEXT, ad_unit TEXT, currency TEXT, revenue REAL, ad_network TEXT, "
    "placement TEXT, adgroup_priority INTEGER, country TEXT, precision TEXT, impressions INTEGER, "
    "date TEXT, timestamp REAL, advertising_id TEXT, advertising_id_type TEXT, user_id TEXT, "
    "mediation TEXT, platform TEXT, bundle_id TEXT)",
    "CREATE TABLE IF NOT EXISTS sdk_service_calls(id INTEGER PRIMARY KEY, game_time REAL NOT NULL, "
    "service TEXT NOT NULL, call TEXT NOT NULL, args TEXT NOT NULL)",
};

// The wrapper has no double binding; the raw call is checked here instead.
bool BindDouble(Statement& statement, int index, double value) {
    // SQLite stores a NaN as NULL, so a NaN game time binds without error and is refused only when
    // the row is inserted, by the NOT NULL on game_time.
    return statement.Get() != nullptr && sqlite3_bind_double(statement.Get(), index, value) == SQLITE_OK;
}
}  // namespace

Storage::Storage(sqlite3* db) : m_Db(db) {
    // A null database is accepted silently: m_Ok keeps its default of false and no error is
    // logged.
    if (m_Db == nullptr) return;
    std::string reason;
    m_Ok = Prepare(&reason);
    if (!m_Ok) {
        Log::Error("sdk: cannot keep progress in " + engine::DatabaseName(m_Db) + " (" + reason +
                   "); progress lasts for this run only");
    }
}

// Works in two passes, because SQLite compiles a statement against the tables that exist: an
// INSERT prepared before its table was created would fail. The first failure ends the work and
// leaves its message in `reason`.
bool Storage::Prepare(std::string* reason) {
    for (const char* sql : kTables) {
        Statement create(m_Db, sql, Statement::Report::Quiet);
        if (!create.Run()) {
            *reason = create.LastError();
            return false;
        }
    }
    // A foreign table of the same name with other columns fails here, before anything is written.
    struct Prepared {
        Statement* statement;
        const char* sql;
    };
    // Each entry points at a member, which the loop below fills by assignment. The numbers ?1, ?2
    // and so on are the indices the Add methods bind, so the two must change together. OR IGNORE
    // makes marking a level twice harmless instead of a primary key error.
    const Prepared statements[] = {
        {&m_InsertPlayed, "INSERT OR IGNORE INTO sdk_played_levels(level) VALUES(?1)"},
        {&m_DeletePlayed, "DELETE FROM sdk_played_levels"},
        {&m_UpsertState,
         "INSERT INTO sdk_state(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
         "excluded.value"},
        {&m_InsertEvent, "INSERT INTO sdk_events(game_time, name, value) VALUES(?1, ?2, ?3)"},
        {&m_InsertImpression,
         "INSERT INTO sdk_impressions(game_time, ad_unit_id, ad_unit_name, ad_unit, currency, revenue, "
         "ad_network, placement, adgroup_priority, country, precision, impressions, date, timestamp, "
         "advertising_id, advertising_id_type, user_id, mediation, platform, bundle_id) "
         "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)"},
        {&m_InsertServiceCall,
         "INSERT INTO sdk_service_calls(game_time, service, call, args) VALUES(?1, ?2, ?3, ?4)"},
    };
    for (const Prepared& p : statements) {
        *p.statement = Statement(m_Db, p.sql, Statement::Report::Quiet);
        if (!p.statement->IsValid()) {
            *reason = p.statement->LastError();
            return false;
        }
    }
    return true;
}

// Bad rows are logged and skipped one by one, so a single odd value does not cost the player the
// rest of the progress.
Storage::Progress Storage::Load() {
    Progress progress;
    if (!m_Ok) return progress;

    Statement played(m_Db, "SELECT level FROM sdk_played_levels", Statement::Report::Quiet);
    Statement::StepResult step = played.Step();
    for (; step == Statement::StepResult::Row; step = played.Step()) {
        const int64_t level = played.ColumnInt64(0);
        // The range is checked on the 64-bit value, before the cast: 2147483648 is one above
        // INT_MAX and would not survive as an int, and a negative number is no index.
        if (played.ColumnType(0) != SQLITE_INTEGER || level < 0 || level > INT_MAX) {
            Log::Warning("sdk: ignoring played level '" + played.ColumnText(0) + "' in " +
                         engine::DatabaseName(m_Db) + ": not a level index");
            continue;
        }
        progress.played.insert(static_cast<int>(level));
    }
    // The loop ends on any result but a row, so an error has to be told apart from a normal end.
    // Levels read before the error are kept, and the state query still runs.
    if (step == Statement::StepResult::Error) {
        Log::Error("sdk: cannot read the played levels: " + played.LastError());
    }

    Statement state(m_Db, "SELECT key, value FROM sdk_state", Statement::Report::Quiet);
    step = state.Step();
    for (; step == Statement::StepResult::Row; step = state.Step()) {
        const std::string key = state.ColumnText(0);
        const int64_t value = state.ColumnInt64(1);
        if (key != kCurrentLevelKey && key != kAdsOffKey) continue;  // a newer build's key
        // An INTEGER column in SQLite still accepts text that does not look like a number, so the
        // stored type is checked as well as the range.
        if (state.ColumnType(1) != SQLITE_INTEGER || value < 0 || value > INT_MAX) {
            Log::Warning("sdk: ignoring '" + key + "' in " + engine::DatabaseName(m_Db) + ": holds '" +
                         state.ColumnText(1) + "'");
            continue;
        }
        // Without such a row `current` stays empty, which keeps "nothing stored" apart from a
        // stored level 0.
        if (key == kCurrentLevelKey) progress.current = static_cast<int>(value);
        if (key == kAdsOffKey) progress.adsOff = value != 0;
    }
    if (step == Statement::StepResult::Error) {
        Log::Error("sdk: cannot read the SDK state: " + state.LastError());
    }
    return progress;
}

// Shared last step of the prepared writes; the caller must have bound the parameters. Recovery is
// requested only if the current settings store uses this very handle, so a failure in another
// database is just logged.
bool Storage::Write(Statement& statement, std::string_view what) {
    if (statement.Run()) return true;
    // Code and message are copied before the Reset below, so the log and the recovery both
    // describe the failed run.
    const int code = statement.LastCode();
    const std::string failure = statement.LastError();
    Log::Error("sdk: could not save " + std::string(what) + " (kept for this run only): " + failure);
    statement.Reset();
    // A damaged file would fail every later write too: the store rebuilds it from what still reads.
    if (engine::SettingsStore* store = engine::SettingsStore::Current(); store && store->Handle() == m_Db)
        store->RecoverAfter(code, failure);
    return false;
}

void Storage::AddPlayed(int level) {
    if (!m_Ok) return;
    const std::string what = "level " + std::to_string(level) + " as played";
    if (!m_InsertPlayed.BindInt(1, level)) {
        Log::Error("sdk: could not save " + what + ": " + m_InsertPlayed.LastError());
        // A failed bind never gets to Write, so the statement is reset here, ready for the next
        // call.
        m_InsertPlayed.Reset();
        return;
    }
    Write(m_InsertPlayed, what);
}

void Storage::ReplacePlayed(const std::set<int>& played) {
    if (!m_Ok) return;
    // A savepoint, not BEGIN: it also nests inside a write batch that is already open.
    Statement begin(m_Db, "SAVEPOINT replace_played", Statement::Report::Quiet);
    if (!begin.Run()) {
        Log::Error("sdk: could not save the played levels (kept for this run only): " + begin.LastError());
        return;
    }
    // Clears the table and inserts the set again; an empty set just leaves it empty. With {0, 2},
    // if inserting 2 fails, the rollback below undoes the insert of 0 and the delete too.
    bool ok = Write(m_DeletePlayed, "the played levels");
    for (auto it = played.begin(); ok && it != played.end(); ++it) {
        ok = m_InsertPlayed.BindInt(1, *it) &&
             Write(m_InsertPlayed, "level " + std::to_string(*it) + " as played");
        // Write resets after a failed run; this also covers a failed bind, which skips Write.
        if (!ok) m_InsertPlayed.Reset();
    }
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE below is needed
    // on both paths.
    if (!ok) Statement(m_Db, "ROLLBACK TO replace_played", Statement::Report::Quiet).Run();
    // Outside a batch this savepoint is the outermost one and releasing it commits. Inside a batch
    // it only folds the changes into the open transaction, which can still be rolled back.
    Statement end(m_Db, "RELEASE replace_played", Statement::Report::Quiet);
    if (!end.Run()) {
        Log::Error(std::string("sdk: could not ") + (ok ? "commit" : "roll back") +
                   " the played levels: " + end.LastError());
        // A failed release can leave the transaction open; later writes must not join it.
        if (sqlite3_get_autocommit(m_Db) == 0 && !engine::WriteBatch::IsOpen(m_Db))
            Statement(m_Db, "ROLLBACK", Statement::Report::Quiet).Run();
    }
}

// The upsert keeps one row per key, so storing a key again replaces its old value.
void Storage::SetState(std::string_view key, int value) {
    if (!m_Ok) return;
    const std::string what = "'" + std::string(key) + "' = " + std::to_string(value);
    if (!(m_UpsertState.BindText(1, key) && m_UpsertState.BindInt(2, value))) {
        Log::Error("sdk: could not save " + what + ": " + m_UpsertState.LastError());
        m_UpsertState.Reset();
        return;
    }
    Write(m_UpsertState, what);
}

void Storage::SetCurrent(int level) { SetState(kCurrentLevelKey, level); }

void Storage::SetAdsOff(bool off) { SetState(kAdsOffKey, off ? 1 : 0); }

void Storage::AddEvent(double gameTime, std::string_view name, std::string_view value) {
    if (!m_Ok) return;
    const std::string what = "tracking event '" + std::string(name) + "'";
    // The chain stops at the first bind that fails, and the event is then dropped whole, so it is
    // not stored with a value left from an earlier call.
    if (!(BindDouble(m_InsertEvent, 1, gameTime) && m_InsertEvent.BindText(2, name) &&
          m_InsertEvent.BindText(3, value))) {
        Log::Error("sdk: could not save " + what + ": cannot bind its values");
        m_InsertEvent.Reset();
        return;
    }
    Write(m_InsertEvent, what);
}

// Stores the ids exactly as given; masking them is up to the caller, as TrackingManager does.
void Storage::AddImpression(double gameTime, const TrackingImpressionEvent& e) {
    if (!m_Ok) return;
    Statement& s = m_InsertImpression;
    // Index 1 is the game time, so the 19 event fields take 2 to 20, in the order of the column
    // list in Prepare. Swapping two text fields would raise no error and just fill the wrong
    // columns.
    const bool bound =
        BindDouble(s, 1, gameTime) && s.BindText(2, e.adUnitId) && s.BindText(3, e.adUnitName) &&
        s.BindText(4, e.adUnit) && s.BindText(5, e.currency) && BindDouble(s, 6, e.revenue) &&
        s.BindText(7, e.adNetwork) && s.BindText(8, e.placement) && s.BindInt(9, e.adgroupPriority) &&
        s.BindText(10, e.country) && s.BindText(11, e.precision) && s.BindInt(12, e.impressions) &&
        s.BindText(13, e.date) && BindDouble(s, 14, e.timestamp) && s.BindText(15, e.advertisingId) &&
        s.BindText(16, e.advertisingIdType) && s.BindText(17, e.userId) && s.BindText(18, e.mediation) &&
        s.BindText(19, e.platform) && s.BindText(20, e.bundleId);
    if (!bound) {
        Log::Error("sdk: could not save an impression of '" + e.adUnit + "': cannot bind its values");
        s.Reset();
        return;
    }
    Write(s, "an impression of '" + e.adUnit + "'");
}

}  // namespace sdk

namespace sdk {

// Stores `args` as plain text without parsing it, so masking and valid JSON are the caller's duty.
void Storage::AddServiceCall(double gameTime, std::string_view service, std::string_view call,
                             std::string_view args) {
    if (!m_Ok) return;
    Statement& s = m_InsertServiceCall;
    if (!(BindDouble(s, 1, gameTime) && s.BindText(2, service) && s.BindText(3, call) &&
          s.BindText(4, args))) {
        Log::Error("sdk: could not save the " + std::string(service) + " call '" + std::string(call) +
                   "': cannot bind its values");
        s.Reset();
        return;
    }
    Write(s, "the " + std::string(service) + " call '" + std::string(call) + "'");
}

}  // namespace sdk
