// The coin balance: storage, level payouts, the paid continue and the video multiplier.
#include <gtest/gtest.h>

#include <climits>

#include "engine/runtime/Log.h"
#include "engine/ui/Button.h"
#include "game/economy/CurrencyUI.h"
#include "game/economy/EconomyManager.h"
#include "tests/game/ui/ScreensFixture.h"

using namespace quillo_test;
using ESM = EventSubscriptionManager;

namespace {

// Records every OnCurrencyChanged.
struct CurrencyLog : engine::Behaviour {
    // Balances in the order they were announced, so a payment made twice shows as an extra entry.
    std::vector<int> seen;
    void Awake() override { ESM::Instance()->OnCurrencyChanged += {this, &CurrencyLog::On}; }
    void On(int32_t v) { seen.push_back(v); }
};

class EconomyTest : public ScreensFixture {
protected:
    void StartWithBalance(int balance, const std::string& sdkJson = "{}") {
        // The balance must be in the store before the game starts, because the economy reads it in
        // its first frame.
        store->SetInt("MoneyMoney", balance);
        StartGame(2, sdkJson);
        Step();  // the economy's first frame has read the store
    }
    EconomyManager* Economy() { return EconomyManager::Instance(); }
    // Call it just before the action under test: changes announced earlier are not in the list.
    CurrencyLog* Listen() { return engine::GameObject::Create("currency log")->AddComponent<CurrencyLog>(); }
    // Plays level 1 (puzzles A, B) to its end.
    void FinishFirstLevel() {
        // ASSERT_TRUE needs a function returning void, and its failure leaves only this helper.
        // The answers must be A then B to match the level, with a wait between them for the first
        // correct animation to finish.
        PlayToFirstPuzzle();
        Buttons()->OptionA();
        ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
        Buttons()->OptionB();
        ASSERT_TRUE(RunUntil("OnLevelEnd"));
    }
};

TEST_F(EconomyTest, FirstRunStoresZeroAndEveryLabelShowsTheCoin) {
    StartGame();
    Step();
    EXPECT_TRUE(store->HasKey("MoneyMoney"));
    // The default of -1 tells a stored 0 apart from a missing key.
    EXPECT_EQ(store->GetInt("MoneyMoney", -1), 0);
    EXPECT_EQ(TextOf("UI/Play/Coins"), "<sprite=0>0");
    EXPECT_EQ(TextOf("UI/Continue/Paid/Label"), "<sprite=0>200");
    EXPECT_EQ(TextOf("UI/Finish/Winnings"), "+ <sprite=0>300");
    // The video offer is twice the level's 300 and is paid on top of it.
    EXPECT_EQ(TextOf("UI/Finish/Claim/Multiply/Label"), "<sprite=0>600");
    EXPECT_TRUE(store->HasKey("RateUs"));
    EXPECT_EQ(store->GetInt("RateUs", -1), 0) << "hiding the popup at start creates the key";
}

struct AffordCase {
    int balance;
    // Two separate limits: the button works from 200 upwards, the glow needs at least 201.
    bool interactable, highlight;
    int afterPress;
};

// GoogleTest finds this through the parameter's namespace and prints the balance in failures
// instead of raw bytes.
void PrintTo(const AffordCase& c, std::ostream* os) { *os << "balance " << c.balance; }

class AffordTest : public EconomyTest, public ::testing::WithParamInterface<AffordCase> {};

TEST_P(AffordTest, PaidContinueNeedsTwoHundredAndTheHighlightMoreThanThat) {
    const AffordCase c = GetParam();
    StartWithBalance(c.balance);
    EXPECT_EQ(Get<engine::Button>("UI/Continue/Paid")->interactable(), c.interactable);
    EXPECT_EQ(engine::GameObject::Find("UI/Continue/Glow") != nullptr, c.highlight);
    const size_t mark = raised.size();
    // Called on the component, past the button's interactable state, so the price check inside
    // TrySubtract is what gets tested. 199 stays 199, 200 becomes 0 and 201 becomes 1.
    Get<ButtonSubtractCurrency>("UI/Continue/Paid")->TrySubtract();  // as a press would, even when off
    EXPECT_EQ(Economy()->CurrentCurrency(), c.afterPress) << "no continue is sold for less than 200";
    EXPECT_EQ(store->GetInt("MoneyMoney"), c.afterPress);
    // The continue bound to the payment comes after the coins are taken, and only then.
    const bool paid = c.afterPress != c.balance;
    EXPECT_EQ(EventsSince(mark), paid ? (std::vector<std::string>{"OnCurrencyChanged", "OnPuzzleReset"})
                                      : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Balances, AffordTest,
                         ::testing::Values(AffordCase{199, false, false, 199},
                                           AffordCase{200, true, false, 0}, AffordCase{201, true, true, 1}));

TEST_F(EconomyTest, SubtractNeverGoesBelowZeroAndSumsSaturate) {
    StartWithBalance(150);
    // 150 - 200 would be -50; the balance stops at 0 instead.
    Economy()->Subtract(200);
    EXPECT_EQ(Economy()->CurrentCurrency(), 0);
    Economy()->AddCurrency(INT_MAX);
    Economy()->AddCurrency(INT_MAX);
    EXPECT_EQ(Economy()->CurrentCurrency(), INT_MAX);
    // INT_MAX + INT_MIN is -1, which the lower limit turns into 0.
    Economy()->AddCurrency(INT_MIN);
    EXPECT_EQ(Economy()->CurrentCurrency(), 0);
    // The true sum is 200 above INT_MAX, where plain int addition would overflow.
    EXPECT_EQ(EconomyManager::SaturatingSum(INT_MAX - 100, 300), INT_MAX);
}

TEST_F(EconomyTest, ANegativeStoredBalanceReadsAsZeroWithAWarning) {
    // Opened before the start, since the warning comes while the stored balance is read. The bad
    // value is also replaced by 0 in the store.
    engine::LogCapture log;
    StartWithBalance(-50);
    EXPECT_EQ(Economy()->CurrentCurrency(), 0);
    EXPECT_EQ(store->GetInt("MoneyMoney"), 0);
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "below 0"));
}

TEST_F(EconomyTest, ALevelEndPaysThreeHundredOnce) {
    StartWithBalance(1000);
    CurrencyLog* currency = Listen();
    FinishFirstLevel();
    // Extra frames give a second payout time to appear in the list.
    Step(10);
    EXPECT_EQ(currency->seen, (std::vector<int>{1300}));
    EXPECT_EQ(store->GetInt("MoneyMoney"), 1300);
    EXPECT_EQ(TextOf("UI/Play/Coins"), "<sprite=0>1300");
}

TEST_F(EconomyTest, MultiplierPaysOncePerLevelAndIsEnabledAgainAtTheNextPlay) {
    StartWithBalance(0, R"({"rewardedDelay": 0.5})");
    FinishFirstLevel();
    auto* multiply = Get<UIButtonMultiplyCurrency>("UI/Finish/Claim/Multiply");
    auto* button = Get<engine::Button>("UI/Finish/Claim/Multiply");
    auto* image = Get<engine::Image>("UI/Finish/Claim/Multiply");
    ASSERT_TRUE(button->interactable());
    // Attached after the level end, so the 300 payout is not recorded and the one entry expected
    // is 900.
    CurrencyLog* currency = Listen();
    multiply->TryAdd();
    multiply->TryAdd();  // a second press while the first video plays asks for a second video
    // 64 frames make one second, twice the video delay of 0.5, so both videos have reported before
    // the balance is read.
    Step(64);
    EXPECT_EQ(Economy()->CurrentCurrency(), 300 + 600) << "two finished videos pay once";
    EXPECT_EQ(currency->seen, (std::vector<int>{900}));
    EXPECT_FALSE(button->interactable());
    EXPECT_EQ(image->color(), (engine::Color{0.5f, 0.5f, 0.5f, 1}));

    // The spent button comes back with the next level's OnPlayLevel, not when the payment is done,
    // and gets its yellow again.
    Conductor()->NextLevel();
    ASSERT_TRUE(RunUntil("OnPlayLevel"));
    EXPECT_TRUE(button->interactable());
    EXPECT_EQ(image->color(), (engine::Color{1, 1, 0, 1}));
}

TEST_F(EconomyTest, ASkippedVideoPaysNothingAndLeavesTheMultiplierOn) {
    StartWithBalance(0, R"({"rewardedOutcome": "skipped", "rewardedDelay": 0.25})");
    FinishFirstLevel();
    Get<UIButtonMultiplyCurrency>("UI/Finish/Claim/Multiply")->TryAdd();
    // Well past the 0.25 second delay, so the skipped result has arrived; the 300 left is the
    // level's own payout.
    Step(64);
    EXPECT_EQ(Economy()->CurrentCurrency(), 300);
    EXPECT_TRUE(Get<engine::Button>("UI/Finish/Claim/Multiply")->interactable());
}

TEST_F(EconomyTest, TheClaimOfferShowsAtALevelEndOnlyWithAReadyVideo) {
    StartWithBalance(0, R"({"rewardedReadiness": "never"})");
    FinishFirstLevel();
    // Null means inactive here: the offer stays hidden although the level did end.
    EXPECT_EQ(engine::GameObject::Find("UI/Finish/Claim/Multiply"), nullptr);
}

}  // namespace
