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
    // Opens (or creates) the database `file`, creating its folder. An unreadable database is
    // moved aside to `<file>.corrupt-<UTC time>` with one error logged, and a fresh one is
    // started. Returns nullptr with one line in `error` when the folder cannot be written or
    // the database cannot be opened at all (for example when another process locks it).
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
    // value still holds for this run.
    void SetInt(std::string_view key, int value);
    // True when a value is stored under `key`.
    bool HasKey(std::string_view key) const;
    // Removes `key` (nothing happens when it is absent).
    void DeleteKey(std::string_view key);
    // Removes every key.
    void DeleteAll();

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

private:
    struct Entry {
        int value = 0;
        bool stored = false;  // the database holds this value too
    };
    enum class Outcome { Ok, Unreadable, Failed };

    SettingsStore(sqlite3* db, std::filesystem::path file);
    static Outcome TryOpen(const std::filesystem::path& file, std::unique_ptr<SettingsStore>* store,
                           std::string* reason);
    Outcome Prepare(bool inMemory, std::string* reason);
    Outcome LoadValues(std::string* reason);

    sqlite3* m_Db = nullptr;
    std::filesystem::path m_File;
    Statement m_Upsert;
    Statement m_Delete;
    Statement m_DeleteAll;
    std::map<std::string, Entry, std::less<>> m_Values;
};

}  // namespace engine
