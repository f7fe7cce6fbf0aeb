/*
 * Turns each service operation into one string appended to a shared ServicesRecord, and answers
 * the few operations that return something with fixed values. A test makes the record, hands it to
 * RecordingServices and keeps its own pointer, so it can read the calls while the back-end is in
 * use and afterwards. Four of the register operations also move their handler into the record; the
 * others drop it. A handler can therefore be fired from the record only after the SDK has
 * registered it.
 */
#pragma once
// A services back-end that records which operations the SDK called, in order, and keeps the
// handlers it was given so a test can fire them as the mediation SDK would.
#include <memory>
#include <string>
#include <vector>

#include "sdk/KorvoWrapperBase.h"

namespace sdk::test {

struct ServicesRecord {
    std::vector<std::string> calls;  // "Ads_ShowInterstitialAd(unit)" for operations with an id
    // The handlers stay default-constructed until the matching register operation runs, and a
    // second registration replaces the first.
    KorvoWrapperBase::UnitAction interstitialLoaded;
    KorvoWrapperBase::UnitAction rewardedLoaded;
    KorvoWrapperBase::UnitFloatAction bannerLoaded;
    KorvoWrapperBase::UnitAction interstitialShown;
    bool destroyed = false;

    // Compares whole strings, so the arguments are part of the match: after
    // "Ads_ShowInterstitialAd(unit)" was noted, Count("Ads_ShowInterstitialAd") is 0.
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call ? 1 : 0;
        return n;
    }
};

class RecordingServices final : public KorvoWrapperBase {
public:
    // Shared: the record stays readable after the application destroyed the back-end.
    explicit RecordingServices(std::shared_ptr<ServicesRecord> record) : m_Record(std::move(record)) {}
    // The body runs before the members are destroyed, so m_Record is still valid here. The stored
    // handlers are left in the record.
    ~RecordingServices() override { m_Record->destroyed = true; }

    void Tracking_EnableSendingImpressionData() override { Note("Tracking_EnableSendingImpressionData"); }
    void Attribution_Connect() override { Note("Attribution_Connect"); }
    void AdRevenue_Initialize() override { Note("AdRevenue_Initialize"); }
    // The user id is left out of the note, so a test can check that the call came but not with
    // which id.
    void AdRevenue_AddExtraUserId(const std::string&) override { Note("AdRevenue_AddExtraUserId"); }
    void AdRevenue_ChangeUserId(const std::string&) override { Note("AdRevenue_ChangeUserId"); }
    void Ads_Setup() override { Note("Ads_Setup"); }
    std::string Ads_GetAdapterConfigurationInfo() override {
        Note("Ads_GetAdapterConfigurationInfo");
        return {};
    }
    void Ads_LoadBannerPluginsForAdUnits() override { Note("Ads_LoadBannerPluginsForAdUnits"); }
    void Ads_LoadInterstitialPluginsForAdUnits() override { Note("Ads_LoadInterstitialPluginsForAdUnits"); }
    void Ads_LoadRewardedVideoPluginsForAdUnits() override { Note("Ads_LoadRewardedVideoPluginsForAdUnits"); }
    void Ads_RequestBanner() override { Note("Ads_RequestBanner"); }
    // The flag is written out as a word with no space after the comma, for example
    // "Ads_ShowBanner(unit,false)"; Count needs exactly this form.
    void Ads_ShowBanner(const std::string& id, bool show) override {
        Note("Ads_ShowBanner(" + id + "," + (show ? "true" : "false") + ")");
    }
    void Ads_RequestInterstitialAd() override { Note("Ads_RequestInterstitialAd"); }
    void Ads_ShowInterstitialAd(const std::string& id) override {
        Note("Ads_ShowInterstitialAd(" + id + ")");
    }
    // Always ready, so code that asks first goes on to show the ad. The id is not noted.
    bool Ads_IsInterstitialReady(const std::string&) override {
        Note("Ads_IsInterstitialReady");
        return true;
    }
    void Ads_RequestRewardedVideo() override { Note("Ads_RequestRewardedVideo"); }
    void Ads_ShowRewardedVideo(const std::string& id) override { Note("Ads_ShowRewardedVideo(" + id + ")"); }
    // All register operations share the note "Register", so Count("Register") gives their total:
    // 18 if each is called once.
    void Ads_RegisterOnImpressionTrackedEvent(UnitTextAction) override { Note("Register"); }
    void Ads_RegisterOnAdLoadedEvent(UnitFloatAction a) override {
        Note("Register");
        m_Record->bannerLoaded = std::move(a);
    }
    void Ads_RegisterOnAdFailedEvent(UnitTextAction) override { Note("Register"); }
    void Ads_RegisterOnAdClickedEvent(UnitAction) override { Note("Register"); }
    void Ads_RegisterOnInterstitialLoadedEvent(UnitAction a) override {
        Note("Register");
        m_Record->interstitialLoaded = std::move(a);
    }
    void Ads_RegisterOnInterstitialFailedEvent(UnitTextAction) override { Note("Register"); }
    void Ads_RegisterOnInterstitialDismissedEvent(UnitAction) override { Note("Register"); }
    void Ads_RegisterOnInterstitialExpiredEvent(UnitAction) override { Note("Register"); }
    void Ads_RegisterOnInterstitialShownEvent(UnitAction a) override {
        Note("Register");
        m_Record->interstitialShown = std::move(a);
    }
    void Ads_RegisterOnInterstitialClickedEvent(UnitAction) override { Note("Register"); }
    void Ads_RegisterOnRewardedVideoLoadedEvent(UnitAction a) override {
        Note("Register");
        m_Record->rewardedLoaded = std::move(a);
    }
    void Ads_RegisterOnRewardedVideoFailedEvent(UnitTextAction) override { Note("Register"); }
    void Ads_RegisterOnRewardedVideoExpiredEvent(UnitAction) override { Note("Register"); }
    void Ads_RegisterOnRewardedVideoShownEvent(UnitAction) override { Note("Register"); }
    void Ads_RegisterOnRewardedVideoClickedEvent(UnitAction) override { Note("Register"); }
    void Ads_RegisterOnRewardedVideoFailedToPlayEvent(UnitTextAction) override { Note("Register"); }
    void Ads_RegisterOnRewardedVideoReceivedRewardEvent(RewardAction) override { Note("Register"); }
    void Ads_RegisterOnRewardedVideoClosedEvent(UnitAction) override { Note("Register"); }

private:
    // Each operation goes through here, which keeps calls in call order. The record must not be
    // null, since it is used unchecked.
    void Note(std::string call) { m_Record->calls.push_back(std::move(call)); }
    std::shared_ptr<ServicesRecord> m_Record;
};

}  // namespace sdk::test
