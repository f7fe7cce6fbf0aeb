// Advertisements: one close per interstitial request whatever happens, rewarded outcomes,
// seeded readiness, the pending ad the front end draws, and what the back-end is asked to do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sdk/RecordingServices.h"
#include "tests/sdk/SdkTestUtil.h"

namespace sdk {
namespace {

using engine::LogLevel;
using test::FourLevels;

// Tests call the application, move its time on with At, and compare m_Closed or the recorded
// back-end calls with what is expected at that moment. The times are multiples of 0.25 or 0.125,
// which doubles hold exactly, so they can be compared without a tolerance.
class SdkAdsTest : public test::SdkTest {
protected:
    // Both delays are in the same unit as the times given to At. A test that starts a second
    // application uses only the newer reference from then on.
    GameApplication& StartWithDelays(double interstitial, double rewarded) {
        Config config = FourLevels();
        config.interstitialDelay = interstitial;
        config.rewardedDelay = rewarded;
        return Start(config);
    }
    // A close callback that notes which request closed.
    std::function<void()> Closer(std::string name) {
        // The name is captured by value because the callback runs in a later Tick, long after
        // Closer has returned.
        return [this, name] { m_Closed.push_back(name); };
    }
    // Names in the order their requests closed. It is not emptied when a test starts another
    // application, so later counts include the earlier closes.
    std::vector<std::string> m_Closed;
};

// Requested at 0 with a delay of 0.5, the ad has 0.25 left at 0.25 and closes at 0.5.
TEST_F(SdkAdsTest, InterstitialClosesOnceAfterItsDelay) {
    GameApplication& app = StartWithDelays(0.5, 1);
    At(0);
    app.ShowInterstitial(Closer("a"));
    EXPECT_TRUE(m_Closed.empty());  // never inside the call
    EXPECT_EQ(app.CurrentAd().kind, AdKind::Interstitial);
    At(0.25);
    EXPECT_TRUE(m_Closed.empty());
    EXPECT_DOUBLE_EQ(app.CurrentAd().secondsLeft, 0.25);
    At(0.5);
    EXPECT_EQ(m_Closed, std::vector<std::string>{"a"});
    EXPECT_EQ(app.CurrentAd().kind, AdKind::None);
    // Ticks well past the close, from 0.75 to 2.75, would expose a second call of the same
    // callback.
    for (double t = 0.75; t < 3; t += 0.25) At(t);
    EXPECT_EQ(m_Closed.size(), 1u);

    // Zero delay: at the next Tick, even one at the same time.
    GameApplication& quick = StartWithDelays(0, 0);
    quick.ShowInterstitial(Closer("b"));
    // The one entry is still "a" from the first application; "b" has to wait for a Tick.
    EXPECT_EQ(m_Closed.size(), 1u);
    At(0);
    EXPECT_EQ(m_Closed, (std::vector<std::string>{"a", "b"}));
    quick.ShowInterstitial(nullptr);  // no callback: nothing to call, nothing breaks
    At(0);
}

TEST_F(SdkAdsTest, RequestsBackToBackEachCloseOnceInOrder) {
    GameApplication& app = StartWithDelays(0.5, 1);
    At(0);
    app.ShowInterstitial(Closer("a"));
    app.ShowInterstitial(Closer("b"));
    // Request numbers start at 1 and tell which of the queued requests is on screen.
    EXPECT_EQ(app.CurrentAd().request, 1);
    At(0.5);
    EXPECT_EQ(m_Closed, std::vector<std::string>{"a"});
    EXPECT_EQ(app.CurrentAd().request, 2);  // the second goes on screen as the first closes
    EXPECT_DOUBLE_EQ(app.CurrentAd().secondsLeft, 0.5);
    At(0.75);
    EXPECT_EQ(m_Closed.size(), 1u);
    At(1.0);
    EXPECT_EQ(m_Closed, (std::vector<std::string>{"a", "b"}));

    // A close callback that asks again gets its own close later, not a loop inside one Tick.
    GameApplication& quick = StartWithDelays(0, 0);
    int chained = 0;
    // The callback has to be a named std::function so that it can pass itself on. It captures
    // locals by reference, so they must live until the last Tick below.
    std::function<void()> again = [&] {
        // Counts 1 and 2 ask again and count 3 does not, so the chain ends after three closes.
        if (++chained < 3) quick.ShowInterstitial(again);
    };
    quick.ShowInterstitial(again);
    At(0);
    EXPECT_EQ(chained, 1);
    At(0);
    At(0);
    // The first three Ticks close one request each; this fourth one shows that nothing is left
    // over.
    At(0);
    EXPECT_EQ(chained, 3);
}

// The interstitial delay of 5 is far longer than the wait before the closes are checked, so closes
// seen at 0.25 must come from turning ads off and not from the delay running out.
TEST_F(SdkAdsTest, TurnOffAdsStillClosesEveryRequestOnce) {
    // The record is shared because the application takes ownership of the services object, while
    // the test still has to read what was called.
    auto record = std::make_shared<test::ServicesRecord>();
    GameApplication& app = StartWithDelays(5, 1);
    app.SetServices(std::make_unique<test::RecordingServices>(record));
    app.Load();
    At(0);
    app.ShowInterstitial(Closer("on screen"));
    app.ShowRewardedVideo(nullptr, Closer("video"));
    // The queue now holds an interstitial, a video and another interstitial, so turning ads off
    // has to take out requests on both sides of the video.
    app.ShowInterstitial(Closer("queued"));
    // Calls made by Load and the shows above are dropped, so the counts below cover only what
    // happens from TurnOffAds on.
    record->calls.clear();

    // Withdrawn interstitials are not closed inside this call; their callbacks wait for the next
    // Tick, like any other close.
    app.TurnOffAds();
    EXPECT_TRUE(m_Closed.empty());
    EXPECT_EQ(app.CurrentAd().kind, AdKind::Rewarded);  // rewarded videos stay
    app.ShowInterstitial(Closer("after"));
    At(0.25);
    // The interstitials close in the order they were requested, passing the video that was asked
    // for between them.
    EXPECT_EQ(m_Closed, (std::vector<std::string>{"on screen", "queued", "after"}));
    At(1.0);
    EXPECT_EQ(m_Closed.back(), "video");
    // Runs past 5, when the first interstitial would have ended by its own delay, to show that it
    // does not close again.
    for (double t = 1.25; t < 10; t += 0.25) At(t);
    EXPECT_EQ(m_Closed.size(), 4u);

    EXPECT_EQ(record->Count("Ads_ShowBanner(,false)"), 1);
    // Requests made with ads off get their close without the back-end being asked to show or load
    // an interstitial.
    EXPECT_EQ(record->Count("Ads_ShowInterstitialAd()"), 0);
    EXPECT_EQ(record->Count("Ads_RequestInterstitialAd"), 0);
    EXPECT_FALSE(app.BannersShown());

    app.TurnOffAds();  // twice is harmless
    app.ShowInterstitial(Closer("last"));
    At(10);
    EXPECT_EQ(m_Closed.size(), 5u);
}

// Each row gives the readiness and configured outcome, how the ad ends, and the expected answer
// with its time. CloseAd overrules the configured outcome: the last row is set to Skipped but is
// closed as watched, so it is rewarded.
TEST_F(SdkAdsTest, RewardedOutcomes) {
    const struct {
        const char* name;
        RewardedReadiness::Mode readiness;
        RewardedOutcome outcome;
        int closeAt;  // -1: let it run out; else CloseAd(watched = closeAt == 1) at 0.25
        bool rewarded;
        double answeredAt;
    } cases[] = {
        {"watched", RewardedReadiness::Mode::Always, RewardedOutcome::Watched, -1, true, 1.0},
        {"skipped", RewardedReadiness::Mode::Always, RewardedOutcome::Skipped, -1, false, 1.0},
        {"none ready", RewardedReadiness::Mode::Never, RewardedOutcome::Watched, -1, false, 0.25},
        {"skip button", RewardedReadiness::Mode::Always, RewardedOutcome::Watched, 0, false, 0.5},
        {"watched to the end", RewardedReadiness::Mode::Always, RewardedOutcome::Skipped, 1, true, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Config config = FourLevels();
        config.rewardedDelay = 1;
        config.rewardedReadiness.mode = c.readiness;
        config.rewardedOutcome = c.outcome;
        GameApplication& app = Start(config);
        EXPECT_EQ(app.IsRewardedVideoReady(), c.readiness == RewardedReadiness::Mode::Always);
        At(0);
        std::vector<std::string> answers;
        // Both callbacks write to one list, so the comparison below also checks that the reward
        // answer comes before the close and that each comes once.
        app.ShowRewardedVideo([&](bool ok) { answers.push_back(ok ? "true" : "false"); },
                              [&] { answers.push_back("closed"); });
        // Stays -1 until an answer arrives, which also ends the loop.
        double answeredAt = -1;
        for (double t = 0.25; t <= 2 && answeredAt < 0; t += 0.25) {
            // Closing by hand takes the place of the Tick at 0.25, so the answer arrives with the
            // next one. That is why these rows expect 0.5.
            if (t == 0.25 && c.closeAt >= 0) {
                EXPECT_TRUE(app.CloseAd(c.closeAt == 1));
                EXPECT_EQ(app.CurrentAd().kind, AdKind::None);
                EXPECT_TRUE(answers.empty());  // the close is carried out at the next Tick
                continue;
            }
            At(t);
            if (!answers.empty()) answeredAt = t;
        }
        EXPECT_EQ(answers, (std::vector<std::string>{c.rewarded ? "true" : "false", "closed"}));
        EXPECT_EQ(answeredAt, c.answeredAt);
    }
    EXPECT_FALSE(m_App->CloseAd(true));  // nothing on screen
}

// The readiness each of `rounds` requests saw, showing a video whenever one was ready.
std::string Fills(GameApplication& app, int rounds) {
    std::string seen;
    double t = 0;
    for (int i = 0; i < rounds; ++i) {
        const bool ready = app.IsRewardedVideoReady();
        seen += ready ? '1' : '0';
        // The video is shown so that the next round asks about a new one. Both callbacks may be
        // null.
        if (ready) app.ShowRewardedVideo(nullptr, nullptr);
        // Each round moves time on by a whole second, so with a zero delay the video has ended
        // before the next question.
        app.Tick(t += 1);
    }
    return seen;
}

TEST_F(SdkAdsTest, SeededFillRateRepeats) {
    // Each run starts a new application, so its draws begin again from the given seed.
    auto run = [&](double rate, uint64_t seed) {
        Config config = FourLevels();
        config.rewardedDelay = 0;
        config.rewardedReadiness = {RewardedReadiness::Mode::FillRate, rate, seed};
        return Fills(Start(config), 400);
    };
    const std::string first = run(0.5, 7);
    EXPECT_EQ(run(0.5, 7), first);
    EXPECT_NE(run(0.5, 8), first);
    const auto ready = std::count(first.begin(), first.end(), '1');
    // A rate of 0.5 over 400 rounds should give about 200. The limits are four standard deviations
    // of 10 away, and the fixed seed gives the same count in each run.
    EXPECT_GT(ready, 160);
    EXPECT_LT(ready, 240);
    EXPECT_EQ(run(0, 7), std::string(400, '0'));
    EXPECT_EQ(run(1, 7), std::string(400, '1'));

    // Changing the readiness at run time starts the same draws afresh.
    GameApplication& app = Start();
    // Without a configured readiness, a video is ready in each round. These ten rounds must not
    // shift the seeded draws that follow.
    EXPECT_EQ(Fills(app, 10), std::string(10, '1'));
    app.SetRewardedReadiness({RewardedReadiness::Mode::FillRate, 0.5, 7});
    EXPECT_EQ(Fills(app, 400), first);
    app.SetRewardedReadiness({RewardedReadiness::Mode::Never, 0, 0});
    EXPECT_FALSE(app.IsRewardedVideoReady());
}

TEST_F(SdkAdsTest, BackEndIsSetUpOnceAndAskedAroundEachShow) {
    auto record = std::make_shared<test::ServicesRecord>();
    GameApplication& app = StartWithDelays(0, 0);
    app.SetServices(std::make_unique<test::RecordingServices>(record));
    EXPECT_TRUE(record->calls.empty());  // nothing before Load
    app.Load();
    // The second Load must add no calls: the expected list holds the setup only once.
    app.Load();
    std::vector<std::string> expected = {"Ads_Setup",
                                         "Ads_GetAdapterConfigurationInfo",
                                         "Attribution_Connect",
                                         "AdRevenue_Initialize",
                                         "AdRevenue_ChangeUserId",
                                         "AdRevenue_AddExtraUserId"};
    expected.insert(expected.end(), 18, "Register");
    expected.insert(expected.end(),
                    {"Tracking_EnableSendingImpressionData", "Ads_LoadBannerPluginsForAdUnits",
                     "Ads_LoadInterstitialPluginsForAdUnits", "Ads_LoadRewardedVideoPluginsForAdUnits",
                     "Ads_RequestBanner", "Ads_RequestInterstitialAd", "Ads_RequestRewardedVideo"});
    // Comparing the whole list fixes the order as well as the number of calls.
    EXPECT_EQ(record->calls, expected);

    // Ids the back-end reports are the ones it is asked to show, and never reach the call log.
    record->interstitialLoaded("inter-unit-7");
    record->rewardedLoaded("video-unit-9");
    record->calls.clear();
    app.ShowInterstitial(nullptr);
    app.ShowRewardedVideo(nullptr, nullptr);
    // The video waits behind the interstitial, so time has to move on twice for both to finish. In
    // the log, the next interstitial is requested before the video is shown, and the next video
    // after it.
    At(0);
    At(0);
    EXPECT_EQ(record->calls,
              (std::vector<std::string>{"Ads_IsInterstitialReady", "Ads_ShowInterstitialAd(inter-unit-7)",
                                        "Ads_RequestInterstitialAd", "Ads_ShowRewardedVideo(video-unit-9)",
                                        "Ads_RequestRewardedVideo"}));
    // Both ids contain "unit-", so one search finds either of them in a logged call.
    for (const auto& call : m_Calls) {
        EXPECT_EQ(call.dump().find("unit-"), std::string::npos) << call.dump();
    }

    // Handlers the back-end keeps must be harmless once the application is gone.
    auto shown = record->interstitialShown;
    // The handler was copied out first, so it can still be called after the application and its
    // services are destroyed.
    m_App.reset();
    EXPECT_TRUE(record->destroyed);
    shown("inter-unit-7");
    record->bannerLoaded("banner", 50);
}

TEST_F(SdkAdsTest, ServicesInstalledAfterLoadAreSetUpAtOnce) {
    GameApplication& app = Start();
    app.Load();
    auto record = std::make_shared<test::ServicesRecord>();
    app.SetServices(std::make_unique<test::RecordingServices>(record));
    EXPECT_TRUE(m_Log.Has(LogLevel::Warning, "after Load"));
    // No second Load or Tick is needed: SetServices itself runs the setup that Load would have
    // done.
    EXPECT_EQ(record->Count("Ads_Setup"), 1);
    EXPECT_EQ(record->Count("Tracking_EnableSendingImpressionData"), 1);
}

}  // namespace
}  // namespace sdk
