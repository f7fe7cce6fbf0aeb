/*
 * Turns the user's JSON settings into a checked Config, or into nullopt with one line saying what
 * was wrong. Config::LoadFile and Config::FromJson both go through Parse, which walks the keys and
 * hands each value to a Read helper or to the FromJson of a nested type; the first bad value ends
 * the walk. Helpers report through Fail, so a false result and its message travel up together, and
 * the entry point adds the prefix. A key left out keeps the default from the member initialisers.
 * Checks that relate one key to another run after the walk.
 */
#include "sdk/Config.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace sdk {

using nlohmann::json;

namespace {
// Bounds that keep a typo from asking for a billion levels or a day-long advertisement.
constexpr int kMaxLevels = 10000;
// Both ends count as valid in ReadSeconds, whose message spells the figure out as 86400, so the
// two must change together.
constexpr double kMaxSeconds = 86400;
// 1 << 20 is 1048576 bytes; LoadFile compares with >, so a file of exactly this size is still
// read.
constexpr uintmax_t kMaxFileBytes = 1 << 20;
constexpr int kMaxDepth = 8;  // the config itself needs 2

// A value as the user wrote it, cut short for the message.
std::string Shown(const json& value) {
    // The replace handler swaps invalid UTF-8 for U+FFFD. The default handler would throw from
    // here, in the middle of reporting another error.
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    // A text of 60 bytes passes whole; a longer one keeps 57 and gains three dots, so the result
    // never exceeds 60.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

// A key as the user wrote it, quoted, with control characters escaped so a message stays one line.
std::string QuotedKey(std::string_view key) {
    // Wrapping the key in a json string lets dump do both the quoting and the escaping, so a line
    // feed in a key comes out as a backslash and an n.
    return json(std::string(key)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Builds the common form of a value error: for loadTime set to -1 it reads "loadTime" must be a
// number of seconds from 0 to 86400 (got -1).
std::string Problem(std::string_view key, std::string_view what, const json& got) {
    return "\"" + std::string(key) + "\" " + std::string(what) + " (got " + Shown(got) + ")";
}

// The result is false in every case, so a reader can store its message and report failure in one
// return statement. A null `error` is allowed and drops the message.
bool Fail(std::string* error, std::string message) {
    if (error != nullptr) *error = std::move(message);
    return false;
}

// A whole number in [lo, hi]; JSON floats are refused even when whole, so 2.5 cannot sneak in as 2.
bool ReadInt(const json& value, std::string_view key, int lo, int hi, int* out, std::string* error) {
    const std::string range =
        "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
    // as well, so the unsigned case has to be tested first. Read as int64_t, a number above
    // 9223372036854775807 would turn negative.
    if (value.is_number_unsigned()) {
        const uint64_t v = value.get<uint64_t>();
        // The signs of the bounds are tested before the casts, because a negative bound would
        // become a huge unsigned one. With lo 0 and hi 9999, 9999 passes and 10000 falls through
        // to the error.
        if (hi >= 0 && v <= static_cast<uint64_t>(hi) && (lo <= 0 || v >= static_cast<uint64_t>(lo))) {
            *out = static_cast<int>(v);
            return true;
        }
    } else if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        if (v >= lo && v <= hi) {
            *out = static_cast<int>(v);
            return true;
        }
    }
    // A wrong type and a number out of range both end here, with *out still holding its earlier
    // value.
    return Fail(error, Problem(key, range, value));
}

// Takes whole numbers as well as floats. *out is written only on success, so Parse can pass a
// Config field directly.
bool ReadSeconds(const json& value, std::string_view key, double* out, std::string* error) {
    if (value.is_number()) {
        const double v = value.get<double>();
        if (std::isfinite(v) && v >= 0 && v <= kMaxSeconds) {
            *out = v;
            return true;
        }
    }
    return Fail(error, Problem(key, "must be a number of seconds from 0 to 86400", value));
}

// Accepts both forms of the list: an array supplies the names as they stand, a number n becomes
// Level_1 to Level_n. An empty array or a count of 0 is valid and gives an empty list, under which
// CheckIndex refuses any index.
bool ReadLevels(const json& value, std::vector<std::string>* out, std::string* error) {
    if (value.is_array()) {
        if (value.size() > static_cast<size_t>(kMaxLevels)) {
            return Fail(error, Problem("levels", "may name at most 10000 levels", value));
        }
        out->clear();
        for (size_t i = 0; i < value.size(); ++i) {
            const json& name = value[i];
            // get_ref throws on a value of another type, so is_string has to come first.
            if (!name.is_string() || name.get_ref<const std::string&>().empty()) {
                return Fail(error,
                            Problem("levels[" + std::to_string(i) + "]", "must be a level name", name));
            }
            out->push_back(name.get<std::string>());
        }
        return true;
    }
    int count = 0;
    // Tested apart from ReadInt so that a string or an object is told about both accepted forms,
    // while a number such as 2.5 gets ReadInt's range message.
    if (!value.is_number()) {
        return Fail(error, Problem("levels", "must be a level count or an array of level names", value));
    }
    if (!ReadInt(value, "levels", 0, kMaxLevels, &count, error)) return false;
    *out = Config::NumberedLevels(count);
    return true;
}

// The index checks that need the level count wait until every key has been read.
bool CheckIndex(std::string_view key, int index, const std::optional<std::vector<std::string>>& levels,
                std::string* error) {
    // Without a list there is nothing to compare with, so the index passes here and the
    // GameApplication constructor checks it against its own level count. With 3 levels, index 2
    // passes and 3 is refused.
    if (!levels || index < static_cast<int>(levels->size())) return true;
    return Fail(error, Problem(key,
                               "must be a level index below the " + std::to_string(levels->size()) +
                                   " levels of \"levels\"",
                               json(index)));
}

// A text the mediation stand-in reports: a short line of printable characters.
bool ReadText(const json& value, std::string_view key, std::string* out, std::string* error) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        bool printable = text.size() <= 200;
        // The unsigned char matters: bytes of multi-byte UTF-8 characters are 0x80 and above, and
        // as signed values they would fail the 0x20 test. Tabs, line breaks and 0x7f are refused;
        // an empty text passes.
        for (unsigned char c : text) printable = printable && c >= 0x20 && c != 0x7f;
        if (printable) {
            *out = text;
            return true;
        }
    }
    return Fail(error, Problem(key, "must be a text of at most 200 printable characters", value));
}

// Null clears *out and counts as success, while a text that fails the checks leaves *out as it
// was.
bool ReadOptionalText(const json& value, std::string_view key, std::optional<std::string>* out,
                      std::string* error) {
    if (value.is_null()) {
        out->reset();
        return true;
    }
    std::string text;
    if (!ReadText(value, key, &text, error)) return false;
    *out = std::move(text);
    return true;
}

constexpr size_t kMaxImpressions = 1000;
// Caps an impression's revenue and also a network's ecpm; both messages spell it as 1000000 and
// must change with it.
constexpr double kMaxRevenue = 1e6;

// `at` is the path of the record, such as impressions[2], so a bad field is reported as
// impressions[2].revenue. An empty object is valid.
bool ReadImpression(const json& value, const std::string& at, GivenImpression* out, std::string* error) {
    if (!value.is_object()) return Fail(error, Problem(at, "must be an impression record", value));
    ImpressionData& d = out->data;
    for (const auto& [name, item] : value.items()) {
        const std::string key = at + "." + name;
        bool ok = true;
        if (name == "adUnitId") {
            ok = ReadOptionalText(item, key, &out->adUnitId, error);
        } else if (name == "adUnitName") {
            ok = ReadOptionalText(item, key, &d.adUnitName, error);
        } else if (name == "adUnit") {
            ok = ReadOptionalText(item, key, &d.adUnitFormat, error);
        } else if (name == "currency") {
            ok = ReadOptionalText(item, key, &d.currency, error);
        } else if (name == "adNetwork") {
            ok = ReadOptionalText(item, key, &d.networkName, error);
        } else if (name == "placement") {
            ok = ReadOptionalText(item, key, &d.networkPlacementId, error);
        } else if (name == "country") {
            ok = ReadOptionalText(item, key, &d.country, error);
        } else if (name == "precision") {
            ok = ReadOptionalText(item, key, &d.precision, error);
        } else if (name == "revenue") {
            if (item.is_null()) {
                d.publisherRevenue.reset();
            } else if (item.is_number() && std::isfinite(item.get<double>()) && item.get<double>() >= 0 &&
                       item.get<double>() <= kMaxRevenue) {
                d.publisherRevenue = item.get<double>();
            } else {
                ok = Fail(error, Problem(key, "must be null or a revenue from 0 to 1000000", item));
            }
        } else if (name == "adgroupPriority") {
            int priority = 0;
            // The assignment inside the second condition carries a ReadInt failure to the check
            // after the chain, and the priority is stored only on success.
            if (item.is_null()) {
                d.adGroupPriority.reset();
            } else if ((ok = ReadInt(item, key, 0, std::numeric_limits<int>::max(), &priority, error))) {
                d.adGroupPriority = priority;
            }
        } else {
            ok = Fail(error, "unknown key " + QuotedKey(key));
        }
        if (!ok) return false;
    }
    return true;
}

bool ReadImpressions(const json& value, std::vector<GivenImpression>* out, std::string* error) {
    if (!value.is_array() || value.size() > kMaxImpressions) {
        return Fail(error,
                    Problem("impressions", "must be an array of at most 1000 impression records", value));
    }
    out->clear();
    for (size_t i = 0; i < value.size(); ++i) {
        // A fresh record for each element, so a key missing in one cannot inherit the value of the
        // one before.
        GivenImpression impression;
        if (!ReadImpression(value[i], "impressions[" + std::to_string(i) + "]", &impression, error))
            return false;
        out->push_back(std::move(impression));
    }
    return true;
}

// Does the work behind FromJson and LoadFile. The reason it writes has no prefix, since each
// caller adds its own. fixedClock has no key here, so naming it in the JSON is refused as unknown.
std::optional<Config> Parse(const json& root, std::string* error) {
    if (!root.is_object()) {
        Fail(error, "must be a JSON object (got " + Shown(root) + ")");
        return std::nullopt;
    }
    Config config;
    // The default json object keeps its keys sorted, so of several bad keys the alphabetically
    // first is reported, whatever their order in the file. It also means that "currentLevel" is
    // read before "levels".
    for (const auto& [key, value] : root.items()) {
        bool ok = true;
        if (key == "levels") {
            std::vector<std::string> levels;
            ok = ReadLevels(value, &levels, error);
            // This also runs when ReadLevels failed; the check on ok after the chain then drops
            // the whole config.
            config.levels = std::move(levels);
        } else if (key == "playedLevels") {
            if (!value.is_array()) {
                ok = Fail(error, Problem(key, "must be an array of level indices", value));
            } else {
                std::vector<int> played;
                for (size_t i = 0; ok && i < value.size(); ++i) {
                    int index = 0;
                    ok = ReadInt(value[i], key + "[" + std::to_string(i) + "]", 0, kMaxLevels - 1, &index,
                                 error);
                    played.push_back(index);
                }
                // An empty array still sets playedLevels, which differs from leaving the key out:
                // the application then starts with no played levels instead of the stored ones.
                config.playedLevels = std::move(played);
            }
        } else if (key == "currentLevel") {
            int index = 0;
            ok = ReadInt(value, key, 0, kMaxLevels - 1, &index, error);
            config.currentLevel = index;
        } else if (key == "loadTime") {
            ok = ReadSeconds(value, key, &config.loadTime, error);
        } else if (key == "rewardedDelay") {
            ok = ReadSeconds(value, key, &config.rewardedDelay, error);
        } else if (key == "interstitialDelay") {
            ok = ReadSeconds(value, key, &config.interstitialDelay, error);
        } else if (key == "rewardedReadiness") {
            auto readiness = RewardedReadiness::FromJson(value, error, key);
            ok = readiness.has_value();
            if (ok) config.rewardedReadiness = *readiness;
        } else if (key == "rewardedOutcome") {
            // Comparing json with a literal is simply false for other types, so 5 or null reaches
            // the error branch without a separate type check.
            if (value == "watched") {
                config.rewardedOutcome = RewardedOutcome::Watched;
            } else if (value == "skipped") {
                config.rewardedOutcome = RewardedOutcome::Skipped;
            } else {
                ok = Fail(error, Problem(key, "must be \"watched\" or \"skipped\"", value));
            }
        } else if (key == "mediation") {
            auto mediation = MediationConfig::FromJson(value, error);
            ok = mediation.has_value();
            if (ok) config.mediation = std::move(*mediation);
        } else if (key == "impressions") {
            ok = ReadImpressions(value, &config.impressions, error);
        } else {
            ok = Fail(error, "unknown key " + QuotedKey(key));
        }
        if (!ok) return std::nullopt;
    }
    if (config.playedLevels) {
        for (size_t i = 0; i < config.playedLevels->size(); ++i) {
            if (!CheckIndex("playedLevels[" + std::to_string(i) + "]", (*config.playedLevels)[i],
                            config.levels, error)) {
                return std::nullopt;
            }
        }
    }
    if (config.currentLevel && !CheckIndex("currentLevel", *config.currentLevel, config.levels, error)) {
        return std::nullopt;
    }
    return config;
}
}  // namespace

std::optional<RewardedReadiness> RewardedReadiness::FromJson(const json& value, std::string* error,
                                                             std::string_view key) {
    RewardedReadiness readiness;
    // The default mode is Always, so the untouched value is already the answer.
    if (value == "always") return readiness;
    if (value == "never") {
        readiness.mode = Mode::Never;
        return readiness;
    }
    if (!value.is_object()) {
        Fail(error,
             Problem(key, "must be \"always\", \"never\" or {\"fillRate\": 0..1, \"seed\": N}", value));
        return std::nullopt;
    }
    readiness.mode = Mode::FillRate;
    // fillRate has a default of 1, so the value alone cannot show whether it was given. The flag
    // lets {} and {"seed": 7} be refused.
    bool hasRate = false;
    for (const auto& [name, item] : value.items()) {
        const std::string path = std::string(key) + "." + name;
        if (name == "fillRate") {
            // is_number stands first because get<double> throws on a string or an object.
            const bool inRange = item.is_number() && std::isfinite(item.get<double>()) &&
                                 item.get<double>() >= 0 && item.get<double>() <= 1;
            if (!inRange) {
                Fail(error, Problem(path, "must be a number from 0 to 1", item));
                return std::nullopt;
            }
            readiness.fillRate = item.get<double>();
            hasRate = true;
        } else if (name == "seed") {
            // A parsed seed arrives as unsigned and may use the full 64 bits. The signed branch
            // serves json built in code from a signed integer that is not negative.
            if (item.is_number_unsigned()) {
                readiness.seed = item.get<uint64_t>();
            } else if (item.is_number_integer() && item.get<int64_t>() >= 0) {
                readiness.seed = static_cast<uint64_t>(item.get<int64_t>());
            } else {
                Fail(error, Problem(path, "must be a whole number from 0 to 18446744073709551615", item));
                return std::nullopt;
            }
        } else {
            Fail(error, "unknown key " + QuotedKey(path));
            return std::nullopt;
        }
    }
    if (!hasRate) {
        Fail(error, Problem(key, "needs \"fillRate\" (a number from 0 to 1)", value));
        return std::nullopt;
    }
    return readiness;
}

std::optional<MediationConfig> MediationConfig::FromJson(const json& value, std::string* error) {
    if (!value.is_object()) {
        Fail(error, Problem("mediation", "must be an object", value));
        return std::nullopt;
    }
    MediationConfig config;
    for (const auto& [name, item] : value.items()) {
        const std::string key = "mediation." + name;
        bool ok = true;
        if (name == "networks") {
            if (!item.is_array() || item.empty() || item.size() > 100) {
                ok = Fail(error, Problem(key, "must be an array of 1 to 100 networks", item));
            }
            // Networks given by the user replace the built-in list instead of adding to it.
            config.networks.clear();
            for (size_t i = 0; ok && i < item.size(); ++i) {
                const std::string at = key + "[" + std::to_string(i) + "]";
                const json& network = item[i];
                // Two members with both names present leaves no room for an extra key. It also
                // guarantees the lookups below, since operator[] on a const json requires the key
                // to exist.
                const bool shaped = network.is_object() && network.size() == 2 && network.contains("name") &&
                                    network.contains("ecpm");
                if (!shaped) {
                    ok = Fail(error, Problem(at, "must be {\"name\": text, \"ecpm\": number}", network));
                    break;
                }
                Network n;
                ok = ReadText(network["name"], at + ".name", &n.name, error);
                if (ok && n.name.empty())
                    ok = Fail(error, Problem(at + ".name", "must not be empty", network["name"]));
                const json& ecpm = network["ecpm"];
                if (ok && !(ecpm.is_number() && std::isfinite(ecpm.get<double>()) &&
                            ecpm.get<double>() >= 0 && ecpm.get<double>() <= kMaxRevenue)) {
                    ok = Fail(error, Problem(at + ".ecpm", "must be a number from 0 to 1000000", ecpm));
                }
                if (ok) n.ecpm = ecpm.get<double>();
                // Reached after a failed check too; the loop then stops on ok and the whole config
                // is dropped.
                config.networks.push_back(std::move(n));
            }
        } else if (name == "seed") {
            if (item.is_number_unsigned()) {
                config.seed = item.get<uint64_t>();
            } else if (item.is_number_integer() && item.get<int64_t>() >= 0) {
                config.seed = static_cast<uint64_t>(item.get<int64_t>());
            } else {
                ok = Fail(error, Problem(key, "must be a whole number from 0 to 18446744073709551615", item));
            }
        } else if (name == "country") {
            ok = ReadText(item, key, &config.country, error);
        } else if (name == "currency") {
            ok = ReadText(item, key, &config.currency, error);
        } else if (name == "precision") {
            ok = ReadText(item, key, &config.precision, error);
        } else {
            ok = Fail(error, "unknown key " + QuotedKey(key));
        }
        if (!ok) return std::nullopt;
    }
    return config;
}

// Names count from 1 while indices count from 0: NumberedLevels(3) puts Level_1 at index 0 and
// Level_3 at index 2.
std::vector<std::string> Config::NumberedLevels(int count) {
    std::vector<std::string> levels;
    for (int i = 1; i <= count; ++i) levels.push_back("Level_" + std::to_string(i));
    return levels;
}

std::optional<Config> Config::FromJson(const json& root, std::string* error) {
    std::string reason;
    std::optional<Config> config = Parse(root, &reason);
    if (!config && error != nullptr) *error = "sdk config: " + reason;
    return config;
}

std::optional<Config> Config::LoadFile(const std::filesystem::path& file, std::string* error) {
    std::string local;
    // Binds to the caller's string or to a local one, so the failures below can write without a
    // null test. On success the string is left alone.
    std::string& err = error != nullptr ? *error : local;
    const std::string where = "sdk config " + file.string() + ": ";

    std::error_code ec;
    // The error_code overload reports a missing file through ec instead of throwing. Asking for
    // the size first keeps an oversized file from being read into memory.
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        err = where + "cannot read it: " + ec.message();
        return std::nullopt;
    }
    if (size > kMaxFileBytes) {
        err = where + "larger than 1 MiB; not a config file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // Inserting an empty file marks only `text` as failed, not `in`, so such a file goes on to the
    // parser and is reported as a parse error.
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        err = where + "cannot read it";
        return std::nullopt;
    }

    bool tooDeep = false;
    json root;
    try {
        // The callback sees each parse event with its depth, and answering false discards the
        // value. After the first event beyond the limit nothing more is kept, so the resulting
        // root is incomplete and tooDeep must be tested before Parse looks at it.
        root = json::parse(text.str(), [&tooDeep](int depth, json::parse_event_t, json&) {
            if (depth > kMaxDepth) tooDeep = true;
            return !tooDeep;
        });
    } catch (const json::parse_error& e) {
        err = where + e.what();
        return std::nullopt;
    } catch (const json::exception& e) {
        // A number past double range (1e400) is the parser's out_of_range, not a parse error.
        err = where + "expected numbers within double range: " + e.what();
        return std::nullopt;
    }
    if (tooDeep) {
        err = where + "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    std::string reason;
    // Uses Parse and not FromJson, whose own prefix would follow the one that names the file.
    std::optional<Config> config = Parse(root, &reason);
    if (!config) err = where + reason;
    return config;
}

}  // namespace sdk
