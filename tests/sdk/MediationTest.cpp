// The ad mediation stand-in: loading and showing units with their events, the player's close,
// impressions given outright and drawn (seeded), and the --sdk keys that configure it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sdk/AdMediation.h"
#include "tests/sdk/SdkTestUtil.h"

namespace sdk {
namespace {

using nlohmann::json;

// Every event of `m`, as "Event(id[,args])".
void Listen(AdMediation& m, std::vector<std::string>& log) {
    // Builds a handler for events that carry only an id. The log is held by reference and must
    // outlive the use of the mediation object; the name is a pointer to a string literal, which
    // lives as long as the program.
    auto unit = [&log](const char* name) {
        return [&log, name](const std::string& id) { log.push_back(std::string(name) + "(" + id + ")"); };
    };
    // The same for events with a second string, such as the reason for a failure.
    auto text = [&log](const char* name) {
        return [&log, name](const std::string& id, const std::string& t) {
            log.push_back(std::string(name) + "(" + id + "," + t + ")");
        };
    };
    // The height is cut to an int so that 50.0 is written as "50" and not with decimals.
    m.OnAdLoadedEvent += [&log](const std::string& id, const float& h) {
        log.push_back("BannerLoaded(" + id + "," + std::to_string(int(h)) + ")");
    };
    m.OnAdFailedEvent += text("BannerFailed");
    m.OnInterstitialLoadedEvent += unit("InterstitialLoaded");
    m.OnInterstitialFailedEvent += text("InterstitialFailed");
    m.OnInterstitialShownEvent += unit("InterstitialShown");
    m.OnInterstitialDismissedEvent += unit("InterstitialDismissed");
    m.OnInterstitialExpiredEvent += unit("InterstitialExpired");
    m.OnInterstitialClickedEvent += unit("InterstitialClicked");
    m.OnRewardedVideoLoadedEvent += unit("RewardedLoaded");
    m.OnRewardedVideoFailedToPlayEvent += text("RewardedFailedToPlay");
    m.OnRewardedVideoShownEvent += unit("RewardedShown");
    m.OnRewardedVideoReceivedRewardEvent +=
        [&log](const std::string& id, const std::string& label, const float& n) {
            log.push_back("Reward(" + id + "," + label + "," + std::to_string(int(n)) + ")");
        };
    m.OnRewardedVideoClosedEvent += unit("RewardedClosed");
    // The format is optional; "?" marks an impression that came without one.
    m.OnImpressionTrackedEvent += [&log](const std::string& id, const ImpressionData& d) {
        log.push_back("Impression(" + id + "," + d.adUnitFormat.value_or("?") + ")");
    };
}

// Plays one long sequence and compares the whole log at the end, so a missing, extra or misplaced
// event fails the test. A show that succeeds logs Shown and then Impression, before any close.
TEST(MediationTest, UnitsLoadShowAndCloseWithTheirEvents) {
    AdMediation m(MediationConfig{}, {}, nullptr);
    std::vector<std::string> log;
    Listen(m, log);
    m.RequestInterstitialAd("i", "", "");  // before setup: ignored, nothing fires
    EXPECT_TRUE(log.empty());
    // Units can be requested only after this call and after they have been registered under a
    // format.
    m.InitializeManager();
    m.LoadPluginsForAdUnits(AdFormat::Interstitial, {"i"});
    m.LoadPluginsForAdUnits(AdFormat::RewardedVideo, {"r", "i"});  // "i" stays an interstitial unit
    m.LoadPluginsForAdUnits(AdFormat::Banner, {"b"});
    m.RequestBanner("b", AdPosition::BottomCenter, MaxAdSize::Width320Height50);
    // An unregistered banner id is answered with a failure event that carries the reason, not with
    // silence.
    m.RequestBanner("nope", AdPosition::BottomCenter, MaxAdSize::Width320Height50);
    m.ShowInterstitialAd("i");  // not requested yet
    m.RequestInterstitialAd("i", "", "");
    EXPECT_TRUE(m.IsInterstitialReady("i"));
    m.ShowInterstitialAd("i");
    EXPECT_FALSE(m.IsInterstitialReady("i"));  // on screen, used up
    // An interstitial only reports that it was dismissed; the reward flag adds no event for it.
    m.Close("i", false);
    m.RequestRewardedVideo("r", {}, "", "", 99999, 99999, "");
    m.ShowRewardedVideo("r", "");
    // Closed as watched, the video fires its reward first and then its close.
    m.Close("r", true);
    m.Close("r", true);  // closed already: nothing more
    // A video is used up by its show, so it has to be requested again before each new one.
    m.RequestRewardedVideo("r", {}, "", "", 99999, 99999, "");
    m.ShowRewardedVideo("r", "");
    m.Close("r", false);  // skipped: closed without a reward
    // No request was made since the last show, so this one fails to play.
    m.ShowRewardedVideo("r", "");
    m.RequestInterstitialAd("i", "", "");
    m.Expire("i");
    // The click is reported even though the ad has just expired and was not shown.
    m.Click("i");
    EXPECT_EQ(log, (std::vector<std::string>{"BannerLoaded(b,50)",
                                             "BannerFailed(nope,unknown banner ad unit)",
                                             "InterstitialFailed(i,no interstitial loaded)",
                                             "InterstitialLoaded(i)",
                                             "InterstitialShown(i)",
                                             "Impression(i,Fullscreen)",
                                             "InterstitialDismissed(i)",
                                             "RewardedLoaded(r)",
                                             "RewardedShown(r)",
                                             "Impression(r,Rewarded Video)",
                                             "Reward(r,reward,1)",
                                             "RewardedClosed(r)",
                                             "RewardedLoaded(r)",
                                             "RewardedShown(r)",
                                             "Impression(r,Rewarded Video)",
                                             "RewardedClosed(r)",
                                             "RewardedFailedToPlay(r,no rewarded video loaded)",
                                             "InterstitialLoaded(i)",
                                             "InterstitialExpired(i)",
                                             "InterstitialClicked(i)"}));
}

// Given impressions are used up first, one per show, and take the place of drawn ones. With one
// given and 40 shows, the first is the given one and the other 39 are drawn.
TEST(MediationTest, ImpressionsGivenFirstThenDrawnFromTheSeed) {
    std::string error;
    auto config = Config::FromJson(json::parse(R"({
        "mediation": {"networks": [{"name": "alpha", "ecpm": 2.0}, {"name": "beta", "ecpm": 8.0}], "seed": 9,
                      "country": "SE", "currency": "SEK", "precision": "exact"},
        "impressions": [{"adUnitId": "elsewhere", "revenue": null, "adgroupPriority": null, "country": null}]})"),
                                   &error);
    ASSERT_TRUE(config) << error;
    ASSERT_EQ(config->impressions.size(), 1u);
    // A null in the JSON is accepted and leaves the optional field unset, rather than turning it
    // into zero or an empty text.
    EXPECT_FALSE(config->impressions[0].data.publisherRevenue);
    EXPECT_FALSE(config->impressions[0].data.country);

    // Each call builds a new mediation object from the same configuration, so both the given
    // impressions and the seeded draws start over.
    auto draw = [&](int shows) {
        AdMediation m(config->mediation, config->impressions, nullptr);
        std::vector<std::pair<std::string, ImpressionData>> got;
        m.OnImpressionTrackedEvent +=
            [&](const std::string& id, const ImpressionData& d) { got.emplace_back(id, d); };
        m.InitializeManager();
        m.LoadPluginsForAdUnits(AdFormat::RewardedVideo, {"r"});
        for (int i = 0; i < shows; ++i) {
            m.RequestRewardedVideo("r", {}, "", "", 99999, 99999, "");
            m.ShowRewardedVideo("r", "");
            // Closes the video before the next round requests and shows the same unit again.
            m.Close("r", true);
        }
        return got;
    };
    const auto a = draw(40);
    ASSERT_EQ(a.size(), 40u);
    EXPECT_EQ(a[0].first, "elsewhere");  // the given one, as given
    // Fields missing from a given impression are not filled in from the configured networks.
    EXPECT_FALSE(a[0].second.networkName);
    int beta = 0;
    for (size_t i = 1; i < a.size(); ++i) {
        const ImpressionData& d = a[i].second;
        EXPECT_EQ(a[i].first, "r");
        // An ASSERT, because the lines below read these optionals and must not do so when one is
        // empty.
        ASSERT_TRUE(d.networkName && d.publisherRevenue && d.adGroupPriority);
        const double ecpm = *d.networkName == "beta" ? 8.0 : 2.0;
        beta += *d.networkName == "beta";
        // The eCPM is a price per thousand impressions, so one is worth a thousandth of it, varied
        // by a factor from 0.5 up to but not including 1.5. That gives 0.001 to 0.003 for alpha
        // and 0.004 to 0.012 for beta. The ranges do not overlap, so a price taken from the wrong
        // network would fail.
        EXPECT_GE(*d.publisherRevenue, 0.5 * ecpm / 1000);
        EXPECT_LT(*d.publisherRevenue, 1.5 * ecpm / 1000);
        // These compare optionals with plain values, so an unset field fails as well as a wrong
        // one.
        EXPECT_EQ(d.country, "SE");
        EXPECT_EQ(d.currency, "SEK");
        EXPECT_EQ(d.precision, "exact");
    }
    // Of the 39 drawn impressions beta must get 6 to 33, which leaves alpha at least 6. The limits
    // are wide because the test is about both networks being used, not about their exact shares.
    EXPECT_GT(beta, 5);  // both networks fill
    EXPECT_LT(beta, 34);
    const auto b = draw(40);  // the same seed: the same impressions
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].second.publisherRevenue, b[i].second.publisherRevenue);
}

// Each entry is well-formed JSON that the configuration must refuse, paired with the path the
// message has to contain. List positions count from 0: in the entry with an empty first
// impression, that one is accepted and the error names impressions[1].
TEST(MediationTest, ConfigErrorsNameTheKey) {
    const struct {
        const char* json;
        const char* key;
    } cases[] = {
        {R"({"mediation": 3})", "\"mediation\""},
        {R"({"mediation": {"networks": []}})", "\"mediation.networks\""},
        {R"({"mediation": {"networks": [{"name": "a"}]}})", "\"mediation.networks[0]\""},
        {R"({"mediation": {"networks": [{"name": "", "ecpm": 1}]}})", "\"mediation.networks[0].name\""},
        {R"({"mediation": {"networks": [{"name": "a", "ecpm": -1}]}})", "\"mediation.networks[0].ecpm\""},
        {R"({"mediation": {"seed": -4}})", "\"mediation.seed\""},
        {R"({"mediation": {"country": 7}})", "\"mediation.country\""},
        {R"({"mediation": {"colour": "red"}})", "\"mediation.colour\""},
        {R"({"impressions": {}})", "\"impressions\""},
        {R"({"impressions": [3]})", "\"impressions[0]\""},
        {R"({"impressions": [{"revenue": -0.5}]})", "\"impressions[0].revenue\""},
        {R"({"impressions": [{"revenue": "lots"}]})", "\"impressions[0].revenue\""},
        {R"({"impressions": [{"adgroupPriority": 1.5}]})", "\"impressions[0].adgroupPriority\""},
        {R"({"impressions": [{}, {"country": "U\nS"}]})", "\"impressions[1].country\""},
        {R"({"impressions": [{"adUnitFormat": "Banner"}]})", "\"impressions[0].adUnitFormat\""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Config::FromJson(json::parse(c.json), &error)) << c.json;
        // The quotes are part of the searched text, so a message about "mediation.networks[0]"
        // does not pass for one about "mediation.networks".
        EXPECT_NE(error.find(c.key), std::string::npos) << c.json << " gave: " << error;
        // Messages stay on one line even when the refused value does not: the "U\nS" country is
        // parsed into text with a real line break, which must not reach the message unescaped.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace sdk
