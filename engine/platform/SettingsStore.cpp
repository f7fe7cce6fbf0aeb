#include "engine/platform/SettingsStore.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <system_error>
#include <utility>

#include "engine/platform/Paths.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {
// Long enough to ride out another process's checkpoint, short enough not to look hung.
constexpr int kBusyTimeoutMs = 2000;

SettingsStore* s_Current = nullptr;

// Which failures say the file itself is bad (move it aside) and which say the machine or
// another process is in the way (moving a healthy database aside would lose its values).
bool MeansUnreadable(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
        case SQLITE_INTERRUPT:
            return false;
        default:
            return true;
    }
}

std::string PathWithSuffix(const std::filesystem::path& file, std::string_view suffix) {
    return file.string() + std::string(suffix);
}

std::string UtcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    char text[32] = "unknown-time";
    if (gmtime_r(&now, &utc) != nullptr) std::strftime(text, sizeof(text), "%Y%m%d-%H%M%SZ", &utc);
    return text;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// The files SQLite keeps next to a database; a stale one would be replayed into a new database.
constexpr std::string_view kSideFiles[] = {"-wal", "-shm", "-journal"};

// Renames `file` and its side files to `<file>.corrupt-<stamp>[-n]`.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path* movedTo, std::string* error) {
    const std::string base = PathWithSuffix(file, ".corrupt-" + UtcStamp());
    std::filesystem::path target = base;
    for (int n = 2; Exists(target) || Exists(PathWithSuffix(target, "-wal")); ++n) {
        if (n > 1000) {
            *error = "too many moved-aside copies named " + base;
            return false;
        }
        target = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    std::filesystem::rename(file, target, ec);
    if (ec) {
        *error = "cannot rename it to " + target.string() + ": " + ec.message();
        return false;
    }
    for (std::string_view suffix : kSideFiles) {
        const std::filesystem::path side = PathWithSuffix(file, suffix);
        if (!Exists(side)) continue;
        std::filesystem::rename(side, PathWithSuffix(target, suffix), ec);
        if (!ec) continue;
        // Keeping it would feed the old pages into the fresh database: drop it instead.
        std::error_code removeEc;
        std::filesystem::remove(side, removeEc);
        if (removeEc) {
            *error = "cannot move or remove " + side.string() + ": " + removeEc.message();
            return false;
        }
    }
    *movedTo = target;
    return true;
}

std::string Quoted(std::string_view key) { return "'" + std::string(key) + "'"; }

// How far the write-ahead log is grown up front.
constexpr sqlite3_int64 kLogPresize = 512 * 1024;

// Every commit syncs the write-ahead log. While the log grows, each of those syncs also commits
// the file's new size to the file system's journal, which costs about as much again; grown up
// front (with zeros, which SQLite reads as the end of the log, as it does the stale frames of a
// reused log), a commit's sync writes its frames only. Done under the write lock, so no other
// connection appends meanwhile. Failures only lose the speed-up.
void PresizeLog(sqlite3* db) {
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    sqlite3_file* log = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log != nullptr &&
        log->pMethods != nullptr && log->pMethods->xFileSize(log, &size) == SQLITE_OK && size < kLogPresize) {
        static const char zeros[64 * 1024] = {};
        for (sqlite3_int64 at = size; at < kLogPresize;) {
            const int n = static_cast<int>(std::min<sqlite3_int64>(sizeof zeros, kLogPresize - at));
            if (log->pMethods->xWrite(log, zeros, n, at) != SQLITE_OK) break;
            at += n;
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// SQLite's integrity report comes in lines; our messages must stay one line each.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}
}  // namespace

SettingsStore::SettingsStore(sqlite3* db, std::filesystem::path file) : m_Db(db), m_File(std::move(file)) {}

SettingsStore::~SettingsStore() {
    if (s_Current == this) s_Current = nullptr;
    // Our statements go first so the connection can close now; statements other modules
    // still hold keep it alive until they are finalized (sqlite3_close_v2).
    m_Upsert = Statement();
    m_Delete = Statement();
    m_DeleteAll = Statement();
    if (m_Db != nullptr) {
        int rc = sqlite3_close_v2(m_Db);
        if (rc != SQLITE_OK) {
            Log::Error("settings: closing " + DatabaseName(m_Db) + " failed: " + sqlite3_errstr(rc));
        }
    }
}

SettingsStore* SettingsStore::Current() { return s_Current; }

void SettingsStore::SetCurrent(SettingsStore* store) { s_Current = store; }

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::filesystem::path& file, std::string* error) {
    std::string local;
    std::string& err = error != nullptr ? *error : local;
    err.clear();
    if (!EnsureWritableDir(file.parent_path(), &err)) return nullptr;

    std::unique_ptr<SettingsStore> store;
    std::string reason;
    Outcome outcome = TryOpen(file, &store, &reason);
    if (outcome == Outcome::Ok) return store;
    if (outcome == Outcome::Failed) {
        err = "cannot open settings database " + file.string() + ": " + reason;
        return nullptr;
    }

    std::filesystem::path movedTo;
    std::string moveError;
    if (!MoveAside(file, &movedTo, &moveError)) {
        err = "settings database " + file.string() + " is unreadable (" + reason +
              ") and cannot be moved aside: " + moveError;
        return nullptr;
    }
    Log::Error("settings database " + file.string() + " was unreadable (" + reason + "); moved it to " +
               movedTo.string() + " and started a fresh one");

    reason.clear();
    if (TryOpen(file, &store, &reason) == Outcome::Ok) return store;
    err = "cannot start a fresh settings database " + file.string() + ": " + reason;
    return nullptr;
}

std::unique_ptr<SettingsStore> SettingsStore::OpenInMemory() {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        Log::Error(std::string("cannot start an in-memory settings database: ") +
                   (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<SettingsStore> store(new SettingsStore(db, {}));
    std::string reason;
    if (store->Prepare(true, &reason) != Outcome::Ok) {
        Log::Error("cannot start an in-memory settings database: " + reason);
        return nullptr;
    }
    return store;
}

SettingsStore::Outcome SettingsStore::TryOpen(const std::filesystem::path& file,
                                              std::unique_ptr<SettingsStore>* store, std::string* reason) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // The file could not even be opened: a folder or permission problem, not a bad file.
        *reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return Outcome::Failed;
    }
    // Until the file has proven good, closing must not delete its -wal/-shm: they belong
    // with it when it is moved aside.
    int persistWal = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);  // optional VFS feature
    std::unique_ptr<SettingsStore> opened(new SettingsStore(db, file));
    Outcome outcome = opened->Prepare(false, reason);
    if (outcome != Outcome::Ok) return outcome;
    persistWal = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
    PresizeLog(db);
    *store = std::move(opened);
    return outcome;
}

SettingsStore::Outcome SettingsStore::Prepare(bool inMemory, std::string* reason) {
    auto failed = [&](int rc, std::string_view step) {
        *reason = std::string(step) + ": " + sqlite3_errmsg(m_Db);
        return MeansUnreadable(rc) ? Outcome::Unreadable : Outcome::Failed;
    };
    int rc = sqlite3_extended_result_codes(m_Db, 1);
    if (rc != SQLITE_OK) return failed(rc, "enabling extended result codes");
    rc = sqlite3_busy_timeout(m_Db, kBusyTimeoutMs);
    if (rc != SQLITE_OK) return failed(rc, "setting the busy timeout");

    if (!inMemory) {
        if (sqlite3_db_readonly(m_Db, "main") == 1) {
            *reason = "the file is read-only";
            return Outcome::Failed;
        }
        // First read of the file: this is where garbage or a broken page shows up. It runs
        // before anything writes, so a bad file is moved aside as it was found.
        Statement check(m_Db, "PRAGMA quick_check(1)", Statement::Report::Quiet);
        if (check.Step() != Statement::StepResult::Row) return failed(check.LastCode(), "integrity check");
        std::string verdict = check.ColumnText(0);
        if (verdict != "ok") {
            *reason = "integrity check found: " + OneLine(verdict);
            return Outcome::Unreadable;
        }
        check = Statement();

        Statement wal(m_Db, "PRAGMA journal_mode=WAL", Statement::Report::Quiet);
        if (wal.Step() != Statement::StepResult::Row) return failed(wal.LastCode(), "switching to WAL");
        std::string mode = wal.ColumnText(0);
        if (mode != "wal") {
            // Still durable with synchronous=FULL, only slower; some file systems lack WAL support.
            Log::Warning("settings: " + m_File.string() + " stays in journal mode '" + mode +
                         "' instead of WAL");
        }
        wal = Statement();

        Statement sync(m_Db, "PRAGMA synchronous=FULL", Statement::Report::Quiet);
        if (!sync.Run()) return failed(sync.LastCode(), "setting synchronous=FULL");
    }

    Statement create(m_Db,
                     "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
                     Statement::Report::Quiet);
    if (!create.Run()) return failed(create.LastCode(), "creating the settings table");

    // An older or foreign `settings` table with other columns fails here.
    m_Upsert = Statement(m_Db,
                         "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         Statement::Report::Quiet);
    if (!m_Upsert.IsValid()) return failed(m_Upsert.LastCode(), "preparing the settings statements");
    m_Delete = Statement(m_Db, "DELETE FROM settings WHERE key = ?1", Statement::Report::Quiet);
    if (!m_Delete.IsValid()) return failed(m_Delete.LastCode(), "preparing the settings statements");
    m_DeleteAll = Statement(m_Db, "DELETE FROM settings", Statement::Report::Quiet);
    if (!m_DeleteAll.IsValid()) return failed(m_DeleteAll.LastCode(), "preparing the settings statements");
    return LoadValues(reason);
}

SettingsStore::Outcome SettingsStore::LoadValues(std::string* reason) {
    Statement select(m_Db, "SELECT key, value FROM settings", Statement::Report::Quiet);
    Statement::StepResult result = select.Step();
    for (; result == Statement::StepResult::Row; result = select.Step()) {
        std::string key = select.ColumnText(0);
        if (select.ColumnType(0) != SQLITE_TEXT || select.ColumnType(1) != SQLITE_INTEGER) {
            Log::Warning("settings: ignoring " + Quoted(key) + " in " + DatabaseName(m_Db) +
                         ": not a text key with an integer value");
            continue;
        }
        int64_t stored = select.ColumnInt64(1);
        Entry entry{static_cast<int>(std::clamp<int64_t>(stored, INT_MIN, INT_MAX)), true};
        if (entry.value != stored) {
            Log::Warning("settings: " + Quoted(key) + " holds " + std::to_string(stored) +
                         ", outside the 32-bit range; reading it as " + std::to_string(entry.value));
            entry.stored = false;  // the next SetInt of this value must still write it
        }
        m_Values.insert_or_assign(std::move(key), entry);
    }
    if (result == Statement::StepResult::Error) {
        m_Values.clear();
        *reason = "reading the settings: " + std::string(sqlite3_errmsg(m_Db));
        return MeansUnreadable(select.LastCode()) ? Outcome::Unreadable : Outcome::Failed;
    }
    return Outcome::Ok;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = m_Values.find(key);
    return it != m_Values.end() ? it->second.value : defaultValue;
}

bool SettingsStore::HasKey(std::string_view key) const { return m_Values.find(key) != m_Values.end(); }

void SettingsStore::SetInt(std::string_view key, int value) {
    auto it = m_Values.find(key);
    if (it != m_Values.end() && it->second.value == value && it->second.stored) return;  // no change

    // Autocommit: the single statement is its own transaction, synced before step returns.
    bool stored = m_Upsert.BindText(1, key) && m_Upsert.BindInt(2, value) && m_Upsert.Run();
    if (!stored) {
        Log::Error("settings: could not save " + Quoted(key) + " = " + std::to_string(value) +
                   " (kept for this run only): " + m_Upsert.LastError());
        m_Upsert.Reset();
    }
    if (it != m_Values.end()) {
        it->second = Entry{value, stored};
    } else {
        m_Values.emplace(std::string(key), Entry{value, stored});
    }
    // Inside a write batch the value reaches the disk with the batch; if the batch is lost, the
    // next SetInt of this value must write it again.
    if (stored) {
        WriteBatch::OnLost(m_Db, [this, name = std::string(key), value] {
            auto lost = m_Values.find(name);
            if (lost != m_Values.end() && lost->second.value == value) lost->second.stored = false;
        });
    }
}

void SettingsStore::DeleteKey(std::string_view key) {
    auto it = m_Values.find(key);
    if (it != m_Values.end()) m_Values.erase(it);
    // Runs even for keys not in memory: it also clears rows that were ignored at load.
    if (!(m_Delete.BindText(1, key) && m_Delete.Run())) {
        Log::Error("settings: could not delete " + Quoted(key) +
                   " (gone for this run only): " + m_Delete.LastError());
        m_Delete.Reset();
    }
}

void SettingsStore::DeleteAll() {
    m_Values.clear();
    if (!m_DeleteAll.Run()) {
        Log::Error("settings: could not delete all values (gone for this run only): " +
                   m_DeleteAll.LastError());
        m_DeleteAll.Reset();
    }
}

}  // namespace engine
