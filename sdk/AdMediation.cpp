/*
 * Simulates ad units as a small state machine: a unit is registered under one format, a request
 * marks it loaded, a show puts it on screen, and Close takes it off. The service operations first
 * report themselves through Received, then check for setup, then change the unit in m_Units, and
 * last raise an event, so handlers see the new state. Interstitial and rewarded shows also report
 * an impression, given or drawn from the seeded generator. Events run synchronously inside the
 * call that raises them.
 */
#include "sdk/AdMediation.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "engine/runtime/Log.h"
#include "sdk/GameApplication.h"
#include "sdk/Mask.h"

namespace sdk {

using engine::Log;
using nlohmann::json;

namespace {
// Sent with each banner's loaded event, whatever size was requested.
constexpr float kBannerHeight = 50;

// Starts as an explicit array so that no ids are reported as [] and not as null.
json MaskedList(const std::vector<std::string>& ids) {
    json list = json::array();
    for (const std::string& id : ids) list.push_back(MaskId(id));
    return list;
}

// The format name the mediation SDK puts in its impressions.
const char* ImpressionFormat(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "Banner";
        case AdFormat::Interstitial:
            return "Fullscreen";
        case AdFormat::RewardedVideo:
            return "Rewarded Video";
    }
    // Reached just for a value outside the enumerators. Without a default case, compilers can warn
    // when a new format is not handled here.
    return "";
}
}  // namespace

const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::RewardedVideo:
            return "rewarded video";
    }
    return "";
}

const char* ToString(AdPosition position) {
    switch (position) {
        case AdPosition::TopLeft:
            return "TopLeft";
        case AdPosition::TopCenter:
            return "TopCenter";
        case AdPosition::TopRight:
            return "TopRight";
        case AdPosition::Centered:
            return "Centered";
        case AdPosition::BottomLeft:
            return "BottomLeft";
        case AdPosition::BottomCenter:
            return "BottomCenter";
        case AdPosition::BottomRight:
            return "BottomRight";
    }
    return "";
}

const char* ToString(MaxAdSize size) {
    switch (size) {
        case MaxAdSize::Width300Height250:
            return "300x250";
        case MaxAdSize::Width320Height50:
            return "320x50";
        case MaxAdSize::Width336Height280:
            return "336x280";
        case MaxAdSize::Width728Height90:
            return "728x90";
    }
    return "";
}

// The seed is read from m_Config because the parameter has been moved from by then. This needs
// m_Config to stay declared before m_Rng, since members are initialized in declaration order.
AdMediation::AdMediation(MediationConfig config, std::vector<GivenImpression> given, GameApplication* app)
    : m_Config(std::move(config)), m_Given(std::move(given)), m_App(app), m_Rng(m_Config.seed) {}

// The application keeps ownership; the pointer is not to be deleted or held beyond the
// application's life.
AdMediation* AdMediation::Get() {
    GameApplication* app = GameApplication::Get();
    return app != nullptr ? app->m_Mediation.get() : nullptr;
}

// Without an application the report is dropped, but the calling operation still does its work.
void AdMediation::Received(std::string_view op, json args, json result) {
    if (m_App != nullptr) m_App->ServiceCall("mediation", op, std::move(args), std::move(result));
}

void AdMediation::NoteSubscription(const char* event) {
    Received("Ads.Subscribe", json::array({event}), nullptr);
}

// Operations call this after Received, so a call that is refused here has still been reported.
bool AdMediation::Ready(std::string_view op) const {
    if (m_Initialized) return true;
    Log::Warning("ad mediation: " + std::string(op) + " before Ads_Setup; ignored");
    return false;
}

// Each call advances m_Rng, so the number and order of draws decide all later values. An
// impression drawn from a network takes three; an added draw would change every report after it.
uint64_t AdMediation::Next() {
    // SplitMix64, as the SDK's own draws: the same seed gives the same revenue everywhere.
    uint64_t z = (m_Rng += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// A unit of another format counts as unknown, so requesting an interstitial with a banner's id
// ends in the failed event. The pointer stays valid while handlers add units, because std::map
// does not move its nodes and nothing here erases them.
AdMediation::Unit* AdMediation::Find(const std::string& adUnitId, AdFormat format) {
    auto it = m_Units.find(adUnitId);
    if (it == m_Units.end() || it->second.format != format) return nullptr;
    return &it->second;
}

// For interstitials and rewarded videos this turns false when the show begins; a banner stays
// loaded while shown.
bool AdMediation::IsLoaded(const std::string& adUnitId) const {
    auto it = m_Units.find(adUnitId);
    return it != m_Units.end() && it->second.loaded;
}

bool AdMediation::IsShowing(const std::string& adUnitId) const {
    auto it = m_Units.find(adUnitId);
    return it != m_Units.end() && it->second.showing;
}

bool AdMediation::IsBannerShown(const std::string& adUnitId) const {
    auto it = m_Units.find(adUnitId);
    return it != m_Units.end() && it->second.format == AdFormat::Banner && it->second.showing;
}

// Leaves *format untouched when the id is unknown.
bool AdMediation::FormatOf(const std::string& adUnitId, AdFormat* format) const {
    auto it = m_Units.find(adUnitId);
    if (it == m_Units.end()) return false;
    *format = it->second.format;
    return true;
}

void AdMediation::InitializeManager() {
    Received("Ads_Setup", json::array(), nullptr);
    m_Initialized = true;
}

std::string AdMediation::GetAdapterConfigurationInfo() {
    std::string info;
    for (const MediationConfig::Network& n : m_Config.networks) info += (info.empty() ? "" : ",") + n.name;
    info = std::string(kName) + " stand-in; networks: " + info;
    Received("Ads_GetAdapterConfigurationInfo", json::array(), info);
    return info;
}

void AdMediation::LoadPluginsForAdUnits(AdFormat format, const std::vector<std::string>& adUnitIds) {
    // Indexed by the AdFormat value, so the order must follow the enum: banner, interstitial,
    // rewarded video.
    static constexpr const char* kOps[] = {"Ads_LoadBannerPluginsForAdUnits",
                                           "Ads_LoadInterstitialPluginsForAdUnits",
                                           "Ads_LoadRewardedVideoPluginsForAdUnits"};
    Received(kOps[static_cast<int>(format)], json::array({MaskedList(adUnitIds)}), nullptr);
    if (!Ready("loading plugins")) return;
    for (const std::string& id : adUnitIds) {
        if (id.empty()) {
            Log::Warning(std::string("ad mediation: an empty ") + ToString(format) + " ad-unit id; ignored");
            continue;
        }
        // An existing unit keeps its loaded and showing flags when its id is registered again. The
        // added flag matters below: a new unit starts as Banner, which would otherwise look like a
        // conflict for the other two formats.
        auto [it, added] = m_Units.try_emplace(id);
        if (!added && it->second.format != format) {
            Log::Warning(std::string("ad mediation: ad unit ") + MaskId(id) + " is already " +
                         (it->second.format == AdFormat::Interstitial ? "an " : "a ") +
                         ToString(it->second.format) + " unit; kept as that");
            continue;
        }
        it->second.format = format;
    }
}

void AdMediation::RequestBanner(const std::string& adUnitId, AdPosition position, MaxAdSize size) {
    Received("Ads_RequestBanner", json::array({MaskId(adUnitId), ToString(position), ToString(size)}),
             nullptr);
    if (!Ready("Ads_RequestBanner")) return;
    // Remembered even when the unit turns out to be unknown.
    m_Last.position = position;
    m_Last.size = size;
    Unit* unit = Find(adUnitId, AdFormat::Banner);
    if (unit == nullptr) {
        OnAdFailedEvent.Raise(adUnitId, "unknown banner ad unit");
        return;
    }
    // Set before the event, so a handler may call ShowBanner straight away.
    unit->loaded = true;
    OnAdLoadedEvent.Raise(adUnitId, kBannerHeight);
}

void AdMediation::ShowBanner(const std::string& adUnitId, bool shouldShow) {
    Received("Ads_ShowBanner", json::array({MaskId(adUnitId), shouldShow}), nullptr);
    if (!Ready("Ads_ShowBanner")) return;
    // Hiding a banner keeps it loaded, so it can be shown again without a new request. Hiding one
    // that is not loaded is silently ignored.
    Unit* unit = Find(adUnitId, AdFormat::Banner);
    if (unit == nullptr || !unit->loaded) {
        if (shouldShow)
            Log::Warning("ad mediation: banner " + MaskId(adUnitId) + " is not loaded; not shown");
        return;
    }
    unit->showing = shouldShow;
}

void AdMediation::RequestInterstitialAd(const std::string& adUnitId, const std::string& keywords,
                                        const std::string& userDataKeywords) {
    Received("Ads_RequestInterstitialAd", json::array({MaskId(adUnitId), keywords, userDataKeywords}),
             nullptr);
    if (!Ready("Ads_RequestInterstitialAd")) return;
    m_Last.keywords = keywords;
    m_Last.userDataKeywords = userDataKeywords;
    Unit* unit = Find(adUnitId, AdFormat::Interstitial);
    if (unit == nullptr) {
        OnInterstitialFailedEvent.Raise(adUnitId, "unknown interstitial ad unit");
        return;
    }
    // This may happen while the previous interstitial is still on screen. The two flags are
    // independent: the unit is then loaded, but not ready until Close clears showing.
    unit->loaded = true;
    OnInterstitialLoadedEvent.Raise(adUnitId);
}

// Before setup the answer is a plain false, without the warning Ready would log. The report comes
// last because it carries the answer.
bool AdMediation::IsInterstitialReady(const std::string& adUnitId) {
    Unit* unit = m_Initialized ? Find(adUnitId, AdFormat::Interstitial) : nullptr;
    const bool ready = unit != nullptr && unit->loaded && !unit->showing;
    Received("Ads_IsInterstitialReady", json::array({MaskId(adUnitId)}), ready);
    return ready;
}

void AdMediation::ShowInterstitialAd(const std::string& adUnitId) {
    Received("Ads_ShowInterstitialAd", json::array({MaskId(adUnitId)}), nullptr);
    if (!Ready("Ads_ShowInterstitialAd")) return;
    Unit* unit = Find(adUnitId, AdFormat::Interstitial);
    if (unit == nullptr || !unit->loaded || unit->showing) {
        OnInterstitialFailedEvent.Raise(adUnitId, "no interstitial loaded");
        return;
    }
    unit->loaded = false;  // used up: the next show needs a new request
    unit->showing = true;
    // The shown event comes before the impression. A handler that calls Close here makes the
    // dismissal arrive before the impression too.
    OnInterstitialShownEvent.Raise(adUnitId);
    Impression(adUnitId, AdFormat::Interstitial);
}

void AdMediation::RequestRewardedVideo(const std::string& adUnitId,
                                       const std::vector<std::string>& mediationSettings,
                                       const std::string& keywords, const std::string& userDataKeywords,
                                       double latitude, double longitude, const std::string& customerId) {
    Received("Ads_RequestRewardedVideo",
             json::array({MaskId(adUnitId), mediationSettings, keywords, userDataKeywords, latitude,
                          longitude, MaskId(customerId)}),
             nullptr);
    if (!Ready("Ads_RequestRewardedVideo")) return;
    m_Last.mediationSettings = mediationSettings;
    m_Last.keywords = keywords;
    m_Last.userDataKeywords = userDataKeywords;
    m_Last.latitude = latitude;
    m_Last.longitude = longitude;
    // Kept as given; just the report above masks it.
    m_Last.customerId = customerId;
    Unit* unit = Find(adUnitId, AdFormat::RewardedVideo);
    if (unit == nullptr) {
        OnRewardedVideoFailedEvent.Raise(adUnitId, "unknown rewarded-video ad unit");
        return;
    }
    unit->loaded = true;
    OnRewardedVideoLoadedEvent.Raise(adUnitId);
}

void AdMediation::ShowRewardedVideo(const std::string& adUnitId, const std::string& customData) {
    Received("Ads_ShowRewardedVideo", json::array({MaskId(adUnitId), customData}), nullptr);
    if (!Ready("Ads_ShowRewardedVideo")) return;
    // Stored before the unit is checked, so a failed show replaces it as well.
    m_Last.customData = customData;
    Unit* unit = Find(adUnitId, AdFormat::RewardedVideo);
    if (unit == nullptr || !unit->loaded || unit->showing) {
        OnRewardedVideoFailedToPlayEvent.Raise(adUnitId, "no rewarded video loaded");
        return;
    }
    unit->loaded = false;
    unit->showing = true;
    OnRewardedVideoShownEvent.Raise(adUnitId);
    Impression(adUnitId, AdFormat::RewardedVideo);
}

// Close, Click and Expire stand for the player or for time passing, so they are not reported as
// received calls and do nothing for an unknown id.
void AdMediation::Close(const std::string& adUnitId, bool watched) {
    auto it = m_Units.find(adUnitId);
    if (it == m_Units.end() || !it->second.showing || it->second.format == AdFormat::Banner) return;
    // Cleared before the events, so a handler may show the unit again if it is loaded, and a
    // second Close finds nothing to close.
    it->second.showing = false;
    if (it->second.format == AdFormat::Interstitial) {
        OnInterstitialDismissedEvent.Raise(adUnitId);
        return;
    }
    // The reward must precede the closed event. An unwatched video raises just the latter.
    if (watched) OnRewardedVideoReceivedRewardEvent.Raise(adUnitId, "reward", 1.0f);
    OnRewardedVideoClosedEvent.Raise(adUnitId);
}

void AdMediation::Click(const std::string& adUnitId) {
    AdFormat format = AdFormat::Banner;
    // Being registered is enough; the unit need not be on screen. The initial Banner value is
    // never used, as an unknown id returns here.
    if (!FormatOf(adUnitId, &format)) return;
    switch (format) {
        case AdFormat::Banner:
            OnAdClickedEvent.Raise(adUnitId);
            break;
        case AdFormat::Interstitial:
            OnInterstitialClickedEvent.Raise(adUnitId);
            break;
        case AdFormat::RewardedVideo:
            OnRewardedVideoClickedEvent.Raise(adUnitId);
            break;
    }
}

void AdMediation::Expire(const std::string& adUnitId) {
    auto it = m_Units.find(adUnitId);
    if (it == m_Units.end() || !it->second.loaded || it->second.format == AdFormat::Banner) return;
    // The next show fails until the unit is requested again.
    it->second.loaded = false;
    if (it->second.format == AdFormat::Interstitial) {
        OnInterstitialExpiredEvent.Raise(adUnitId);
    } else {
        OnRewardedVideoExpiredEvent.Raise(adUnitId);
    }
}

// Given impressions are used up in order across both full-screen formats: with two given, the
// third show is the first one drawn. A given record may name its own ad unit; otherwise it takes
// the one shown.
void AdMediation::Impression(const std::string& adUnitId, AdFormat format) {
    if (m_NextGiven < m_Given.size()) {
        const GivenImpression& given = m_Given[m_NextGiven++];
        OnImpressionTrackedEvent.Raise(given.adUnitId.value_or(adUnitId), given.data);
        return;
    }
    ImpressionData data;
    data.adUnitFormat = ImpressionFormat(format);
    data.adUnitName = std::string(ImpressionFormat(format)) + " unit";
    data.currency = m_Config.currency;
    data.country = m_Config.country;
    data.precision = m_Config.precision;
    // With no networks the report still goes out, but its network name, placement, revenue and
    // priority keep their defaults, and no number is drawn.
    if (!m_Config.networks.empty()) {
        const MediationConfig::Network& network = m_Config.networks[Next() % m_Config.networks.size()];
        data.networkName = network.name;
        static constexpr const char* kPlacement[] = {"banner", "interstitial", "rewarded"};
        data.networkPlacementId = network.name + "-" + kPlacement[static_cast<int>(format)];
        // Half to one and a half times the network's eCPM, per impression.
        const double spread = 0.5 + static_cast<double>(Next() >> 11) * 0x1.0p-53;
        // The shift by 11 leaves 53 bits, which scale to a fraction below 1, so spread runs from
        // 0.5 up to but not including 1.5. eCPM is the price of a thousand impressions: 8.0 with a
        // spread of 0.75 gives 0.006 for this one.
        data.publisherRevenue = network.ecpm * spread / 1000.0;
        // Gives a priority from 1 to 10.
        data.adGroupPriority = static_cast<int32_t>(Next() % 10) + 1;
    }
    OnImpressionTrackedEvent.Raise(adUnitId, data);
}

}  // namespace sdk
