#pragma once
// Stand-ins for the install-attribution SDK and the ad-revenue analytics SDK. They have nothing
// to send anything to; they keep what they were told, so tests and the trace can see it. Every
// call goes to the SDK's call log and the tracking tables with keys and ids masked.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

class GameApplication;

class InstallAttribution {
public:
    explicit InstallAttribution(GameApplication* app) : m_App(app) {}
    InstallAttribution(const InstallAttribution&) = delete;
    InstallAttribution& operator=(const InstallAttribution&) = delete;

    // The attribution SDK of the current SDK application (null without one).
    static InstallAttribution* Get();

    // The instance for `apiKey`: this stand-in keeps one and takes the key of the last call.
    InstallAttribution& GetInstance(const std::string& apiKey);
    // Connects the instance; an empty key is refused with a warning.
    void Connect();

    bool IsConnected() const { return m_Connected; }
    const std::string& ApiKey() const { return m_ApiKey; }

private:
    GameApplication* m_App;
    std::string m_ApiKey;
    bool m_Connected = false;
};

class AdRevenueAnalytics {
public:
    explicit AdRevenueAnalytics(GameApplication* app) : m_App(app) {}
    AdRevenueAnalytics(const AdRevenueAnalytics&) = delete;
    AdRevenueAnalytics& operator=(const AdRevenueAnalytics&) = delete;

    // The ad-revenue SDK of the current SDK application (null without one).
    static AdRevenueAnalytics* Get();

    // Starts the SDK for `appKey`; an empty key is refused with a warning.
    void Initialize(const std::string& appKey);
    // Adds an id the revenue is also reported under / replaces the user id. Empty ids are
    // refused with a warning, as are calls before Initialize.
    void AddExtraUserId(const std::string& userId);
    void ChangeUserId(const std::string& userId);

    bool IsInitialized() const { return m_Initialized; }
    const std::string& AppKey() const { return m_AppKey; }
    const std::string& UserId() const { return m_UserId; }
    const std::vector<std::string>& ExtraUserIds() const { return m_Extra; }

private:
    bool Ready(std::string_view op, const std::string& id) const;

    GameApplication* m_App;
    std::string m_AppKey;
    bool m_Initialized = false;
    std::string m_UserId;
    std::vector<std::string> m_Extra;
};

}  // namespace sdk
