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

    // "Level_1" .. "Level_<count>" (empty for count <= 0).
    static std::vector<std::string> NumberedLevels(int count);

    // The defaults overridden by the keys of `root`: "levels" (a count or an array of names),
    // "playedLevels", "currentLevel", "loadTime", "rewardedReadiness", "rewardedOutcome"
    // ("watched" / "skipped"), "rewardedDelay", "interstitialDelay". An unknown key or a bad value
    // answers nullopt with one line in `error` naming the key.
    static std::optional<Config> FromJson(const nlohmann::json& root, std::string* error);
    // FromJson on the JSON file `file`; errors name the file too.
    static std::optional<Config> LoadFile(const std::filesystem::path& file, std::string* error);
};

}  // namespace sdk
