#pragma once
// How the SDK stand-in behaves: its level list and seeded progress, how long loading takes and how
// its ads answer. The defaults suit a normal play-through; `--sdk FILE` overrides them.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/ImpressionData.h"

namespace sdk {

// Whether a rewarded video is ready when the game asks.
struct RewardedReadiness {
    enum class Mode { Always, Never, FillRate };
    Mode mode = Mode::Always;
    double fillRate = 1;  // FillRate: the chance that a request for a video fills
    uint64_t seed = 0;    // FillRate: seeds the draws, so a run repeats exactly

    // Parses "always", "never" or {"fillRate": 0.5, "seed": 7} (seed optional, 0). On a bad value
    // answers nullopt and one line in `error` naming `key`.
    static std::optional<RewardedReadiness> FromJson(const nlohmann::json& value, std::string* error,
                                                     std::string_view key = "rewardedReadiness");
};

enum class RewardedOutcome { Watched, Skipped };

// The ad mediation stand-in: the networks that fill its advertisements and what the impressions
// it draws report. Draws are seeded, so a run repeats.
struct MediationConfig {
    struct Network {
        std::string name;
        double ecpm = 0;  // revenue per 1000 impressions, in `currency`
    };
    std::vector<Network> networks{{"brightbid", 4.0}, {"gridads", 2.5}, {"pixelmob", 1.2}};
    uint64_t seed = 1;
    std::string country = "US";
    std::string currency = "USD";
    std::string precision = "estimated";

    // Parses {"networks": [{"name": "x", "ecpm": 2.5}], "seed": 7, "country": "DE", "currency":
    // "EUR", "precision": "exact"}, every key optional. nullopt with one line in `error` otherwise.
    static std::optional<MediationConfig> FromJson(const nlohmann::json& value, std::string* error);
};

struct Config {
    // The SDK's level list. Unset: the app fills in NumberedLevels(bundled level count).
    std::optional<std::vector<std::string>> levels;
    // Progress to start from (0-based indices); when set it replaces the stored progress.
    std::optional<std::vector<int>> playedLevels;
    std::optional<int> currentLevel;
    double loadTime = 0.25;  // seconds of game time from Load() until IsLoaded()
    RewardedReadiness rewardedReadiness;
    RewardedOutcome rewardedOutcome = RewardedOutcome::Watched;
    double rewardedDelay = 1.0;      // seconds a rewarded video plays
    double interstitialDelay = 0.5;  // seconds until an interstitial closes by itself
    // Set (headless runs): Utils::GetTimeStamp answers this plus the whole seconds of game time,
    // so runs repeat exactly. Unset: the system clock.
    std::optional<int64_t> fixedClock;
    MediationConfig mediation;
    // Impressions to report for the next advertisements shown, in order, before drawn ones.
    std::vector<GivenImpression> impressions;

    // "Level_1" .. "Level_<count>" (empty for count <= 0).
    static std::vector<std::string> NumberedLevels(int count);

    // The defaults overridden by the keys of `root`: "levels" (a count or an array of names),
    // "playedLevels", "currentLevel", "loadTime", "rewardedReadiness", "rewardedOutcome"
    // ("watched" / "skipped"), "rewardedDelay", "interstitialDelay", "mediation" (MediationConfig)
    // and "impressions" (an array of impression records by the names of TrackingImpressionEvent:
    // "adUnitId", "adUnitName", "adUnit", "currency", "revenue", "adNetwork", "placement",
    // "adgroupPriority", "country", "precision"; each optional, null meaning not reported). An
    // unknown key or a bad value
    // answers nullopt with one line in `error` naming the key.
    static std::optional<Config> FromJson(const nlohmann::json& root, std::string* error);
    // FromJson on the JSON file `file`; errors name the file too.
    static std::optional<Config> LoadFile(const std::filesystem::path& file, std::string* error);
};

}  // namespace sdk
