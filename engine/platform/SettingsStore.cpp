#include "engine/platform/SettingsStore.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/platform/Paths.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {
// Long enough to ride out another process's checkpoint, short enough not to look hung.
constexpr int kBusyTimeoutMs = 2000;

SettingsStore* s_Current = nullptr;

// Only SQLite's own verdict that the file is damaged moves it aside: a full disk, an I/O error,
// a permission or lock problem says nothing about the file, and moving a healthy database aside
// would lose its values.
bool MeansDamaged(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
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

// Header fields SQLite takes on trust: a bad write-version byte makes every write fail on
// every run, a bad page size or magic stops every start, and neither is always reported as
// damage. Empty when the header is sound (or the file is new and empty).
std::string HeaderProblem(const std::filesystem::path& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) return {};  // not there yet, or not readable: SQLite says which
    unsigned char h[100] = {};
    const size_t got = std::fread(h, 1, sizeof h, in);
    std::fclose(in);
    if (got == 0) return {};
    if (got < sizeof h) return "the file is shorter than a database header";
    if (std::memcmp(h, "SQLite format 3", 16) != 0) return "the file is not an SQLite database";
    const unsigned pageSize = (unsigned(h[16]) << 8) | h[17];
    const bool pageOk = pageSize == 1 || (pageSize >= 512 && (pageSize & (pageSize - 1)) == 0);
    if (!pageOk) return "the header's page size is damaged";
    if (h[18] < 1 || h[18] > 2 || h[19] < 1 || h[19] > 2) return "the header's file format bytes are damaged";
    if (h[21] != 64 || h[22] != 32 || h[23] != 32) return "the header's payload fractions are damaged";
    return {};
}

std::string QuotedName(std::string_view name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

constexpr const char* kCreateSettings =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";

// Copies the rows of `table` from `from` into the same table of `to` until the first one that
// cannot be read. Answers how many were copied.
int CopyRows(sqlite3* from, sqlite3* to, const std::string& table) {
    Statement select(from, "SELECT * FROM main." + QuotedName(table), Statement::Report::Quiet);
    if (!select.IsValid()) return 0;
    const int columns = sqlite3_column_count(select.Get());
    if (columns <= 0) return 0;
    std::string sql = "INSERT INTO " + QuotedName(table) + " VALUES(";
    for (int i = 0; i < columns; ++i) sql += i == 0 ? "?" : ", ?";
    Statement insert(to, sql + ")", Statement::Report::Quiet);
    if (!insert.IsValid()) return 0;
    int copied = 0;
    while (select.Step() == Statement::StepResult::Row) {
        for (int i = 0; i < columns; ++i)
            sqlite3_bind_value(insert.Get(), i + 1, sqlite3_column_value(select.Get(), i));
        if (insert.Run()) ++copied;
    }
    return copied;
}

// Everything that can still be read from the damaged `from`, in a new in-memory database with
// pages of `pageSize` bytes: the settings (`known` when the store holds them already, else the
// readable rows) and every other table with the rows read before a damaged page stopped it.
// False when not even an empty database can be made.
bool ReadWhatRemains(sqlite3* from, int pageSize, const std::map<std::string, int, std::less<>>* known,
                     SettingsStore::MemoryDb* out, int* settingsKept) {
    *settingsKept = 0;
    if (sqlite3_open_v2(":memory:", &out->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return false;
    sqlite3* to = out->db;
    const std::string size = "PRAGMA page_size=" + std::to_string(pageSize);
    sqlite3_exec(to, size.c_str(), nullptr, nullptr, nullptr);
    if (sqlite3_exec(to, kCreateSettings, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    sqlite3_exec(to, "BEGIN", nullptr, nullptr, nullptr);

    Statement upsert(to, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)",
                     Statement::Report::Quiet);
    if (known != nullptr) {
        for (const auto& [key, value] : *known) {
            if (upsert.BindText(1, key) && upsert.BindInt(2, value) && upsert.Run()) ++*settingsKept;
        }
    } else {
        Statement select(from, "SELECT key, value FROM main.settings", Statement::Report::Quiet);
        while (select.IsValid() && select.Step() == Statement::StepResult::Row) {
            if (select.ColumnType(0) != SQLITE_TEXT || select.ColumnType(1) != SQLITE_INTEGER) continue;
            if (upsert.BindText(1, select.ColumnText(0)) && upsert.BindInt64(2, select.ColumnInt64(1)) &&
                upsert.Run())
                ++*settingsKept;
        }
    }

    // The other modules' tables, then their indexes (an index that no longer fits its rows is dropped).
    std::vector<std::pair<std::string, std::string>> tables;
    std::vector<std::string> indexes;
    Statement schema(from, "SELECT type, name, sql FROM main.sqlite_master WHERE sql IS NOT NULL",
                     Statement::Report::Quiet);
    while (schema.IsValid() && schema.Step() == Statement::StepResult::Row) {
        const std::string type = schema.ColumnText(0), name = schema.ColumnText(1);
        if (name == "settings" || name.starts_with("sqlite_")) continue;
        if (type == "table") tables.emplace_back(name, schema.ColumnText(2));
        if (type == "index") indexes.push_back(schema.ColumnText(2));
    }
    for (const auto& [name, sql] : tables) {
        if (sqlite3_exec(to, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) CopyRows(from, to, name);
    }
    for (const std::string& sql : indexes) sqlite3_exec(to, sql.c_str(), nullptr, nullptr, nullptr);
    return sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Replaces the whole content of `to` with `from`'s. False with SQLite's reason otherwise.
bool CopyDatabase(sqlite3* from, sqlite3* to, std::string* reason) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (backup == nullptr) {
        *reason = sqlite3_errmsg(to);
        return false;
    }
    int rc = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE) rc = finish;
    if (rc == SQLITE_OK || rc == SQLITE_DONE) return true;
    *reason = sqlite3_errstr(rc);
    return false;
}

// Copies `file` and its -wal to `<file>.corrupt-<stamp>`, for a database that stays open.
bool CopyAside(const std::filesystem::path& file, std::filesystem::path* copiedTo, std::string* error) {
    std::filesystem::path target = PathWithSuffix(file, ".corrupt-" + UtcStamp());
    for (int n = 2; Exists(target); ++n) {
        if (n > 1000) {
            *error = "too many moved-aside copies of " + file.string();
            return false;
        }
        target = PathWithSuffix(file, ".corrupt-" + UtcStamp() + "-" + std::to_string(n));
    }
    std::error_code ec;
    std::filesystem::copy_file(file, target, ec);
    if (!ec && Exists(PathWithSuffix(file, "-wal")))
        std::filesystem::copy_file(PathWithSuffix(file, "-wal"), PathWithSuffix(target, "-wal"), ec);
    if (ec) {
        *error = "cannot copy it to " + target.string() + ": " + ec.message();
        return false;
    }
    *copiedTo = target;
    return true;
}

int PageSize(sqlite3* db) {
    Statement size(db, "PRAGMA page_size", Statement::Report::Quiet);
    const int value = size.Step() == Statement::StepResult::Row ? size.ColumnInt(0) : 0;
    return value >= 512 && value <= 65536 ? value : 4096;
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

SettingsStore::MemoryDb::~MemoryDb() { sqlite3_close_v2(db); }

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
    MemoryDb kept;
    int settingsKept = 0;
    Outcome outcome = TryOpen(file, &store, &reason, &kept, &settingsKept);
    if (outcome == Outcome::Ok) return store;
    if (outcome == Outcome::Failed) {
        err =
            "cannot open settings database " + file.string() + ": " + reason + " (the file is left as it is)";
        return nullptr;
    }

    std::filesystem::path movedTo;
    std::string moveError;
    if (!MoveAside(file, &movedTo, &moveError)) {
        err = "settings database " + file.string() + " is damaged (" + reason +
              ") and cannot be moved aside: " + moveError;
        return nullptr;
    }
    // What could still be read goes into the new file before it is opened as the store.
    std::string restoreError;
    bool restored = false;
    if (kept.db != nullptr) {
        sqlite3* fresh = nullptr;
        if (sqlite3_open_v2(file.c_str(), &fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK) {
            restored = CopyDatabase(kept.db, fresh, &restoreError);
        } else {
            restoreError = fresh != nullptr ? sqlite3_errmsg(fresh) : "cannot create it";
        }
        sqlite3_close_v2(fresh);
    }
    std::string line = "settings database " + file.string() + " was damaged (" + reason + "); moved it to " +
                       movedTo.string() + " and started a new one";
    if (restored) {
        line += " with the " + std::to_string(settingsKept) +
                " settings and the other rows that could still be read";
    } else {
        line += " from nothing" + (restoreError.empty()
                                       ? std::string()
                                       : " (keeping what could be read failed: " + restoreError + ")");
    }
    Log::Error(line);

    reason.clear();
    if (TryOpen(file, &store, &reason, nullptr, nullptr) == Outcome::Ok) return store;
    err = "cannot start a new settings database " + file.string() + ": " + reason;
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
                                              std::unique_ptr<SettingsStore>* store, std::string* reason,
                                              MemoryDb* kept, int* settingsKept) {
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
    Outcome outcome = Outcome::Ok;
    if (std::string header = HeaderProblem(file); !header.empty()) {
        *reason = header;
        outcome = Outcome::Unreadable;
    } else {
        outcome = opened->Prepare(false, reason);
    }
    if (outcome == Outcome::Unreadable && kept != nullptr) {
        // Read what remains while the damaged file is still open; it is moved aside next.
        opened->m_Upsert = Statement();
        opened->m_Delete = Statement();
        opened->m_DeleteAll = Statement();
        MemoryDb salvage;
        if (ReadWhatRemains(db, 4096, nullptr, &salvage, settingsKept)) std::swap(kept->db, salvage.db);
    }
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
        return MeansDamaged(rc) ? Outcome::Unreadable : Outcome::Failed;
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
        // First read of the file: this is where garbage, a broken page or an index that no
        // longer matches its table shows up (the store is small, so the full check is cheap).
        // It runs before anything writes, so a bad file is moved aside as it was found.
        Statement check(m_Db, "PRAGMA integrity_check(1)", Statement::Report::Quiet);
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
        return MeansDamaged(select.LastCode()) ? Outcome::Unreadable : Outcome::Failed;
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
    if (it == m_Values.end()) it = m_Values.emplace(std::string(key), Entry{value, false}).first;
    it->second = Entry{value, false};

    // Autocommit: the single statement is its own transaction, synced before step returns.
    bool stored = m_Upsert.BindText(1, key) && m_Upsert.BindInt(2, value) && m_Upsert.Run();
    if (stored) {
        it->second.stored = true;
        // Inside a write batch the value reaches the disk with the batch; if the batch is lost,
        // the next SetInt of this value must write it again.
        WriteBatch::OnLost(m_Db, [this, name = std::string(key), value] {
            auto lost = m_Values.find(name);
            if (lost != m_Values.end() && lost->second.value == value) lost->second.stored = false;
        });
        return;
    }
    const std::string failure = m_Upsert.LastError();
    const int code = m_Upsert.LastCode();
    m_Upsert.Reset();
    if (MeansDamaged(code) && Recover(failure)) return;
    Log::Error("settings: could not save " + Quoted(key) + " = " + std::to_string(value) +
               " (kept for this run only): " + failure);
}

void SettingsStore::DeleteKey(std::string_view key) {
    auto it = m_Values.find(key);
    if (it != m_Values.end()) m_Values.erase(it);
    // Runs even for keys not in memory: it also clears rows that were ignored at load.
    if (!(m_Delete.BindText(1, key) && m_Delete.Run())) {
        const std::string failure = m_Delete.LastError();
        const int code = m_Delete.LastCode();
        m_Delete.Reset();
        if (MeansDamaged(code) && Recover(failure)) return;
        Log::Error("settings: could not delete " + Quoted(key) + " (gone for this run only): " + failure);
    }
}

void SettingsStore::DeleteAll() {
    m_Values.clear();
    if (!m_DeleteAll.Run()) {
        const std::string failure = m_DeleteAll.LastError();
        const int code = m_DeleteAll.LastCode();
        m_DeleteAll.Reset();
        if (MeansDamaged(code) && Recover(failure)) return;
        Log::Error("settings: could not delete all values (gone for this run only): " + failure);
    }
}

bool SettingsStore::RecoverAfter(int code, const std::string& failure) {
    // A caller's own transaction is the caller's to end; the game's write batch is given up.
    const bool rebuildable = sqlite3_get_autocommit(m_Db) != 0 || WriteBatch::IsOpen(m_Db);
    return MeansDamaged(code) && rebuildable && Recover(failure);
}

bool SettingsStore::Recover(const std::string& failure) {
    if (m_File.empty() || m_Recovering) return false;
    m_Recovering = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_Recovering};
    // The rebuild replaces the file's pages, which an open transaction holds: the batch goes
    // first (its settings are in memory and rewritten below; its other rows are reported lost).
    WriteBatch::Abandon(m_Db, "the database is damaged and is being rebuilt");

    // The values in memory are the truth (the write that just failed included); the other
    // modules' tables keep what still reads. The connection stays, so their statements do too.
    std::map<std::string, int, std::less<>> known;
    for (const auto& [key, entry] : m_Values) known.emplace(key, entry.value);
    MemoryDb kept;
    int settingsKept = 0;
    std::string why;
    std::filesystem::path copiedTo;
    const bool ok = ReadWhatRemains(m_Db, PageSize(m_Db), &known, &kept, &settingsKept) &&
                    CopyAside(m_File, &copiedTo, &why) && CopyDatabase(kept.db, m_Db, &why);
    if (!ok) {
        Log::Error("settings database " + m_File.string() + " is damaged (" + OneLine(failure) +
                   ") and could not be rebuilt" + (why.empty() ? std::string() : ": " + why) +
                   "; changes are kept for this run only");
        return false;
    }
    for (auto& [key, entry] : m_Values) entry.stored = true;
    Log::Error("settings database " + m_File.string() + " was damaged (" + OneLine(failure) +
               "); copied it to " + copiedTo.string() + " and rewrote it with the " +
               std::to_string(settingsKept) + " settings and the other rows that could still be read");
    return true;
}

}  // namespace engine
