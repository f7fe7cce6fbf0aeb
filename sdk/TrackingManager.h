#pragma once
// The SDK's analytics: tracking events and advertisement impressions. Each is stored in the SDK's
// tables with the game time and reported to the call observer.
#include <string>

#include "sdk/TrackingImpressionEvent.h"

namespace sdk {

class GameApplication;

class TrackingManager {
public:
    // The tracking service of the current application, created on first use. Without an
    // application a detached one answers, which drops what it is sent (warned).
    static TrackingManager& Instance();

    TrackingManager(const TrackingManager&) = delete;
    TrackingManager& operator=(const TrackingManager&) = delete;

    // Records the event `eventName` with `eventValue`; an empty name is refused with a warning.
    void SendEvent(const std::string& eventName, const std::string& eventValue);
    // Records one impression. Its ids are kept and reported only as fingerprints.
    void SendImpressionData(const TrackingImpressionEvent& eventData);

private:
    friend class GameApplication;
    explicit TrackingManager(GameApplication* app) : m_App(app) {}

    GameApplication* m_App;  // owns this manager; null for the detached one
};

}  // namespace sdk
