/*
 * Records what the two SDKs are told, as state that can be read back. Calls that act on an SDK are
 * first passed to the application's call log with masked keys or ids, then checked, so refused
 * calls are logged too; without an application just the log entry is missing. A refusal leaves
 * earlier state as it was.
 */
#include "sdk/AttributionSdks.h"

#include <nlohmann/json.hpp>

#include "engine/runtime/Log.h"
#include "sdk/GameApplication.h"
#include "sdk/Mask.h"

namespace sdk {

using engine::Log;
using nlohmann::json;

InstallAttribution* InstallAttribution::Get() {
    GameApplication* app = GameApplication::Get();
    return app != nullptr ? app->m_Attribution.get() : nullptr;
}

// Changing the key does not touch the connected flag; Connect has to follow for the new key to be
// reported.
InstallAttribution& InstallAttribution::GetInstance(const std::string& apiKey) {
    m_ApiKey = apiKey;
    return *this;
}

void InstallAttribution::Connect() {
    if (m_App != nullptr)
        m_App->ServiceCall("attribution", "Attribution_Connect", json::array({MaskId(m_ApiKey)}), nullptr);
    if (m_ApiKey.empty()) {
        Log::Warning("attribution: no API key; not connected");
        return;
    }
    m_Connected = true;
}

AdRevenueAnalytics* AdRevenueAnalytics::Get() {
    GameApplication* app = GameApplication::Get();
    return app != nullptr ? app->m_AdRevenue.get() : nullptr;
}

void AdRevenueAnalytics::Initialize(const std::string& appKey) {
    if (m_App != nullptr)
        m_App->ServiceCall("adrevenue", "AdRevenue_Initialize", json::array({MaskId(appKey)}), nullptr);
    if (appKey.empty()) {
        Log::Warning("ad revenue: no app key; not initialized");
        return;
    }
    m_AppKey = appKey;
    m_Initialized = true;
}

// Reports the call as well as checking it, so each operation must call it exactly once.
bool AdRevenueAnalytics::Ready(std::string_view op, const std::string& id) const {
    if (m_App != nullptr) m_App->ServiceCall("adrevenue", op, json::array({MaskId(id)}), nullptr);
    if (!m_Initialized) {
        Log::Warning("ad revenue: " + std::string(op) + " before AdRevenue_Initialize; ignored");
        return false;
    }
    if (id.empty()) {
        Log::Warning("ad revenue: " + std::string(op) + " with an empty user id; ignored");
        return false;
    }
    return true;
}

// Ids are appended in call order, and duplicates are kept.
void AdRevenueAnalytics::AddExtraUserId(const std::string& userId) {
    if (Ready("AdRevenue_AddExtraUserId", userId)) m_Extra.push_back(userId);
}

// Replaces the main id; the extra ids stay.
void AdRevenueAnalytics::ChangeUserId(const std::string& userId) {
    if (Ready("AdRevenue_ChangeUserId", userId)) m_UserId = userId;
}

}  // namespace sdk
