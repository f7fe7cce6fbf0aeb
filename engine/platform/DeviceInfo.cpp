/*
 * Supplies the application identifier and two persistent random ids, one for advertising and one
 * for the user. Id looks for the id in the settings database and returns it if it has the form of
 * a UUID; otherwise it makes a new one and stores it. When there is no database, or creating the
 * table, reading or writing fails, RunId supplies an id kept in memory, so repeated calls that
 * fall back still agree with each other. The application identifier, random source and run ids are
 * function-local statics shared by all callers.
 */
#include "engine/platform/DeviceInfo.h"

#include <cctype>
#include <map>
#include <optional>
#include <random>
#include <utility>

#include "engine/platform/SettingsStore.h"
#include "engine/platform/Sqlite.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {

constexpr const char* kDefaultApplicationId = "app.quillo.game";
constexpr std::string_view kAdvertisingId = "advertising_id";
constexpr std::string_view kUserId = "user_id";

std::string& AppId() {
    static std::string id = kDefaultApplicationId;
    return id;
}

DeviceInfo::RandomSource& Source() {
    static DeviceInfo::RandomSource source;
    return source;
}

// Ids that could not be stored, kept for the rest of the run.
std::map<std::string, std::string, std::less<>>& RunIds() {
    static std::map<std::string, std::string, std::less<>> ids;
    return ids;
}

uint64_t SystemRandom() {
    static std::random_device device;
    // Two 32-bit draws: random_device's result type is not wider everywhere.
    return (uint64_t(device()) << 32) ^ uint64_t(device());
}

uint64_t Random64() {
    const DeviceInfo::RandomSource source = Source();
    // An empty source, which is the starting state, means the system generator.
    return source ? source() : SystemRandom();
}

// A version-4 UUID in lower case, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
std::string NewUuid() {
    uint64_t hi = Random64(), lo = Random64();
    // Clears bits 12 to 15, the 13th hex digit of the text, and sets them to 4.
    hi = (hi & ~uint64_t(0xF000)) | uint64_t(0x4000);            // version 4
    // Replaces only the top two bits, so the 17th digit is 8, 9, a or b: a random f (1111) becomes
    // b (1011).
    lo = (lo & ~(uint64_t(0xC) << 60)) | (uint64_t(0x8) << 60);  // variant 10xx
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 32; ++i) {
        const uint64_t word = i < 16 ? hi : lo;
        // Takes digits from the most significant end: i = 0 shifts by 60 and i = 15 by 0, then i =
        // 16 starts again at 60 in lo.
        const int shift = 60 - 4 * (i % 16);
        out.push_back(kHex[(word >> shift) & 0xF]);
        // The dashes follow digits 8, 12, 16 and 20, which puts them at text positions 8, 13, 18
        // and 23, where IsUuid expects them.
        if (i == 7 || i == 11 || i == 15 || i == 19) out.push_back('-');
    }
    return out;
}

// Checks the form only: upper-case digits and any version or variant pass, so such a stored id is
// kept as it is.
bool IsUuid(std::string_view s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const auto c = static_cast<unsigned char>(s[i]);
        if (dash ? c != '-' : !std::isxdigit(c)) return false;
    }
    return true;
}

// Messages name the key and SQLite's reason, never the value (the statement text would
// carry it, so failures are taken quietly and reported here).
void Warn(std::string_view name, std::string_view what, int code) {
    Log::Warning("DeviceInfo: " + std::string(what) + " " + std::string(name) + " (" + sqlite3_errstr(code) +
                 "); it lasts for this run only");
}

bool EnsureTable(sqlite3* db, std::string_view name) {
    Statement create(db, "CREATE TABLE IF NOT EXISTS device_ids(name TEXT PRIMARY KEY, value TEXT NOT NULL)",
                     Statement::Report::Quiet);
    if (create.Run()) return true;
    Warn(name, "cannot keep", create.LastCode());
    return false;
}

// The stored value: nullopt when there is none (or it cannot be read, after a warning).
std::optional<std::string> Load(sqlite3* db, std::string_view name, bool* failed) {
    Statement select(db, "SELECT value FROM device_ids WHERE name = ?1", Statement::Report::Quiet);
    if (!select.BindText(1, name)) {
        *failed = true;
        Warn(name, "cannot read", select.LastCode());
        return std::nullopt;
    }
    switch (select.Step()) {
        case Statement::StepResult::Row:
            if (select.ColumnType(0) == SQLITE_TEXT) return select.ColumnText(0);
            // A value that is not text still counts as a stored row; being no UUID, it makes Id
            // warn and replace it.
            return std::string();
        case Statement::StepResult::Done:
            return std::nullopt;
        case Statement::StepResult::Error:
            break;
    }
    *failed = true;
    Warn(name, "cannot read", select.LastCode());
    return std::nullopt;
}

bool Store(sqlite3* db, std::string_view name, const std::string& value) {
    // The upsert also covers a malformed row, whose name already exists and would make a plain
    // INSERT fail on the primary key.
    Statement upsert(db,
                     "INSERT INTO device_ids(name, value) VALUES(?1, ?2) "
                     "ON CONFLICT(name) DO UPDATE SET value = excluded.value",
                     Statement::Report::Quiet);
    if (upsert.BindText(1, name) && upsert.BindText(2, value) && upsert.Run()) return true;
    Warn(name, "cannot store", upsert.LastCode());
    return false;
}

std::string RunId(std::string_view name) {
    auto& ids = RunIds();
    auto it = ids.find(name);
    // The first request creates the id and later ones find it, until ForgetRunIds empties the map.
    if (it == ids.end()) it = ids.emplace(std::string(name), NewUuid()).first;
    return it->second;
}

std::string Id(std::string_view name) {
    SettingsStore* store = SettingsStore::Current();
    sqlite3* db = store ? store->Handle() : nullptr;
    if (!db) {
        // Must be checked before RunId adds the entry; this way the warning appears on the first
        // request and not on each one.
        if (RunIds().find(name) == RunIds().end()) {
            Log::Warning("DeviceInfo: no settings store; " + std::string(name) + " lasts for this run only");
        }
        return RunId(name);
    }
    if (!EnsureTable(db, name)) return RunId(name);
    bool failed = false;
    const std::optional<std::string> stored = Load(db, name, &failed);
    // A failed read is kept apart from a missing row: going on would overwrite an id that may
    // still be in the table.
    if (failed) return RunId(name);
    if (stored && IsUuid(*stored)) return *stored;
    if (stored)
        Log::Warning("DeviceInfo: the stored " + std::string(name) + " was malformed; a new one was made");
    std::string id = NewUuid();
    // Returns the run id and not the new one, because the next call would generate yet another and
    // the value would change between calls.
    if (!Store(db, name, id)) return RunId(name);
    return id;
}

bool IsIdentifierName(std::string_view part) {
    // The cast matters because the cctype functions are undefined for negative char values.
    // Refusing an empty part is what rules out "a..b" and a trailing dot.
    if (part.empty() || !std::isalpha(static_cast<unsigned char>(part.front()))) return false;
    for (char ch : part) {
        const auto c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c) && c != '_') return false;
    }
    return true;
}

}  // namespace

// Refers to the live string, so a later successful SetApplicationId changes what a holder of the
// reference sees.
const std::string& DeviceInfo::ApplicationId() { return AppId(); }

bool DeviceInfo::SetApplicationId(std::string_view id) {
    int parts = 0;
    bool ok = !id.empty();
    // Tests one dot-separated part per pass and ends at the first bad part or after the last.
    // "com.example.game" counts three parts; "game" passes the name test but is refused below for
    // having only one.
    for (size_t start = 0; ok;) {
        const size_t dot = id.find('.', start);
        ok = IsIdentifierName(
            id.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (!ok || parts < 2) {
        // Shortened and stripped of control characters so that a refused value cannot flood the
        // log or break its lines.
        std::string shown(id.substr(0, 100));
        for (char& c : shown) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        }
        Log::Warning("DeviceInfo: application identifier '" + shown + "' refused; keeping '" + AppId() + "'");
        return false;
    }
    AppId() = std::string(id);
    return true;
}

std::string DeviceInfo::AdvertisingId() { return Id(kAdvertisingId); }

std::string DeviceInfo::UserId() { return Id(kUserId); }

void DeviceInfo::SetRandomSource(RandomSource source) { Source() = std::move(source); }

// Stored ids are untouched. The next request without a store makes a new id and warns again.
void DeviceInfo::ForgetRunIds() { RunIds().clear(); }

}  // namespace engine
