#pragma once
// The services back-end the maker's SDK drives: forwards each of its operations to the ad
// mediation, install-attribution or ad-revenue SDK, and turns the mediation SDK's impression
// reports into the SDK's impression records. The facade installs it; only the SDK calls it.
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sdk/AdMediation.h"
#include "sdk/KorvoWrapperBase.h"
#include "sdk/TrackingImpressionEvent.h"

// The keys and ad-unit ids the wrapper passes on. Configuration, never code: read from the
// content's ad configuration file, key by key overridden by "Ads.json" in the data folder.
struct AdsConfig {
    std::string attributionApiKey;  // 32 upper-case letters and digits
    std::string adRevenueAppKey;    // a UUID, 8-4-4-4-12 lower-case hexadecimal digits
    std::string bannerAdUnit;       // 32 lower-case hexadecimal digits each
    std::string interstitialAdUnit;
    std::string rewardedVideoAdUnit;

    // {"attributionApiKey": "...", "adRevenueAppKey": "...", "bannerAdUnits": ["..."],
    // "interstitialAdUnits": ["..."], "rewardedVideoAdUnits": ["..."]}; "$comment" is allowed.
    // Applies the keys `root` has onto `into`; false with one line in `error` for an unknown key
    // or a value of the wrong form. The line never holds the value itself.
    static bool Apply(const nlohmann::json& root, AdsConfig& into, std::string* error);
    // Reads `contentFile` (may be empty: none) and then `dataFile` when it exists; every key must
    // be set by one of them. nullopt with one line naming the file in `error`.
    static std::optional<AdsConfig> Load(const std::filesystem::path& contentFile,
                                         const std::filesystem::path& dataFile, std::string* error);

    // The configuration new wrappers take (unset: every key empty, so nothing connects).
    static void SetCurrent(std::optional<AdsConfig> config);
    static const AdsConfig& Current();
};

class KorvoServicesWrapper final : public sdk::KorvoWrapperBase {
public:
    // Takes AdsConfig::Current().
    KorvoServicesWrapper();
    explicit KorvoServicesWrapper(const AdsConfig& config);
    ~KorvoServicesWrapper() override;
    KorvoServicesWrapper(const KorvoServicesWrapper&) = delete;
    KorvoServicesWrapper& operator=(const KorvoServicesWrapper&) = delete;

    void Tracking_EnableSendingImpressionData() override;
    void Attribution_Connect() override;
    void AdRevenue_Initialize() override;
    void AdRevenue_AddExtraUserId(const std::string& userId) override;
    void AdRevenue_ChangeUserId(const std::string& userId) override;
    void Ads_Setup() override;
    std::string Ads_GetAdapterConfigurationInfo() override;
    void Ads_LoadBannerPluginsForAdUnits() override;
    void Ads_LoadInterstitialPluginsForAdUnits() override;
    void Ads_LoadRewardedVideoPluginsForAdUnits() override;
    void Ads_RequestBanner() override;
    void Ads_ShowBanner(const std::string& adUnitId, bool shouldShow) override;
    void Ads_RequestInterstitialAd() override;
    void Ads_ShowInterstitialAd(const std::string& adUnitId) override;
    bool Ads_IsInterstitialReady(const std::string& adUnitId) override;
    void Ads_RequestRewardedVideo() override;
    void Ads_ShowRewardedVideo(const std::string& adUnitId) override;
    void Ads_RegisterOnImpressionTrackedEvent(UnitTextAction action) override;
    void Ads_RegisterOnAdLoadedEvent(UnitFloatAction action) override;
    void Ads_RegisterOnAdFailedEvent(UnitTextAction action) override;
    void Ads_RegisterOnAdClickedEvent(UnitAction action) override;
    void Ads_RegisterOnInterstitialLoadedEvent(UnitAction action) override;
    void Ads_RegisterOnInterstitialFailedEvent(UnitTextAction action) override;
    void Ads_RegisterOnInterstitialDismissedEvent(UnitAction action) override;
    void Ads_RegisterOnInterstitialExpiredEvent(UnitAction action) override;
    void Ads_RegisterOnInterstitialShownEvent(UnitAction action) override;
    void Ads_RegisterOnInterstitialClickedEvent(UnitAction action) override;
    void Ads_RegisterOnRewardedVideoLoadedEvent(UnitAction action) override;
    void Ads_RegisterOnRewardedVideoFailedEvent(UnitTextAction action) override;
    void Ads_RegisterOnRewardedVideoExpiredEvent(UnitAction action) override;
    void Ads_RegisterOnRewardedVideoShownEvent(UnitAction action) override;
    void Ads_RegisterOnRewardedVideoClickedEvent(UnitAction action) override;
    void Ads_RegisterOnRewardedVideoFailedToPlayEvent(UnitTextAction action) override;
    void Ads_RegisterOnRewardedVideoReceivedRewardEvent(RewardAction action) override;
    void Ads_RegisterOnRewardedVideoClosedEvent(UnitAction action) override;

    // "Banner", "Interstitial" or "RewardedVideo" by the list `adUnitId` is in, else "Unknown".
    std::string GetAdFormat(const std::string& adUnitId) const;
    // The SDK's impression record for one the mediation SDK reported (not sent).
    static sdk::TrackingImpressionEvent MakeImpressionEvent(const std::string& adUnitId,
                                                            const sdk::ImpressionData& impression);

private:
    // The mediation SDK, or null (logged) when there is none.
    sdk::AdMediation* Mediation(const char* op) const;
    // `action` guarded so it goes quiet once this wrapper is gone.
    template <class... Args, class F>
    std::function<void(const Args&...)> Guard(F action) const;
    void OnImpression(const std::string& adUnitId, const sdk::ImpressionData& impression);

    std::string attributionApiKey;
    std::string adRevenueAppKey;
    std::vector<std::string> bannerAdUnits;
    std::vector<std::string> interstitialAdUnits;
    std::vector<std::string> rewardedVideoAdUnits;
    sdk::AdPosition bannerPosition = sdk::AdPosition::BottomCenter;
    sdk::MaxAdSize bannerSize = sdk::MaxAdSize::Width320Height50;

    // The impression forwarder, made on first use; subscribed once per mediation SDK, so a second
    // enable cannot send every impression twice.
    std::function<void(const std::string&, const sdk::ImpressionData&)> m_Forwarder;
    sdk::AdMediation* m_ForwardingTo = nullptr;
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
};
