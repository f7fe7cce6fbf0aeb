/*
 * Passes each event or impression on in a fixed order: first to the application's call report,
 * then to its storage, then to the info log. Impression ids are masked before the first of these
 * steps. Without an application, a send only logs a warning and returns.
 */
#include "sdk/TrackingManager.h"

#include <nlohmann/json.hpp>

#include "engine/runtime/Log.h"
#include "sdk/GameApplication.h"
#include "sdk/Mask.h"

namespace sdk {

using engine::Log;
using nlohmann::json;

namespace {
// Copies the fields as they are, ids included, so it must be given the masked copy. A field added
// to the struct needs an entry here, and a column and a bind in Storage to be stored.
json ToJson(const TrackingImpressionEvent& e) {
    return {{"adUnitId", e.adUnitId},
            {"adUnitName", e.adUnitName},
            {"adUnit", e.adUnit},
            {"currency", e.currency},
            {"revenue", e.revenue},
            {"adNetwork", e.adNetwork},
            {"placement", e.placement},
            {"adgroupPriority", e.adgroupPriority},
            {"country", e.country},
            {"precision", e.precision},
            {"impressions", e.impressions},
            {"date", e.date},
            {"timestamp", e.timestamp},
            {"advertisingId", e.advertisingId},
            {"advertisingIdType", e.advertisingIdType},
            {"userId", e.userId},
            {"mediation", e.mediation},
            {"platform", e.platform},
            {"bundleId", e.bundleId}};
}
}  // namespace

// Looks the application up on each call. A reference kept from before one existed stays the
// detached manager.
TrackingManager& TrackingManager::Instance() {
    if (GameApplication* app = GameApplication::Get()) return app->Tracking();
    static TrackingManager detached(nullptr);
    return detached;
}

void TrackingManager::SendEvent(const std::string& eventName, const std::string& eventValue) {
    if (m_App == nullptr) {
        Log::Warning("sdk: no SDK application; tracking event '" + eventName + "' dropped");
        return;
    }
    // Reported before the name check, so a refused call still shows up in the report.
    m_App->Report("TrackingManager.SendEvent", json::array({eventName, eventValue}), nullptr);
    if (eventName.empty()) {
        Log::Warning("sdk: tracking event without a name refused (value '" + eventValue + "')");
        return;
    }
    m_App->m_Storage.AddEvent(m_App->GameTime(), eventName, eventValue);
    m_App->Info("event " + eventName + " = " + eventValue);
}

void TrackingManager::SendImpressionData(const TrackingImpressionEvent& eventData) {
    if (m_App == nullptr) {
        Log::Warning("sdk: no SDK application; impression of '" + eventData.adUnit + "' dropped");
        return;
    }
    // The caller's event is const, so the ids are masked in a copy.
    TrackingImpressionEvent kept = eventData;
    kept.adUnitId = MaskId(eventData.adUnitId);
    kept.advertisingId = MaskId(eventData.advertisingId);
    kept.userId = MaskId(eventData.userId);
    m_App->Report("TrackingManager.SendImpressionData", json::array({ToJson(kept)}), nullptr);
    m_App->m_Storage.AddImpression(m_App->GameTime(), kept);
    m_App->Info("impression of '" + kept.adUnit + "' from '" + kept.adNetwork + "'");
}

}  // namespace sdk
