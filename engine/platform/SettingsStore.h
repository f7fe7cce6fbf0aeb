#pragma once
// The player's settings: 32-bit integers under text keys, kept in an SQLite database.
// Every change is written through before the setter returns, so a value survives a crash
// right after it was set; inside a WriteBatch (Sqlite.h) on its database, once the batch has
// committed. Reads come from an in-memory copy loaded at open.
// Single-threaded: use a store from one thread only.
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/Sqlite.h"

namespace engine {

class SettingsStore {
public:
    // Opens (or creates) the database `file`, creating its folder. A database SQLite reports as
    // damaged (corrupt, not a database, failing the integrity check, a broken header) is moved
    // aside to `<file>.corrupt-<UTC time>` and a new one starts with what could still be read,
    // with one error logged. Any other failure (a full disk, an I/O error, a permission or lock
    // problem) leaves the file as it is and returns nullptr with one line in `error`.
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& file, std::string* error);
    // A store that lives in memory only (tests, headless runs that should leave no files).
    // Returns nullptr (logged) only if SQLite cannot start.
    static std::unique_ptr<SettingsStore> OpenInMemory();

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The value under `key`, or `defaultValue` when there is none.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    // Stores `value` under `key`; on disk when this returns. A failed write is logged and the
    // value still holds for this run. A write that finds the database damaged copies the file
    // aside and rewrites it from what is still readable, this value included (one error line).
    void SetInt(std::string_view key, int value);
    // True when a value is stored under `key`.
    bool HasKey(std::string_view key) const;
    // Removes `key` (nothing happens when it is absent).
    void DeleteKey(std::string_view key);
    // Removes every key.
    void DeleteAll();

    // For modules with their own tables here: their statement failed with `code`. When SQLite
    // says the file is damaged, it is copied aside and rebuilt as a failed settings write does
    // (one error line); not inside an open transaction. True when it was rebuilt.
    bool RecoverAfter(int code, const std::string& failure);

    // The database, for modules that keep their own tables in the same file. The `settings`
    // table belongs to this store: changing it behind its back leaves the cache stale.
    sqlite3* Handle() const { return m_Db; }
    // The database file (empty for an in-memory store).
    const std::filesystem::path& File() const { return m_File; }

    // The store the game reads settings through; nullptr until the app sets one. Cleared
    // automatically when that store is destroyed.
    static SettingsStore* Current();
    // Makes `store` (may be nullptr) the current store; the caller keeps ownership.
    static void SetCurrent(SettingsStore* store);

    // A database in memory, closed with its holder (what a damaged file still held).
    struct MemoryDb {
        sqlite3* db = nullptr;
        MemoryDb() = default;
        MemoryDb(const MemoryDb&) = delete;
        MemoryDb& operator=(const MemoryDb&) = delete;
        ~MemoryDb();
    };

private:
    struct Entry {
        int value = 0;
        bool stored = false;  // the database holds this value too
    };
    enum class Outcome { Ok, Unreadable, Failed };

    SettingsStore(sqlite3* db, std::filesystem::path file);
    // With `kept`, a damaged file's readable content is copied there before it is closed.
    static Outcome TryOpen(const std::filesystem::path& file, std::unique_ptr<SettingsStore>* store,
                           std::string* reason, MemoryDb* kept, int* settingsKept);
    // Rebuilds a database found damaged after open; false (nothing logged) when it cannot.
    bool Recover(const std::string& failure);
    Outcome Prepare(bool inMemory, std::string* reason);
    Outcome LoadValues(std::string* reason);

    sqlite3* m_Db = nullptr;
    std::filesystem::path m_File;
    Statement m_Upsert;
    Statement m_Delete;
    Statement m_DeleteAll;
    std::map<std::string, Entry, std::less<>> m_Values;
    bool m_Recovering = false;
};

}  // namespace engine
