#pragma once
// Stand-in for the ad mediation SDK: banner, interstitial and rewarded-video ad units, their
// events, and an impression report for every advertisement shown. Only the services back-end the
// game installs calls it; the maker SDK's simulated player closes what it shows (Close).
//
// Units load at once when requested (firing their loaded event) and stay loaded until shown. A
// show of a unit that is not loaded fails with the failed event (interstitial) or the
// failed-to-play event (rewarded video), and nothing shows. Every show that goes on screen
// reports one impression: the next one the configuration gives outright, else one drawn from the
// configured networks with a seeded generator, so runs repeat.
//
// Every call it receives goes to the SDK's call log (and so the trace) under the name of the
// services operation that drives it, and to the tracking tables; ad-unit ids appear only masked.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/Config.h"
#include "sdk/ImpressionData.h"

namespace sdk {

class GameApplication;

enum class AdFormat { Banner, Interstitial, RewardedVideo };
enum class AdPosition { TopLeft, TopCenter, TopRight, Centered, BottomLeft, BottomCenter, BottomRight };
enum class MaxAdSize { Width300Height250, Width320Height50, Width336Height280, Width728Height90 };

const char* ToString(AdFormat format);
const char* ToString(AdPosition position);
const char* ToString(MaxAdSize size);

class AdMediation;

// One of the mediation SDK's events: handlers are called in subscription order with a snapshot,
// so a handler may subscribe another.
template <class... Args>
class MediationEvent {
public:
    using Handler = std::function<void(const Args&...)>;
    MediationEvent(AdMediation* owner, const char* name) : m_Owner(owner), m_Name(name) {}
    // Subscribes `handler` (an empty one is ignored).
    void operator+=(Handler handler);
    void Raise(const Args&... args) const {
        const std::vector<Handler> handlers = m_Handlers;
        for (const Handler& h : handlers) h(args...);
    }
    size_t HandlerCount() const { return m_Handlers.size(); }
    const char* Name() const { return m_Name; }

private:
    AdMediation* m_Owner;
    const char* m_Name;
    std::vector<Handler> m_Handlers;
};

class AdMediation {
public:
    // `app` reports and stores what this receives; null for a stand-in on its own (tests).
    AdMediation(MediationConfig config, std::vector<GivenImpression> given, GameApplication* app);
    AdMediation(const AdMediation&) = delete;
    AdMediation& operator=(const AdMediation&) = delete;

    // The mediation SDK of the current SDK application (null without one).
    static AdMediation* Get();

    // The SDK's name, as impression records carry it.
    static constexpr const char* kName = "relay";

    // Sets up the SDK's manager object; the other calls work only after it (warned otherwise).
    void InitializeManager();
    // The adapters the SDK mediates, as text.
    std::string GetAdapterConfigurationInfo();
    // Makes `adUnitIds` known as units of `format`.
    void LoadPluginsForAdUnits(AdFormat format, const std::vector<std::string>& adUnitIds);
    void RequestBanner(const std::string& adUnitId, AdPosition position, MaxAdSize size);
    void ShowBanner(const std::string& adUnitId, bool shouldShow);
    void RequestInterstitialAd(const std::string& adUnitId, const std::string& keywords,
                               const std::string& userDataKeywords);
    bool IsInterstitialReady(const std::string& adUnitId);
    void ShowInterstitialAd(const std::string& adUnitId);
    // Latitude and longitude 99999 mean no location.
    void RequestRewardedVideo(const std::string& adUnitId, const std::vector<std::string>& mediationSettings,
                              const std::string& keywords, const std::string& userDataKeywords,
                              double latitude, double longitude, const std::string& customerId);
    void ShowRewardedVideo(const std::string& adUnitId, const std::string& customData);

    // The player on the advertisement's own screen. True while `adUnitId` is on screen.
    bool IsShowing(const std::string& adUnitId) const;
    // Closes what `adUnitId` shows: a rewarded video first rewards when `watched`, then closes;
    // an interstitial is dismissed. Nothing happens when it is not on screen.
    void Close(const std::string& adUnitId, bool watched);
    // The player taps the advertisement / it expires before it was shown (input scripts, tests).
    void Click(const std::string& adUnitId);
    void Expire(const std::string& adUnitId);

    // Queries for tests and the front end, not reported.
    bool IsInitialized() const { return m_Initialized; }
    bool IsLoaded(const std::string& adUnitId) const;
    bool IsBannerShown(const std::string& adUnitId) const;
    // The format `adUnitId` was loaded as; false when it is unknown.
    bool FormatOf(const std::string& adUnitId, AdFormat* format) const;
    // The last request's position and size of a banner, and the last call's extras.
    struct LastRequest {
        AdPosition position = AdPosition::BottomCenter;
        MaxAdSize size = MaxAdSize::Width320Height50;
        std::string keywords, userDataKeywords, customerId, customData;
        std::vector<std::string> mediationSettings;
        double latitude = 0, longitude = 0;
    };
    const LastRequest& Last() const { return m_Last; }

    // Events, as the services back-end subscribes them; the first text is the ad-unit id.
    MediationEvent<std::string, ImpressionData> OnImpressionTrackedEvent{this, "OnImpressionTrackedEvent"};
    MediationEvent<std::string, float> OnAdLoadedEvent{this, "OnAdLoadedEvent"};  // banner, its height
    MediationEvent<std::string, std::string> OnAdFailedEvent{this, "OnAdFailedEvent"};
    MediationEvent<std::string> OnAdClickedEvent{this, "OnAdClickedEvent"};
    MediationEvent<std::string> OnInterstitialLoadedEvent{this, "OnInterstitialLoadedEvent"};
    MediationEvent<std::string, std::string> OnInterstitialFailedEvent{this, "OnInterstitialFailedEvent"};
    MediationEvent<std::string> OnInterstitialDismissedEvent{this, "OnInterstitialDismissedEvent"};
    MediationEvent<std::string> OnInterstitialExpiredEvent{this, "OnInterstitialExpiredEvent"};
    MediationEvent<std::string> OnInterstitialShownEvent{this, "OnInterstitialShownEvent"};
    MediationEvent<std::string> OnInterstitialClickedEvent{this, "OnInterstitialClickedEvent"};
    MediationEvent<std::string> OnRewardedVideoLoadedEvent{this, "OnRewardedVideoLoadedEvent"};
    MediationEvent<std::string, std::string> OnRewardedVideoFailedEvent{this, "OnRewardedVideoFailedEvent"};
    MediationEvent<std::string> OnRewardedVideoExpiredEvent{this, "OnRewardedVideoExpiredEvent"};
    MediationEvent<std::string> OnRewardedVideoShownEvent{this, "OnRewardedVideoShownEvent"};
    MediationEvent<std::string> OnRewardedVideoClickedEvent{this, "OnRewardedVideoClickedEvent"};
    MediationEvent<std::string, std::string> OnRewardedVideoFailedToPlayEvent{
        this, "OnRewardedVideoFailedToPlayEvent"};
    MediationEvent<std::string, std::string, float> OnRewardedVideoReceivedRewardEvent{
        this, "OnRewardedVideoReceivedRewardEvent"};
    MediationEvent<std::string> OnRewardedVideoClosedEvent{this, "OnRewardedVideoClosedEvent"};

    // Reports a subscription (MediationEvent).
    void NoteSubscription(const char* event);

private:
    struct Unit {
        AdFormat format = AdFormat::Banner;
        bool loaded = false;
        bool showing = false;
    };

    // One received call: to the call log and the tracking tables.
    void Received(std::string_view op, nlohmann::json args, nlohmann::json result);
    bool Ready(std::string_view op) const;
    Unit* Find(const std::string& adUnitId, AdFormat format);
    void Impression(const std::string& adUnitId, AdFormat format);
    uint64_t Next();

    MediationConfig m_Config;
    std::vector<GivenImpression> m_Given;
    size_t m_NextGiven = 0;
    GameApplication* m_App;
    bool m_Initialized = false;
    std::map<std::string, Unit> m_Units;
    LastRequest m_Last;
    uint64_t m_Rng;
};

template <class... Args>
void MediationEvent<Args...>::operator+=(Handler handler) {
    if (!handler) return;
    m_Handlers.push_back(std::move(handler));
    m_Owner->NoteSubscription(m_Name);
}

}  // namespace sdk
