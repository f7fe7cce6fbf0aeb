#include "engine/platform/Sqlite.h"

#include <climits>
#include <memory>
#include <utility>

#include "engine/runtime/Log.h"

namespace engine {

namespace {
// Long statements are cut in messages; the start says which one it was.
constexpr size_t kMaxSqlInMessage = 200;

std::string Shorten(std::string_view sql) {
    if (sql.size() <= kMaxSqlInMessage) return std::string(sql);
    return std::string(sql.substr(0, kMaxSqlInMessage)) + "...";
}

// The statement text with its bound values, so a failed write names the key it was for.
std::string StatementText(sqlite3_stmt* stmt) {
    if (stmt == nullptr) return {};
    // SQLite allocates this text, so sqlite3_free must release it. It is null when memory runs out
    // or the text grows too long; the plain SQL then shows ?1 in place of the value.
    std::unique_ptr<char, decltype(&sqlite3_free)> expanded(sqlite3_expanded_sql(stmt), &sqlite3_free);
    if (expanded) return Shorten(expanded.get());
    const char* plain = sqlite3_sql(stmt);
    return plain != nullptr ? Shorten(plain) : std::string();
}
}  // namespace

std::string DatabaseName(sqlite3* db) {
    if (db == nullptr) return "(no database)";
    const char* name = sqlite3_db_filename(db, "main");
    // In-memory and temporary databases have no file name.
    return name != nullptr && *name != '\0' ? std::string(name) : std::string(":memory:");
}

Statement::Statement(sqlite3* db, std::string_view sql, Report report) : m_Db(db), m_Report(report) {
    if (db == nullptr) {
        m_PrepareCode = SQLITE_MISUSE;
        Record(m_PrepareCode, "cannot prepare \"" + Shorten(sql) + "\" without a database");
        return;
    }
    // The length is passed to SQLite as an int, so a larger one would not survive the cast.
    if (sql.size() > static_cast<size_t>(INT_MAX)) {
        m_PrepareCode = SQLITE_TOOBIG;
        Record(m_PrepareCode, "cannot prepare a statement that long");
        return;
    }
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_Stmt, &tail);
    if (rc != SQLITE_OK) {
        Finalize();
        m_PrepareCode = rc;
        Fail(rc, "cannot prepare \"" + Shorten(sql) + "\"");
        return;
    }
    if (m_Stmt == nullptr) {  // only whitespace or a comment
        m_PrepareCode = SQLITE_MISUSE;
        // SQLite itself reported success here, so Record is used: Fail would append an unrelated
        // connection message.
        Record(m_PrepareCode, "cannot prepare \"" + Shorten(sql) + "\": no statement in it");
        return;
    }
    // `tail` points just past the first statement. "SELECT 1; " leaves only a space and passes;
    // "SELECT 1; DELETE FROM t" leaves " DELETE FROM t" and is refused, as is a comment after the
    // semicolon.
    std::string_view rest(tail, static_cast<size_t>(sql.data() + sql.size() - tail));
    if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
        // A second statement would be silently ignored: refuse it instead.
        Finalize();
        m_PrepareCode = SQLITE_MISUSE;
        Record(m_PrepareCode, "cannot prepare \"" + Shorten(sql) + "\": more than one statement");
    }
}

Statement::~Statement() { Finalize(); }

// The source gives up its pointer, so the statement is finalized once. Using the source afterwards
// fails with SQLITE_MISUSE.
Statement::Statement(Statement&& other) noexcept
    : m_Stmt(std::exchange(other.m_Stmt, nullptr)),
      m_Db(std::exchange(other.m_Db, nullptr)),
      m_Report(other.m_Report),
      m_HasRow(std::exchange(other.m_HasRow, false)),
      m_PrepareCode(std::exchange(other.m_PrepareCode, SQLITE_OK)),
      m_LastCode(std::exchange(other.m_LastCode, SQLITE_OK)),
      m_LastError(std::move(other.m_LastError)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The old statement is released before its pointer is overwritten. Assigning an empty
        // Statement() thus finalizes early, as ~SettingsStore does before closing the connection.
        Finalize();
        m_Stmt = std::exchange(other.m_Stmt, nullptr);
        m_Db = std::exchange(other.m_Db, nullptr);
        m_Report = other.m_Report;
        m_HasRow = std::exchange(other.m_HasRow, false);
        m_PrepareCode = std::exchange(other.m_PrepareCode, SQLITE_OK);
        m_LastCode = std::exchange(other.m_LastCode, SQLITE_OK);
        m_LastError = std::move(other.m_LastError);
    }
    return *this;
}

void Statement::Finalize() {
    if (m_Stmt == nullptr) return;
    // The result repeats the last step's failure, which was reported already.
    sqlite3_finalize(m_Stmt);
    m_Stmt = nullptr;
    m_HasRow = false;
}

// Call this straight after the failing SQLite call: sqlite3_errmsg describes the connection's
// latest error, and another call could replace it.
void Statement::Fail(int rc, std::string_view what) const {
    Record(rc, std::string(what) + ": " + (m_Db != nullptr ? sqlite3_errmsg(m_Db) : sqlite3_errstr(rc)));
}

// If a prepare failed with SQLITE_BUSY, a later Step records SQLITE_BUSY again.
// SettingsStore::Prepare depends on this: it reads LastCode after Step and must not move a merely
// locked database aside.
void Statement::Unprepared(std::string_view action) const {
    // Keeps the code of the failed prepare, so callers can tell a busy database from a bug.
    Record(m_PrepareCode != SQLITE_OK ? m_PrepareCode : SQLITE_MISUSE,
           "cannot " + std::string(action) + " a statement that failed to prepare");
}

// A later successful bind or Step does not clear what is kept here; Run and Reset do.
void Statement::Record(int rc, std::string_view what) const {
    m_LastCode = rc;
    m_LastError = "sqlite: " + std::string(what) + " (" + DatabaseName(m_Db) + ")";
    if (m_Report == Report::Log) Log::Error(m_LastError);
}

bool Statement::BindInt(int index, int value) { return BindInt64(index, value); }

bool Statement::BindInt64(int index, int64_t value) {
    if (m_Stmt == nullptr) {
        Unprepared("bind");
        return false;
    }
    int rc = sqlite3_bind_int64(m_Stmt, index, value);
    if (rc != SQLITE_OK) {
        Fail(rc, "cannot bind parameter " + std::to_string(index) + " of \"" + StatementText(m_Stmt) + "\"");
        return false;
    }
    return true;
}

// SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's view need not
// outlive it.
bool Statement::BindText(int index, std::string_view text) {
    if (m_Stmt == nullptr) {
        Unprepared("bind");
        return false;
    }
    // 64-bit length: texts past 2 GiB fail with SQLITE_TOOBIG instead of wrapping.
    int rc = sqlite3_bind_text64(m_Stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) {
        Fail(rc, "cannot bind parameter " + std::to_string(index) + " of \"" + StatementText(m_Stmt) + "\"");
        return false;
    }
    return true;
}

Statement::StepResult Statement::Step() {
    m_HasRow = false;
    if (m_Stmt == nullptr) {
        Unprepared("run");
        return StepResult::Error;
    }
    const bool writes = WriteBatch::IsOpen(m_Db) && sqlite3_stmt_readonly(m_Stmt) == 0;
    if (writes) WriteBatch::BeforeWrite(m_Db);
    int rc = sqlite3_step(m_Stmt);
    if (rc == SQLITE_ROW) {
        m_HasRow = true;
        return StepResult::Row;
    }
    if (rc == SQLITE_DONE) return StepResult::Done;
    Fail(rc, "\"" + StatementText(m_Stmt) + "\" failed");
    if (writes) WriteBatch::AfterFailedWrite(m_Db);
    return StepResult::Error;
}

// Steps past any rows, then rewinds whether it succeeded or not. That drops the bindings, so
// parameters must be bound again before the next Run. The failure's code and message stay for the
// caller.
bool Statement::Run() {
    // Rewind compares against this code; a stale one could hide a new reset failure with the same
    // number.
    m_LastCode = SQLITE_OK;
    m_LastError.clear();
    StepResult result = Step();
    while (result == StepResult::Row) result = Step();
    Rewind();
    return result == StepResult::Done;
}

void Statement::Rewind() {
    m_HasRow = false;
    if (m_Stmt == nullptr) return;
    int rc = sqlite3_reset(m_Stmt);
    // sqlite3_reset repeats the failure of the last step; only a new failure is news.
    if (rc != SQLITE_OK && rc != m_LastCode) Fail(rc, "cannot reset \"" + StatementText(m_Stmt) + "\"");
    // Comes after the Fail above, whose message still needs the bound values.
    sqlite3_clear_bindings(m_Stmt);  // always SQLITE_OK
}

// Needed after a failed bind, where Run is skipped and earlier bindings would otherwise remain.
// Read LastError first, as SettingsStore::SetInt does, because it is erased here.
void Statement::Reset() {
    Rewind();
    m_LastCode = SQLITE_OK;
    m_LastError.clear();
}

int Statement::ColumnCount() const { return m_HasRow ? sqlite3_data_count(m_Stmt) : 0; }

bool Statement::CheckColumn(int col) const {
    // SQLite leaves reads without a row or past the last column undefined.
    if (!m_HasRow) {
        Record(SQLITE_MISUSE, "no row to read column " + std::to_string(col) + " from");
        return false;
    }
    // For a row of two columns, 0 and 1 pass while -1 and 2 record SQLITE_RANGE.
    if (col < 0 || col >= sqlite3_data_count(m_Stmt)) {
        Record(SQLITE_RANGE,
               "column " + std::to_string(col) + " out of range in \"" + StatementText(m_Stmt) + "\"");
        return false;
    }
    return true;
}

// A refused read looks like a stored NULL to the caller; only the recorded error tells them apart.
int Statement::ColumnType(int col) const {
    return CheckColumn(col) ? sqlite3_column_type(m_Stmt, col) : SQLITE_NULL;
}

int Statement::ColumnInt(int col) const {
    if (!CheckColumn(col)) return 0;
    // sqlite3_column_int keeps only the low 32 bits; clamp instead so big values stay big.
    int64_t v = sqlite3_column_int64(m_Stmt, col);
    // 5000000000 becomes 2147483647 here, where its low 32 bits alone would read as 705032704.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

int64_t Statement::ColumnInt64(int col) const {
    return CheckColumn(col) ? sqlite3_column_int64(m_Stmt, col) : 0;
}

std::string Statement::ColumnText(int col) const {
    if (!CheckColumn(col)) return {};
    // Text first, then its length: that order keeps the pointer valid.
    const unsigned char* text = sqlite3_column_text(m_Stmt, col);
    int bytes = sqlite3_column_bytes(m_Stmt, col);
    // A stored NULL and an empty text both come back as an empty string. Otherwise the byte count
    // sets the length, so zero bytes inside the text are kept.
    if (text == nullptr || bytes <= 0) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

// ---------------------------------------------------------------- write batches

namespace {
WriteBatch* s_Batch = nullptr;  // the innermost open batch

// Runs a transaction statement directly: these never touch the open batch.
int Exec(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error != nullptr) *error = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc;
}
}  // namespace

WriteBatch::WriteBatch(sqlite3* db) : m_Db(db) {
    if (s_Batch != nullptr && s_Batch->m_Db == db) {
        m_Outer = s_Batch;  // joins it: the outer batch commits
        return;
    }
    if (s_Batch != nullptr) {
        Log::Error("sqlite: a write batch on " + DatabaseName(db) + " while one on " +
                   DatabaseName(s_Batch->m_Db) + " is open; its writes commit one by one");
        m_Db = nullptr;
        return;
    }
    if (db != nullptr && sqlite3_get_autocommit(db) != 0) s_Batch = this;
    else m_Db = nullptr;  // inside a transaction of the caller's: that one decides
}

WriteBatch::~WriteBatch() {
    if (m_Outer != nullptr || s_Batch != this) return;
    Commit();
    s_Batch = nullptr;
}

bool WriteBatch::IsOpen(sqlite3* db) {
    const WriteBatch* b = s_Batch;
    return b != nullptr && b->m_Db == db && db != nullptr;
}

bool WriteBatch::OnLost(sqlite3* db, std::function<void()> callback) {
    if (!IsOpen(db)) return false;
    s_Batch->m_OnLost.push_back(std::move(callback));
    return true;
}

void WriteBatch::BeforeWrite(sqlite3* db) {
    WriteBatch* b = s_Batch;
    if (b == nullptr || b->m_Db != db || b->m_Begun) return;
    // A transaction the caller began itself (savepoints included) is left to the caller.
    if (sqlite3_get_autocommit(db) == 0) return;
    std::string error;
    if (Exec(db, "BEGIN IMMEDIATE", &error) == SQLITE_OK) {
        b->m_Begun = true;
    } else {
        // The write goes ahead on its own and commits as it did before batches.
        Log::Warning("sqlite: cannot begin a write batch on " + DatabaseName(db) + ": " + error);
    }
}

void WriteBatch::AfterFailedWrite(sqlite3* db) {
    WriteBatch* b = s_Batch;
    if (b == nullptr || b->m_Db != db || !b->m_Begun) return;
    if (sqlite3_get_autocommit(db) == 0) return;  // only that statement was undone
    b->m_Begun = false;
    b->Lost("SQLite rolled the transaction back after a failed write");
}

bool WriteBatch::Abandon(sqlite3* db, const std::string& why) {
    WriteBatch* b = s_Batch;
    if (b == nullptr || b->m_Db != db || !b->m_Begun) return false;
    b->m_Begun = false;
    if (sqlite3_get_autocommit(db) == 0) Exec(db, "ROLLBACK", nullptr);
    b->Lost(why);
    return true;
}

bool WriteBatch::Commit() {
    if (m_Outer != nullptr) return true;
    if (s_Batch != this || !m_Begun) {
        m_OnLost.clear();
        return true;
    }
    m_Begun = false;
    std::string error;
    if (Exec(m_Db, "COMMIT", &error) == SQLITE_OK) {
        m_OnLost.clear();
        return true;
    }
    // A failed COMMIT can leave the transaction open; later writes must not join it.
    if (sqlite3_get_autocommit(m_Db) == 0) Exec(m_Db, "ROLLBACK", nullptr);
    Lost("commit failed: " + error);
    return false;
}

void WriteBatch::Lost(const std::string& why) {
    Log::Error("sqlite: the batched writes to " + DatabaseName(m_Db) + " were not saved (" + why +
               "); they last for this run only");
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(m_OnLost);
    for (auto& f : callbacks) f();
}

}  // namespace engine
