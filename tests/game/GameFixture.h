#pragma once
// A small gameplay world for scenario tests: a temporary content folder with a gameplay
// scene and levels written by the test, the SDK stand-in on an in-memory store, and a
// recorder of every hub event with the game time it was raised at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Instantiate.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Resources.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/KorvoServicesWrapper.h"
#include "sdk/Config.h"
#include "sdk/GameApplication.h"

namespace quillo_test {

struct Raised {
    std::string event;
    double t;
};

class GameFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 1.f / 64.f;

    void SetUp() override {
        RegisterGameTypes();
        root = std::filesystem::temp_directory_path() /
               ("quillo-game-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        engine::Layers::Define("OptionA");
        engine::Layers::Define("OptionB");
        engine::Layers::Define("OptionPremium");
        WriteStandardContent();
        engine::Resources::SetRoot(root);
        store = engine::SettingsStore::OpenInMemory();
        engine::SettingsStore::SetCurrent(store.get());
        UseTestAdKeys();
        EventSubscriptionManager::SetRaiseObserver([this](const char* e, std::optional<int32_t>) {
            raised.push_back({e, world.time()});
        });
    }

    void TearDown() override {
        EventSubscriptionManager::SetRaiseObserver(nullptr);
        world.DestroyAll();
        app.reset();
        engine::SettingsStore::SetCurrent(nullptr);
        AdsConfig::SetCurrent(std::nullopt);
        engine::Resources::Clear();
        std::filesystem::remove_all(root);
    }
    // Made-up keys and ad-unit ids of the right forms, as a configured game has them.
    static void UseTestAdKeys() {
        AdsConfig keys;
        keys.attributionApiKey = "FIXTUREKEY0000000000000000000001";
        keys.adRevenueAppKey = "00000000-0000-4000-8000-0000000000f1";
        keys.bannerAdUnit = "f0000000000000000000000000000001";
        keys.interstitialAdUnit = "f0000000000000000000000000000002";
        keys.rewardedVideoAdUnit = "f0000000000000000000000000000003";
        AdsConfig::SetCurrent(keys);
    }

    void Write(const std::string& relative, const std::string& text) {
        const auto file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    // A copy of the template written at `path` (relative to the content root), as a level's
    // content would be made.
    engine::GameObject* Spawn(const std::string& path) {
        return engine::Instantiate(engine::Resources::Load<engine::ObjectTemplate>(path));
    }

    // A level: opening walk plus `choices` puzzles, each with the given timings.
    void WriteLevel(const std::string& name, const std::vector<std::string>& choices, float delay = 0.5f,
                    float duration = 2.f, float wrongDelay = 1.f, float wrongDuration = 1.5f);
    void WriteStandardContent();

    // Before StartGame: also build the screens, cameras, countdown, progress bar, currency and
    // level grid of the gameplay scene (names as in kScreensDoc of GameFixture.cpp).
    bool withScreens = false;
    // Before StartGame: components of the hero ("Quillo", tagged Player, above "Managers"), as
    // JSON objects separated by commas.
    std::string playerComponents;

    // Builds the gameplay scene and the SDK with `levels` levels, then runs one frame
    // so the first-frame hooks (main menu) have run.
    void StartGame(int levels = 2, const std::string& sdkJson = "{}");
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    // Steps until `event` is raised (at most `limit` seconds); false when it never came.
    bool RunUntil(const std::string& event, double limit = 30);
    // Times of `event`, in order.
    std::vector<double> TimesOf(const std::string& event) const;
    std::vector<std::string> EventsSince(size_t index) const;

    std::filesystem::path root;
    engine::World world;
    std::unique_ptr<engine::SettingsStore> store;
    std::unique_ptr<sdk::GameApplication> app;
    std::vector<Raised> raised;
};

}  // namespace quillo_test
