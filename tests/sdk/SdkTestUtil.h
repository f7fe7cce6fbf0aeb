#pragma once
// A fresh SDK application on an in-memory settings store, with its call log captured.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Log.h"
#include "sdk/GameApplication.h"

namespace sdk::test {

inline Config FourLevels() {
    Config config;
    config.levels = Config::NumberedLevels(4);
    return config;
}

class SdkTest : public ::testing::Test {
protected:
    // (Re)creates the application on the same store; the old one goes first.
    GameApplication& Start(Config config = FourLevels()) {
        m_App.reset();
        m_App = std::make_unique<GameApplication>(std::move(config), m_Store.get());
        m_App->SetCallObserver([this](const nlohmann::json& call) { m_Calls.push_back(call); });
        return *m_App;
    }
    // Ticks the application at `time`.
    void At(double time) { m_App->Tick(time); }

    engine::LogCapture m_Log;
    std::unique_ptr<engine::SettingsStore> m_Store = engine::SettingsStore::OpenInMemory();
    std::unique_ptr<GameApplication> m_App;
    std::vector<nlohmann::json> m_Calls;
};

}  // namespace sdk::test
