#pragma once
// Thin RAII wrapper over an SQLite prepared statement, shared by the settings store and
// the modules that keep their own tables in the same database file.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Statement {
public:
    // Where failures go: the engine log (the normal case), or only LastError() for callers
    // that decide themselves what a failure means (for example the checks at open time).
    enum class Report { Log, Quiet };
    enum class StepResult { Row, Done, Error };

    // An empty statement (IsValid() false), to assign a prepared one to later.
    Statement() = default;
    // Prepares `sql` (a single statement) on `db`; on failure IsValid() is false and the
    // failure is reported.
    Statement(sqlite3* db, std::string_view sql, Report report = Report::Log);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True when the statement was prepared.
    bool IsValid() const { return m_Stmt != nullptr; }
    // Changes where later failures go.
    void SetReport(Report report) { m_Report = report; }

    // Bind parameter `index` (1-based); false (reported) when it fails or the statement is invalid.
    // Text is copied, so it may go away right after the call.
    bool BindInt(int index, int value);
    bool BindInt64(int index, int64_t value);
    bool BindText(int index, std::string_view text);

    // Runs one step: Row when a row is ready to read, Done when finished, Error (reported) otherwise.
    StepResult Step();
    // Steps to the end (rows are skipped) and resets; true when the statement completed.
    bool Run();
    // Rewinds for another run and clears the bindings.
    void Reset();

    // Number of columns in the current row (0 without one).
    int ColumnCount() const;
    // Columns of the current row (0-based). Out of range or without a row: reported, 0 / "".
    // ColumnType answers SQLITE_INTEGER, _FLOAT, _TEXT, _BLOB or _NULL; ColumnInt clamps
    // values outside 32 bits.
    int ColumnType(int col) const;
    int ColumnInt(int col) const;
    int64_t ColumnInt64(int col) const;
    std::string ColumnText(int col) const;

    // Result code and message of the last failure (SQLITE_OK / "" when none since the last Reset).
    int LastCode() const { return m_LastCode; }
    const std::string& LastError() const { return m_LastError; }

    // The raw statement (null when invalid), for SQLite calls this wrapper lacks.
    sqlite3_stmt* Get() const { return m_Stmt; }

private:
    bool CheckColumn(int col) const;
    // A failed SQLite call (its message is appended) / a failure found by our own checks.
    void Fail(int rc, std::string_view what) const;
    void Record(int rc, std::string_view what) const;
    void Unprepared(std::string_view action) const;
    void Rewind();
    void Finalize();

    sqlite3_stmt* m_Stmt = nullptr;
    sqlite3* m_Db = nullptr;
    Report m_Report = Report::Log;
    bool m_HasRow = false;
    int m_PrepareCode = SQLITE_OK;  // why m_Stmt is null, repeated by later calls
    // Failures are recorded from const column getters too.
    mutable int m_LastCode = SQLITE_OK;
    mutable std::string m_LastError;
};

// Groups the writes made on `db` while it is open into one transaction, which Commit (or the
// destructor) commits and syncs: one sync for a whole logical change instead of one per write.
// A write made inside a batch is on disk once the batch has committed, not when its statement
// returns. The transaction begins at the first write, so a batch without writes costs nothing.
// One batch is open at a time (a nested one on the same database only joins it); single-threaded.
class WriteBatch {
public:
    explicit WriteBatch(sqlite3* db);
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    // Commits what was written so far; false (logged) when it did not reach the disk. The batch
    // stays open for further writes.
    bool Commit();

    // True once a write has begun the batch's transaction and until it commits or is lost.
    bool Pending() const { return m_Outer != nullptr ? m_Outer->Pending() : m_Begun; }

    // True while a batch is open on `db`.
    static bool IsOpen(sqlite3* db);
    // Called, in the order added, when writes made in the open batch on `db` are lost (a failed
    // commit, or SQLite rolling the transaction back after a failed write); the callbacks are
    // dropped when the batch commits or closes. False (and nothing is added) without a batch.
    static bool OnLost(sqlite3* db, std::function<void()> callback);
    // Begins the transaction of the batch open on `db`, if any, before a write (Statement calls it).
    static void BeforeWrite(sqlite3* db);
    // After a failed write: when SQLite has rolled the batch's transaction back, its writes are lost.
    static void AfterFailedWrite(sqlite3* db);
    // Rolls back the transaction of the batch open on `db` (its writes are reported lost), so a
    // damaged database can be rebuilt; later writes begin a new one. False when none was begun.
    static bool Abandon(sqlite3* db, const std::string& why);

private:
    void Lost(const std::string& why);

    sqlite3* m_Db = nullptr;
    WriteBatch* m_Outer = nullptr;  // the batch this one joined (nested), or null
    bool m_Begun = false;
    std::vector<std::function<void()>> m_OnLost;
};

// Name of the database file behind `db` for messages (":memory:" when it has none).
std::string DatabaseName(sqlite3* db);

}  // namespace engine
