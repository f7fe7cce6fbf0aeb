// The services wrapper: each operation reaches its stand-in with the arguments it must pass,
// the impression records it builds, the ad format lookup, and the key and id configuration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/DeviceInfo.h"
#include "game/core/KorvoServicesWrapper.h"
#include "sdk/AttributionSdks.h"
#include "sdk/Mask.h"
#include "tests/sdk/SdkTestUtil.h"

namespace {

using nlohmann::json;
using sdk::MaskId;

// Made-up values of the right forms; nothing real.
AdsConfig TestKeys() {
    // The three ad-unit ids differ from one another, so a test fails if the wrapper passes one
    // format's id where another's belongs.
    AdsConfig keys;
    keys.attributionApiKey = "TESTKEY0000000000000000000000001";
    keys.adRevenueAppKey = "00000000-0000-4000-8000-00000000000a";
    keys.bannerAdUnit = "b0000000000000000000000000000001";
    keys.interstitialAdUnit = "10000000000000000000000000000002";
    keys.rewardedVideoAdUnit = "a0000000000000000000000000000003";
    return keys;
}

class ServicesWrapperTest : public sdk::test::SdkTest {
protected:
    // The run's ids and the current settings store are static state. Both are reset here so that
    // no test sees ids left behind by an earlier one.
    void SetUp() override {
        engine::DeviceInfo::ForgetRunIds();
        engine::SettingsStore::SetCurrent(m_Store.get());
    }
    void TearDown() override {
        // The store belongs to the fixture, so the static pointer to it has to be cleared before
        // the fixture is destroyed.
        engine::SettingsStore::SetCurrent(nullptr);
        engine::DeviceInfo::ForgetRunIds();
    }
    // Dereferences the current mediation without a check, so call it only after Start().
    sdk::AdMediation& Mediation() { return *sdk::AdMediation::Get(); }
    // The call-log lines since `from` without their results.
    std::vector<json> CallsSince(size_t from) const {
        // Keeps just the name and the arguments, so an expected call needn't spell out its result.
        // Both keys must be present in a logged call, because reading a missing key from a const
        // json is undefined.
        std::vector<json> calls;
        for (size_t i = from; i < m_Calls.size(); ++i)
            calls.push_back({{"sdk", m_Calls[i]["sdk"]}, {"args", m_Calls[i]["args"]}});
        return calls;
    }

    AdsConfig m_Keys = TestKeys();
};

TEST_F(ServicesWrapperTest, OperationsOneToEighteenReachTheirStandIns) {
    Start();
    KorvoServicesWrapper w(m_Keys);
    const AdsConfig& k = m_Keys;
    // Filled by the action registered in operation 18, while later rows run; compared after the
    // loop.
    std::vector<std::string> impressionFormats;
    struct Row {
        const char* op;
        std::function<void()> call;
        json expected;  // the call the stand-in received, as the call log shows it
        std::function<bool()> effect;
    };
    // The order of the rows matters, and it isn't that of the numbers. All rows share one wrapper
    // and one mediation, so an ad is requested before it is shown, 15 asks for readiness while the
    // interstitial is still loaded, and 18 subscribes before 14 and 17 show the ads whose
    // impressions it has to receive.
    const Row rows[] = {
        {"1",
         [&] { w.Tracking_EnableSendingImpressionData(); },
         {{"sdk", "Ads.Subscribe"}, {"args", {"OnImpressionTrackedEvent"}}},
         [&] { return Mediation().OnImpressionTrackedEvent.HandlerCount() == 1; }},
        {"2",
         [&] { w.Attribution_Connect(); },
         {{"sdk", "Attribution_Connect"}, {"args", {MaskId(k.attributionApiKey)}}},
         [&] {
             // Checked against the real key, because the call log holds only its masked form.
             return sdk::InstallAttribution::Get()->IsConnected() &&
                    sdk::InstallAttribution::Get()->ApiKey() == k.attributionApiKey;
         }},
        {"3",
         [&] { w.AdRevenue_Initialize(); },
         {{"sdk", "AdRevenue_Initialize"}, {"args", {MaskId(k.adRevenueAppKey)}}},
         [&] { return sdk::AdRevenueAnalytics::Get()->AppKey() == k.adRevenueAppKey; }},
        {"4",
         [&] { w.AdRevenue_AddExtraUserId("extra-1"); },
         {{"sdk", "AdRevenue_AddExtraUserId"}, {"args", {MaskId("extra-1")}}},
         [&] {
             return sdk::AdRevenueAnalytics::Get()->ExtraUserIds() == std::vector<std::string>{"extra-1"};
         }},
        {"5",
         [&] { w.AdRevenue_ChangeUserId("user-2"); },
         {{"sdk", "AdRevenue_ChangeUserId"}, {"args", {MaskId("user-2")}}},
         [&] { return sdk::AdRevenueAnalytics::Get()->UserId() == "user-2"; }},
        {"6",
         [&] { w.Ads_Setup(); },
         {{"sdk", "Ads_Setup"}, {"args", json::array()}},
         [&] { return Mediation().IsInitialized(); }},
        {"7",
         [&] { EXPECT_NE(w.Ads_GetAdapterConfigurationInfo().find("relay"), std::string::npos); },
         {{"sdk", "Ads_GetAdapterConfigurationInfo"}, {"args", json::array()}},
         [] { return true; }},
        {"8",
         [&] { w.Ads_LoadBannerPluginsForAdUnits(); },
         {{"sdk", "Ads_LoadBannerPluginsForAdUnits"}, {"args", {{MaskId(k.bannerAdUnit)}}}},
         [&] {
             // FormatOf fills `f` only when it knows the unit, and `&&` keeps the unset value from
             // being read when it doesn't.
             sdk::AdFormat f;
             return Mediation().FormatOf(k.bannerAdUnit, &f) && f == sdk::AdFormat::Banner;
         }},
        {"9",
         [&] { w.Ads_LoadInterstitialPluginsForAdUnits(); },
         {{"sdk", "Ads_LoadInterstitialPluginsForAdUnits"}, {"args", {{MaskId(k.interstitialAdUnit)}}}},
         [&] {
             sdk::AdFormat f;
             return Mediation().FormatOf(k.interstitialAdUnit, &f) && f == sdk::AdFormat::Interstitial;
         }},
        {"10",
         [&] { w.Ads_LoadRewardedVideoPluginsForAdUnits(); },
         {{"sdk", "Ads_LoadRewardedVideoPluginsForAdUnits"}, {"args", {{MaskId(k.rewardedVideoAdUnit)}}}},
         [&] {
             sdk::AdFormat f;
             return Mediation().FormatOf(k.rewardedVideoAdUnit, &f) && f == sdk::AdFormat::RewardedVideo;
         }},
        {"11",
         [&] { w.Ads_RequestBanner(); },
         {{"sdk", "Ads_RequestBanner"}, {"args", {MaskId(k.bannerAdUnit), "BottomCenter", "320x50"}}},
         [&] { return Mediation().IsLoaded(k.bannerAdUnit); }},
        {"12",
         [&] { w.Ads_ShowBanner(k.bannerAdUnit, true); },
         {{"sdk", "Ads_ShowBanner"}, {"args", {MaskId(k.bannerAdUnit), true}}},
         [&] { return Mediation().IsBannerShown(k.bannerAdUnit); }},
        {"13",
         [&] { w.Ads_RequestInterstitialAd(); },
         {{"sdk", "Ads_RequestInterstitialAd"}, {"args", {MaskId(k.interstitialAdUnit), "", ""}}},
         [&] { return Mediation().IsLoaded(k.interstitialAdUnit); }},
        {"15",
         [&] { EXPECT_TRUE(w.Ads_IsInterstitialReady(k.interstitialAdUnit)); },
         {{"sdk", "Ads_IsInterstitialReady"}, {"args", {MaskId(k.interstitialAdUnit)}}},
         [] { return true; }},
        {"18",
         [&] {
             // The action is given the ad unit and the name of its format. The two are joined into
             // one string, so a single comparison covers both. This is the second handler on the
             // event, after the one from operation 1, hence the count of 2.
             w.Ads_RegisterOnImpressionTrackedEvent([&](const std::string& id, const std::string& format) {
                 impressionFormats.push_back(id + " " + format);
             });
         },
         {{"sdk", "Ads.Subscribe"}, {"args", {"OnImpressionTrackedEvent"}}},
         [&] { return Mediation().OnImpressionTrackedEvent.HandlerCount() == 2; }},
        {"14",
         [&] { w.Ads_ShowInterstitialAd(k.interstitialAdUnit); },
         {{"sdk", "Ads_ShowInterstitialAd"}, {"args", {MaskId(k.interstitialAdUnit)}}},
         [&] {
             // Showing uses up the loaded ad, so the unit is showing and no longer loaded. Another
             // show would need a new request.
             return Mediation().IsShowing(k.interstitialAdUnit) &&
                    !Mediation().IsLoaded(k.interstitialAdUnit);
         }},
        {"16",
         [&] { w.Ads_RequestRewardedVideo(); },
         {{"sdk", "Ads_RequestRewardedVideo"},
          {"args", {MaskId(k.rewardedVideoAdUnit), json::array(), "", "", 99999.0, 99999.0, ""}}},
         [&] { return Mediation().IsLoaded(k.rewardedVideoAdUnit) && Mediation().Last().latitude == 99999; }},
        {"17",
         [&] { w.Ads_ShowRewardedVideo(k.rewardedVideoAdUnit); },
         {{"sdk", "Ads_ShowRewardedVideo"}, {"args", {MaskId(k.rewardedVideoAdUnit), ""}}},
         [&] {
             return Mediation().IsShowing(k.rewardedVideoAdUnit) && Mediation().Last().customData.empty();
         }},
    };
    for (const Row& row : rows) {
        // Taken before the call, so that only what this operation logs is looked at.
        const size_t from = m_Calls.size();
        row.call();
        const std::vector<json> calls = CallsSince(from);
        // An ASSERT, because front() on an empty list below would be undefined.
        ASSERT_FALSE(calls.empty()) << "operation " << row.op;
        // Only the first logged call is compared; an operation may cause further calls after it.
        EXPECT_EQ(calls.front(), row.expected) << "operation " << row.op;
        EXPECT_TRUE(row.effect()) << "operation " << row.op;
    }
    // Both shows reported their impressions to the format lookup of operation 18.
    EXPECT_EQ(impressionFormats, (std::vector<std::string>{k.interstitialAdUnit + " Interstitial",
                                                           k.rewardedVideoAdUnit + " RewardedVideo"}));
    // An ad unit in none of the lists reaches operation 18's action as "Unknown".
    Mediation().OnImpressionTrackedEvent.Raise("ffffffffffffffffffffffffffffffff", sdk::ImpressionData{});
    // The event is raised by hand here, because none of the wrapper's own operations would show a
    // unit outside its lists.
    EXPECT_EQ(impressionFormats.back(), "ffffffffffffffffffffffffffffffff Unknown");
    // A second enable does not forward every impression twice.
    w.Tracking_EnableSendingImpressionData();
    // One handler from operation 1 and one from operation 18. A second subscription by the enable
    // call would make it 3, and each impression would then be sent on twice.
    EXPECT_EQ(Mediation().OnImpressionTrackedEvent.HandlerCount(), 2u);
}

TEST_F(ServicesWrapperTest, EventOperationsPassTheMediationEventsOnUnchanged) {
    Start();
    KorvoServicesWrapper w(m_Keys);
    std::vector<std::string> got;
    auto note = [&](std::string what) { got.push_back(std::move(what)); };
    using W = KorvoServicesWrapper;
    // `unit` and `text` take the register operation as a member pointer, so that a row needs to
    // name only the operation. One is for events that carry just an ad unit, the other for those
    // with a text as well. `note` is copied into the action, which is kept after the helper has
    // returned.
    auto unit = [&](void (W::*op)(W::UnitAction)) { (w.*op)([note](const std::string& id) { note(id); }); };
    auto text = [&](void (W::*op)(W::UnitTextAction)) {
        (w.*op)([note](const std::string& id, const std::string& t) { note(id + "|" + t); });
    };
    sdk::AdMediation& m = Mediation();
    // `subscribe` registers through the wrapper, `raise` fires the mediation event directly, and
    // `expected` is the one line that must come out.
    struct Row {
        std::function<void()> subscribe;
        std::function<void()> raise;
        std::string expected;
    };
    const Row rows[] = {
        {[&] {
             // The height is cut to a whole number before it becomes text, since to_string on the
             // float would give "50.000000".
             w.Ads_RegisterOnAdLoadedEvent(
                 [note](const std::string& id, float h) { note(id + "|" + std::to_string(int(h))); });
         },
         [&] { m.OnAdLoadedEvent.Raise("u19", 50.f); }, "u19|50"},
        {[&] { text(&W::Ads_RegisterOnAdFailedEvent); }, [&] { m.OnAdFailedEvent.Raise("u20", "no fill"); },
         "u20|no fill"},
        {[&] { unit(&W::Ads_RegisterOnAdClickedEvent); }, [&] { m.OnAdClickedEvent.Raise("u21"); }, "u21"},
        {[&] { unit(&W::Ads_RegisterOnInterstitialLoadedEvent); },
         [&] { m.OnInterstitialLoadedEvent.Raise("u22"); }, "u22"},
        {[&] { text(&W::Ads_RegisterOnInterstitialFailedEvent); },
         [&] { m.OnInterstitialFailedEvent.Raise("u23", "e"); }, "u23|e"},
        {[&] { unit(&W::Ads_RegisterOnInterstitialDismissedEvent); },
         [&] { m.OnInterstitialDismissedEvent.Raise("u24"); }, "u24"},
        {[&] { unit(&W::Ads_RegisterOnInterstitialExpiredEvent); },
         [&] { m.OnInterstitialExpiredEvent.Raise("u25"); }, "u25"},
        {[&] { unit(&W::Ads_RegisterOnInterstitialShownEvent); },
         [&] { m.OnInterstitialShownEvent.Raise("u26"); }, "u26"},
        {[&] { unit(&W::Ads_RegisterOnInterstitialClickedEvent); },
         [&] { m.OnInterstitialClickedEvent.Raise("u27"); }, "u27"},
        {[&] { unit(&W::Ads_RegisterOnRewardedVideoLoadedEvent); },
         [&] { m.OnRewardedVideoLoadedEvent.Raise("u28"); }, "u28"},
        {[&] { text(&W::Ads_RegisterOnRewardedVideoFailedEvent); },
         [&] { m.OnRewardedVideoFailedEvent.Raise("u29", "e"); }, "u29|e"},
        {[&] { unit(&W::Ads_RegisterOnRewardedVideoExpiredEvent); },
         [&] { m.OnRewardedVideoExpiredEvent.Raise("u30"); }, "u30"},
        {[&] { unit(&W::Ads_RegisterOnRewardedVideoShownEvent); },
         [&] { m.OnRewardedVideoShownEvent.Raise("u31"); }, "u31"},
        {[&] { unit(&W::Ads_RegisterOnRewardedVideoClickedEvent); },
         [&] { m.OnRewardedVideoClickedEvent.Raise("u32"); }, "u32"},
        {[&] { text(&W::Ads_RegisterOnRewardedVideoFailedToPlayEvent); },
         [&] { m.OnRewardedVideoFailedToPlayEvent.Raise("u33", "e"); }, "u33|e"},
        {[&] {
             w.Ads_RegisterOnRewardedVideoReceivedRewardEvent(
                 [note](const std::string& id, const std::string& label, float n) {
                     // All three values go into the line, so a label or an amount that got lost or
                     // swapped on the way would show.
                     note(id + "|" + label + "|" + std::to_string(int(n)));
                 });
         },
         [&] { m.OnRewardedVideoReceivedRewardEvent.Raise("u34", "coins", 3.f); }, "u34|coins|3"},
        {[&] { unit(&W::Ads_RegisterOnRewardedVideoClosedEvent); },
         [&] { m.OnRewardedVideoClosedEvent.Raise("u35"); }, "u35"},
    };
    // The rows stand in the order of the operation numbers, 19 to 35, and the ids "u19" to "u35"
    // repeat them. A row put in between shifts the numbers in the failure messages.
    int op = 19;
    for (const Row& row : rows) {
        // The subscriptions of earlier rows stay in place, so only the log is emptied. Should an
        // event reach an action of another row as well, `got` would hold more than the one
        // expected line.
        got.clear();
        row.subscribe();
        row.raise();
        EXPECT_EQ(got, std::vector<std::string>{row.expected}) << "operation " << op;
        ++op;
    }
    // Once the wrapper is gone its subscriptions go quiet instead of calling into it.
    {
        // Lives only to the end of this block, so its subscription is made on a wrapper that is
        // gone by the time the event is raised.
        KorvoServicesWrapper gone(m_Keys);
        gone.Ads_RegisterOnInterstitialShownEvent([note](const std::string&) { note("late"); });
    }
    got.clear();
    m.OnInterstitialShownEvent.Raise("u26");
    // The action that `w` registered for this event is still live and gives "u26". A "late" next
    // to it would mean that the destroyed wrapper was still being called.
    EXPECT_EQ(got, std::vector<std::string>{"u26"});
}

TEST_F(ServicesWrapperTest, ImpressionRecordsCarryTheNineteenFields) {
    sdk::Config config = sdk::test::FourLevels();
    // The clock is fixed in the config before Start, so that the record's timestamp can be
    // foretold.
    config.fixedClock = 1700000000;
    Start(config);
    At(5.5);
    // Read from the same source as the wrapper's, because the values aren't fixed by the test.
    const std::string adId = engine::DeviceInfo::AdvertisingId();
    const std::string userId = engine::DeviceInfo::UserId();
    sdk::ImpressionData full;
    full.adUnitName = "Rewarded main";
    full.adUnitFormat = "Rewarded Video";
    full.currency = "USD";
    full.publisherRevenue = 0.0125;
    full.networkName = "gridads";
    full.networkPlacementId = "grid-7";
    full.adGroupPriority = 3;
    full.country = "DE";
    full.precision = "exact";
    const sdk::TrackingImpressionEvent e = KorvoServicesWrapper::MakeImpressionEvent("unit-1", full);
    // Fifteen texts, which with the revenue, the priority, the impression count and the timestamp
    // make nineteen fields. Their order here has to match the expected list below, position by
    // position.
    const std::vector<std::string> texts = {
        e.adUnitId,          e.adUnitName, e.adUnit,    e.currency, e.adNetwork,
        e.placement,         e.country,    e.precision, e.date,     e.advertisingId,
        e.advertisingIdType, e.userId,     e.mediation, e.platform, e.bundleId};
    // Most values pass through as given, but the country is put into lower case ("DE" becomes
    // "de"). The date and the advertising id type stay empty even when the impression data is
    // complete.
    EXPECT_EQ(texts, (std::vector<std::string>{"unit-1", "Rewarded main", "Rewarded Video", "USD", "gridads",
                                               "grid-7", "de", "exact", "", adId, "", userId, "relay",
                                               "android", engine::DeviceInfo::ApplicationId()}));
    EXPECT_DOUBLE_EQ(e.revenue, 0.0125);
    EXPECT_EQ(e.adgroupPriority, 3);
    EXPECT_EQ(e.impressions, 1);
    // The fixed clock of 1700000000 plus the 5.5 s of run time, cut down to a whole second.
    EXPECT_DOUBLE_EQ(e.timestamp, 1700000005.0);

    // Nothing reported: revenue 0, priority -1, empty texts, never a crash.
    const sdk::TrackingImpressionEvent bare = KorvoServicesWrapper::MakeImpressionEvent("unit-2", {});
    // The data object is empty here, so these are the values that stand for "not reported". A
    // priority of -1 stays apart from a reported priority of 0.
    EXPECT_EQ(bare.revenue, 0);
    EXPECT_EQ(bare.adgroupPriority, -1);
    EXPECT_EQ(bare.country, "");
    EXPECT_EQ(bare.adNetwork, "");
    EXPECT_EQ(bare.impressions, 1);
    EXPECT_EQ(bare.platform, "android");
    sdk::ImpressionData nan;
    // NaN counts as not reported. Passed on as it is, it would come out as null in JSON, where a
    // number is expected.
    nan.publisherRevenue = std::nan("");
    EXPECT_EQ(KorvoServicesWrapper::MakeImpressionEvent("u", nan).revenue, 0);
}

TEST_F(ServicesWrapperTest, GivenImpressionsReachTrackingThroughTheWholeChain) {
    // As a tester's --sdk file gives them: no revenue or priority, an upper-case country, an
    // ad unit in none of the lists.
    std::string error;
    // The two entries are used in turn, one per show. The first names no ad unit, so its record
    // takes the id of the unit being shown; the second brings its own id.
    auto config = sdk::Config::FromJson(json::parse(R"({"levels": 2, "interstitialDelay": 0, "impressions": [
        {"country": "US", "revenue": null, "adgroupPriority": null, "adNetwork": "gridads"},
        {"adUnitId": "ffffffffffffffffffffffffffffffff", "country": "FR", "revenue": 0.5, "adgroupPriority": 2}]})"),
                                        &error);
    ASSERT_TRUE(config) << error;
    sdk::GameApplication& app = Start(*config);
    std::vector<std::string> formats;
    // The application takes ownership of the wrapper, and it gets it before Load().
    app.SetServices(std::make_unique<KorvoServicesWrapper>(m_Keys));
    app.Load();
    At(0);
    // Two shows with the clock moved on between them, one for each impression in the config. A
    // delay of 0 still needs a tick for the ad to close.
    app.ShowInterstitial(nullptr);
    At(0.25);
    app.ShowInterstitial(nullptr);
    At(0.5);
    At(0.75);
    std::vector<json> records;
    for (const json& call : m_Calls) {
        // The record is the call's first argument.
        if (call["sdk"] == "TrackingManager.SendImpressionData") records.push_back(call["args"][0]);
    }
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["adUnitId"], MaskId(m_Keys.interstitialAdUnit));
    // A null in the config arrives as 0 for the revenue and as -1 for the priority, the same as
    // when the field is left out.
    EXPECT_EQ(records[0]["revenue"], 0.0);
    EXPECT_EQ(records[0]["adgroupPriority"], -1);
    EXPECT_EQ(records[0]["country"], "us");
    EXPECT_EQ(records[0]["adNetwork"], "gridads");
    EXPECT_EQ(records[0]["currency"], "");
    // A record keeps all nineteen fields in JSON too, including those with nothing reported.
    EXPECT_EQ(records[0].size(), 19u);
    EXPECT_EQ(records[1]["adUnitId"], MaskId("ffffffffffffffffffffffffffffffff"));
    EXPECT_EQ(records[1]["country"], "fr");
    EXPECT_EQ(records[1]["revenue"], 0.5);
    KorvoServicesWrapper w(m_Keys);
    // The lookup needs only the configured keys, so a second wrapper can answer without any ad
    // having been requested through it.
    EXPECT_EQ(w.GetAdFormat("ffffffffffffffffffffffffffffffff"), "Unknown");
    EXPECT_EQ(w.GetAdFormat(m_Keys.bannerAdUnit), "Banner");
    EXPECT_EQ(w.GetAdFormat(m_Keys.interstitialAdUnit), "Interstitial");
    EXPECT_EQ(w.GetAdFormat(m_Keys.rewardedVideoAdUnit), "RewardedVideo");
    EXPECT_EQ(w.GetAdFormat(""), "Unknown");
    // Keys and ids stay out of the call log.
    for (const json& call : m_Calls) {
        // The whole call is searched, its result included and not just the arguments.
        const std::string line = call.dump();
        // Each of these has to be a non-empty text: an empty one would be found at position 0 of
        // any line and fail the check.
        for (const std::string& secret :
             {m_Keys.attributionApiKey, m_Keys.adRevenueAppKey, m_Keys.bannerAdUnit,
              m_Keys.interstitialAdUnit, m_Keys.rewardedVideoAdUnit, engine::DeviceInfo::AdvertisingId(),
              engine::DeviceInfo::UserId()})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST(AdsConfigTest, BadFormsAreRefusedWithOneLineWithoutTheValue) {
    // In this notation a pair that starts with a text becomes a key and its value, while a single
    // text in braces becomes an array of one, the form the three ad-unit lists must have.
    const json good = {{"attributionApiKey", "TESTKEY0000000000000000000000001"},
                       {"adRevenueAppKey", "00000000-0000-4000-8000-00000000000a"},
                       {"bannerAdUnits", {"b0000000000000000000000000000001"}},
                       {"interstitialAdUnits", {"10000000000000000000000000000002"}},
                       {"rewardedVideoAdUnits", {"a0000000000000000000000000000003"}}};
    AdsConfig config;
    std::string error;
    ASSERT_TRUE(AdsConfig::Apply(good, config, &error)) << error;
    // The file holds an array of one id, and the config keeps the id itself.
    EXPECT_EQ(config.interstitialAdUnit, "10000000000000000000000000000002");

    struct Case {
        const char* key;
        json value;
        const char* says;
    };
    // Each value breaks one rule: a key in lower case, a key one character short, a UUID with an
    // upper-case digit, and a UUID of the right length (36) with its hyphens in the wrong places.
    // Then come an id without its array, an array of two, a 'g' that is no hexadecimal digit, a
    // number in place of a text, and a key that isn't known.
    const Case cases[] = {
        {"attributionApiKey", "testkey0000000000000000000000001", "32 upper-case letters and digits"},
        {"attributionApiKey", "TESTKEY000000000000000000000001", "32 upper-case"},
        {"adRevenueAppKey", "00000000-0000-4000-8000-00000000000A", "UUID"},
        {"adRevenueAppKey", "000000000000-4000-8000-00000000000a0", "UUID"},
        {"bannerAdUnits", "b0000000000000000000000000000001", "an array of one ad-unit id"},
        {"interstitialAdUnits",
         json::array({"10000000000000000000000000000002", "10000000000000000000000000000003"}),
         "an array of one"},
        {"rewardedVideoAdUnits", {"a000000000000000000000000000000g"}, "32 lower-case hexadecimal"},
        {"rewardedVideoAdUnits", {7}, "32 lower-case hexadecimal"},
        {"adsEverywhere", true, "unknown key"},
    };
    for (const Case& c : cases) {
        // Starts from the good values each time, so the one replaced or added key is the only
        // thing that can be refused.
        json bad = good;
        bad[c.key] = c.value;
        AdsConfig into;
        error.clear();
        EXPECT_FALSE(AdsConfig::Apply(bad, into, &error)) << c.key;
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // Only a text can be searched for directly, and get<std::string>() would throw on the
        // arrays and the bool.
        if (c.value.is_string()) {
            EXPECT_EQ(error.find(c.value.get<std::string>()), std::string::npos) << error;
        }
        // In the banner cases the attribution key is itself valid, yet it stays empty here: one
        // bad key holds back the good ones too.
        EXPECT_TRUE(into.attributionApiKey.empty()) << "nothing applied from a bad file";
    }

    // Files: the data folder's file overrides the content's key by key; a key neither sets is an error.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quillo-ads-config-test";
    // Clears what an earlier run may have left, for example when an ASSERT below ended the test
    // before its own clean-up. A missing folder is no error.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    json partial = good;
    partial.erase("rewardedVideoAdUnits");
    // As temporaries, the streams are closed at the end of each statement, so the files are
    // complete before Load opens them.
    std::ofstream(dir / "content.json") << partial.dump();
    std::ofstream(dir / "data.json") << R"({"rewardedVideoAdUnits": ["cccccccccccccccccccccccccccccccc"]})";
    // The content file alone lacks the rewarded unit and the data file has nothing else, so a full
    // config proves that the two were merged.
    auto merged = AdsConfig::Load(dir / "content.json", dir / "data.json", &error);
    ASSERT_TRUE(merged) << error;
    EXPECT_EQ(merged->rewardedVideoAdUnit, "cccccccccccccccccccccccccccccccc");
    EXPECT_EQ(merged->bannerAdUnit, "b0000000000000000000000000000001");
    // The absent data file isn't itself the fault here: the error is about the one key that the
    // content file leaves unset.
    EXPECT_FALSE(AdsConfig::Load(dir / "content.json", dir / "missing.json", &error));
    EXPECT_NE(error.find("\"rewardedVideoAdUnits\" is not set"), std::string::npos) << error;
    // Opening the stream empties the file first, so the valid override from above is gone.
    std::ofstream(dir / "data.json") << "{not json";
    EXPECT_FALSE(AdsConfig::Load(dir / "content.json", dir / "data.json", &error));
    // With two files in play, the message has to say which of them is broken.
    EXPECT_NE(error.find("data.json"), std::string::npos) << error;
    // Numbers past double range, deep nesting and control characters in a key: one line each.
    for (const char* text : {R"({"attributionApiKey": 1e400})", "[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]",
                             R"({"a\u0001\nb": 1})"}) {
        std::ofstream(dir / "data.json") << text;
        // 1e400 is valid JSON grammar but above the largest double, about 1.8e308. The JSON
        // library reports that with another kind of exception than a syntax error, so Load has to
        // turn both into a plain failure.
        EXPECT_FALSE(AdsConfig::Load(dir / "content.json", dir / "data.json", &error)) << text;
        EXPECT_NE(error.find("data.json"), std::string::npos) << error;
        // The key in the last text holds a line break, so a message that quoted it raw would run
        // over two lines.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
