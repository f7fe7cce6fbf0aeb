#pragma once
// The services back-end the SDK drives: advertising mediation, install attribution and ad revenue.
// The game supplies the implementation and installs it with GameApplication::SetServices; after
// that only the SDK calls it. The operations are declared in the order of the SDK's virtual slots:
// insert nothing between them, and the destructor stays last so it does not shift them.
#include <functional>
#include <string>

namespace sdk {

class KorvoWrapperBase {
public:
    // Handlers the SDK registers for the mediation SDK's events; the first text is the ad-unit id.
    using UnitAction = std::function<void(const std::string& adUnitId)>;
    using UnitTextAction = std::function<void(const std::string& adUnitId, const std::string& text)>;
    using UnitFloatAction = std::function<void(const std::string& adUnitId, float value)>;
    using RewardAction =
        std::function<void(const std::string& adUnitId, const std::string& label, float amount)>;

    // Starts forwarding the mediation SDK's impression reports to TrackingManager::SendImpressionData.
    virtual void Tracking_EnableSendingImpressionData() = 0;
    // Connects the install-attribution SDK.
    virtual void Attribution_Connect() = 0;
    // Initializes the ad-revenue analytics SDK.
    virtual void AdRevenue_Initialize() = 0;
    // Passes an extra user id on to the ad-revenue analytics SDK.
    virtual void AdRevenue_AddExtraUserId(const std::string& userId) = 0;
    // Changes the ad-revenue analytics SDK's user id.
    virtual void AdRevenue_ChangeUserId(const std::string& userId) = 0;
    // Sets up the mediation SDK.
    virtual void Ads_Setup() = 0;
    // The mediation SDK's adapter configuration, as text.
    virtual std::string Ads_GetAdapterConfigurationInfo() = 0;
    // Load the mediation plugins for the banner / interstitial / rewarded-video ad units.
    virtual void Ads_LoadBannerPluginsForAdUnits() = 0;
    virtual void Ads_LoadInterstitialPluginsForAdUnits() = 0;
    virtual void Ads_LoadRewardedVideoPluginsForAdUnits() = 0;
    // Requests a banner for the first banner ad unit.
    virtual void Ads_RequestBanner() = 0;
    // Shows or hides the banner of `adUnitId`.
    virtual void Ads_ShowBanner(const std::string& adUnitId, bool shouldShow) = 0;
    // Requests an interstitial for the first interstitial ad unit.
    virtual void Ads_RequestInterstitialAd() = 0;
    // Shows the interstitial of `adUnitId`.
    virtual void Ads_ShowInterstitialAd(const std::string& adUnitId) = 0;
    // True when the interstitial of `adUnitId` is ready.
    virtual bool Ads_IsInterstitialReady(const std::string& adUnitId) = 0;
    // Requests a rewarded video for the first rewarded-video ad unit.
    virtual void Ads_RequestRewardedVideo() = 0;
    // Shows the rewarded video of `adUnitId`.
    virtual void Ads_ShowRewardedVideo(const std::string& adUnitId) = 0;
    // Subscribe `action` to one of the mediation SDK's events; each keeps its handler while installed.
    virtual void Ads_RegisterOnImpressionTrackedEvent(UnitTextAction action) = 0;  // (id, ad format)
    virtual void Ads_RegisterOnAdLoadedEvent(UnitFloatAction action) = 0;          // banner (id, height)
    virtual void Ads_RegisterOnAdFailedEvent(UnitTextAction action) = 0;           // banner (id, error)
    virtual void Ads_RegisterOnAdClickedEvent(UnitAction action) = 0;              // banner
    virtual void Ads_RegisterOnInterstitialLoadedEvent(UnitAction action) = 0;
    virtual void Ads_RegisterOnInterstitialFailedEvent(UnitTextAction action) = 0;  // (id, error)
    virtual void Ads_RegisterOnInterstitialDismissedEvent(UnitAction action) = 0;
    virtual void Ads_RegisterOnInterstitialExpiredEvent(UnitAction action) = 0;
    virtual void Ads_RegisterOnInterstitialShownEvent(UnitAction action) = 0;
    virtual void Ads_RegisterOnInterstitialClickedEvent(UnitAction action) = 0;
    virtual void Ads_RegisterOnRewardedVideoLoadedEvent(UnitAction action) = 0;
    virtual void Ads_RegisterOnRewardedVideoFailedEvent(UnitTextAction action) = 0;  // (id, error)
    virtual void Ads_RegisterOnRewardedVideoExpiredEvent(UnitAction action) = 0;
    virtual void Ads_RegisterOnRewardedVideoShownEvent(UnitAction action) = 0;
    virtual void Ads_RegisterOnRewardedVideoClickedEvent(UnitAction action) = 0;
    virtual void Ads_RegisterOnRewardedVideoFailedToPlayEvent(UnitTextAction action) = 0;  // (id, error)
    virtual void Ads_RegisterOnRewardedVideoReceivedRewardEvent(RewardAction action) = 0;
    virtual void Ads_RegisterOnRewardedVideoClosedEvent(UnitAction action) = 0;

    virtual ~KorvoWrapperBase() = default;
};

}  // namespace sdk
