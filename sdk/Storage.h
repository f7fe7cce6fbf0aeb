#pragma once
// The SDK's own tables in the settings database: level progress, a few flags, and the tracking
// events and ad impressions it was sent. Writes go through at once (each its own transaction,
// or the open WriteBatch's); a failed write is logged and the value still holds for this run.
#include <sqlite3.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/platform/Sqlite.h"
#include "sdk/TrackingImpressionEvent.h"

namespace sdk {

class Storage {
public:
    struct Progress {
        std::set<int> played;        // 0-based level indices
        std::optional<int> current;  // none stored yet
        bool adsOff = false;
    };

    // Creates the tables in `db` when missing. With a null `db`, or tables that cannot be used
    // (logged once), nothing is kept past this run.
    explicit Storage(sqlite3* db);
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // True when writes reach the database.
    bool IsPersistent() const { return m_Ok; }

    // What the tables hold now (empty without a database).
    Progress Load();
    // Marks `level` played.
    void AddPlayed(int level);
    // Replaces the whole set of played levels, in one transaction.
    void ReplacePlayed(const std::set<int>& played);
    // Stores the current level / the ads-off flag.
    void SetCurrent(int level);
    void SetAdsOff(bool off);
    // Appends a tracking event or an impression, stamped with the SDK's game time.
    void AddEvent(double gameTime, std::string_view name, std::string_view value);
    void AddImpression(double gameTime, const TrackingImpressionEvent& event);
    // Appends a call a platform SDK stand-in received; `args` is JSON with its ids masked.
    void AddServiceCall(double gameTime, std::string_view service, std::string_view call,
                        std::string_view args);

private:
    bool Prepare(std::string* reason);
    void SetState(std::string_view key, int value);
    // Runs a prepared write; on failure logs `what` with SQLite's reason and resets.
    bool Write(engine::Statement& statement, std::string_view what);

    sqlite3* m_Db = nullptr;
    bool m_Ok = false;
    engine::Statement m_InsertPlayed;
    engine::Statement m_DeletePlayed;
    engine::Statement m_UpsertState;
    engine::Statement m_InsertEvent;
    engine::Statement m_InsertImpression;
    engine::Statement m_InsertServiceCall;
};

}  // namespace sdk
