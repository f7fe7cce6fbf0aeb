// The reaction base through the real flow: which hub event and stage make a reaction act, the
// premium filter, the delay, the restore hooks, subscriptions across enable and disable; and the
// character's body-part registry.
#include <gtest/gtest.h>

#include "engine/content/Registry.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "game/core/GameplayConductor.h"
#include "game/core/LevelManager.h"
#include "game/core/StagingTrace.h"
#include "game/reactions/AnimationEventDelegate.h"
#include "game/reactions/CharacterPartsReference.h"
#include "game/ui/PuzzleButtonsManager.h"
#include "tests/game/GameFixture.h"

using namespace quillo_test;
using ESM = EventSubscriptionManager;

namespace {

// What every test reaction did, with the game time, in order.
struct Call {
    std::string reaction, what;
    double t;
    // Equality compares the time exactly. This works because the delays used here, such as 0.25 s
    // and 0.5 s, are whole numbers of 1/64 s steps and have exact binary values.
    bool operator==(const Call&) const = default;
};
// Points at the vector of the running test and is null otherwise. Reactions are made by
// AddComponent or from a template, without constructor arguments, so they reach the vector through
// this global.
std::vector<Call>* g_Calls = nullptr;

// Replaces the action and the hooks with notes, so a test sees which of them the base class calls
// and when. The overrides neither act nor restore, so an entry proves the call and nothing more.
class TestReaction : public AnimationEventDelegate {
public:
    void Execute() override { Note("Execute"); }
    void ResetMe() override { Note("ResetMe"); }
    void StartLevel() override { Note("StartLevel"); }
    void AdditionalOnEnable() override { Note("Enable"); }
    void AdditionalOnDisable() override { Note("Disable"); }

private:
    // Takes the engine's clock at the moment of the call, not when the event was raised; the
    // difference between the two is what the delay tests measure. With no vector set the call is
    // simply not recorded.
    void Note(const char* what) {
        if (g_Calls) g_Calls->push_back({gameObject().name(), what, engine::Time::time()});
    }
};

void PrintTo(const Call& c, std::ostream* os) { *os << c.reaction << "." << c.what << "@" << c.t; }

class ReactionTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Registered by name, so that a template's JSON can ask for the type TestReaction.
        engine::RegisterComponent<TestReaction, AnimationEventDelegate>("TestReaction");
        g_Calls = &calls;
    }
    void TearDown() override {
        // The base tears down first, while the pointer is still set: a disable hook that runs
        // during it writes into calls, which lives until the fixture itself is destroyed. Leaving
        // the pointer set afterwards would let it dangle into the next test.
        GameFixture::TearDown();
        g_Calls = nullptr;
    }
    GameplayConductor* Conductor() { return world.FindObjectOfType<GameplayConductor>(); }
    PuzzleButtonsManager* Buttons() { return PuzzleButtonsManager::Instance(); }

    // A reaction set up before it is enabled, as content makes them.
    TestReaction* Add(const std::string& name, GameEventType type, int stage, float delay = 0) {
        engine::GameObject* go = engine::GameObject::Create(name);
        // Inactive before the component is added, because adding it to an active object would
        // enable it at once, with the default event and stage. Both are read at the enable, so a
        // later assignment would go unnoticed until the next one.
        go->SetActive(false);
        auto* r = go->AddComponent<TestReaction>();
        r->SetEventType(type);
        r->puzzleNumber = stage;
        r->delay = delay;
        // The enable hook and the subscriptions happen here, with the fields final. The order of
        // the Add calls is therefore the order of subscription.
        go->SetActive(true);
        return r;
    }
    // The calls of one kind, as "reaction@time".
    std::vector<std::string> Of(const std::string& what) const {
        std::vector<std::string> out;
        for (const Call& c : calls)
            if (c.what == what) out.push_back(c.reaction + "@" + std::to_string(c.t));
        return out;
    }
    static std::string At(const std::string& reaction, double t) {
        return reaction + "@" + std::to_string(t);
    }
    // Plays the opening walk, which runs at stage 0, and returns when puzzle 1 is on offer and the
    // stage is 1. A failed ASSERT leaves only this helper, so the calling test still goes on.
    void PlayToFirstPuzzle() {
        Conductor()->PlayLevel();
        ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    }

    std::vector<Call> calls;
};

TEST_F(ReactionTest, ActsOnItsEventAtItsStageAfterItsDelayAndStartsAndResetsWithTheLevel) {
    StartGame();  // L1: the walk, then puzzle 1 (wants A) and puzzle 2
    // The walk raises the same correct events as a right answer does, only at stage 0, so a
    // CorrectStart reaction with stage 0 belongs to the walk.
    Add("Walk", GameEventType::CorrectStart, 0, 0.25f);
    Add("Right1", GameEventType::CorrectDelayEnd, 1, 0.5f);
    Add("Wrong1", GameEventType::IncorrectConclusion, 1);
    Add("Offered1", GameEventType::PostCorrectFinished, 1);
    Add("Offered0", GameEventType::PostCorrectFinished, 0);  // the stage has moved on by then: never
    Add("Finish", GameEventType::CorrectFinish, 0);          // never executes, still restores
    const double t0 = world.time();
    PlayToFirstPuzzle();
    const double walkEnd = world.time();
    Step();  // even without a delay Execute comes after the step that raised its event
    EXPECT_EQ(Of("Execute"),
              (std::vector<std::string>{At("Walk", t0 + 0.25), At("Offered1", walkEnd + kDt)}));
    // StartLevel comes in OnPlayLevel, before the deferred Execute of the stage-0 reaction.
    ASSERT_EQ(Of("StartLevel").size(), 6u);
    // The enable hook comes before any level start: Add had already enabled Walk when PlayLevel
    // was called.
    EXPECT_EQ(calls[0].what, "Enable");

    calls.clear();
    const double wrong = world.time();
    Buttons()->OptionB();
    ASSERT_TRUE(RunUntil("OnAnimationIncorrectFinished"));
    Step();
    // The wrong outcome's delay ends 1 s after the press. Wrong1 has no delay of its own, so its
    // Execute falls one step later, at wrong + 1.0 + kDt.
    EXPECT_EQ(Of("Execute"), std::vector<std::string>{At("Wrong1", wrong + 1.0 + kDt)});
    calls.clear();
    Conductor()->ResetPuzzle();
    // None of the six has the Reset event, so each restores once. The stage plays no part in it:
    // Walk and Finish with stage 0 are counted along with the reactions of puzzle 1.
    EXPECT_EQ(Of("ResetMe").size(), 6u) << "every reaction restores on a puzzle reset, Finish too";
    const double right = world.time();
    Buttons()->OptionA();
    ASSERT_TRUE(RunUntil("OnAnimationCorrectFinished"));
    // The first 0.5 s is the right outcome's own delay and the second is the delay of Right1. With
    // a delay above zero no extra step is added, unlike for Wrong1.
    EXPECT_EQ(Of("Execute"), std::vector<std::string>{At("Right1", right + 0.5 + 0.5)});
}

TEST_F(ReactionTest, PremiumStartActsOnlyAfterThePremiumChoiceAndCorrectStartOnlyWithout) {
    for (const bool premium : {true, false}) {
        SCOPED_TRACE(premium ? "premium chosen" : "option A chosen");
        calls.clear();
        // Each pass needs an empty world, or the reactions of the first pass would hear the events
        // of the second and add their own entries.
        world.DestroyAll();
        StartGame(2, R"({"currentLevel": 1, "rewardedDelay": 0.25})");  // L2: puzzle 1 has a premium option
        Add("Correct", GameEventType::CorrectStart, 1);
        Add("Premium", GameEventType::PremiumStart, 1);
        PlayToFirstPuzzle();
        if (premium) {
            Buttons()->OptionPremium();  // locked: plays the video first
            // 32 steps are half a second, longer than the rewardedDelay of 0.25 s, so the video
            // has ended and the option is unlocked by the second press.
            Step(32);
            Buttons()->OptionPremium();
        } else {
            Buttons()->OptionA();
        }
        Step();
        // The list covers the whole run since the walk. A single entry therefore also shows that
        // the walk's own start, raised at stage 0, moved neither reaction of stage 1.
        EXPECT_EQ(Of("Execute"), std::vector<std::string>{At(premium ? "Premium" : "Correct", world.time())});
    }
}

TEST_F(ReactionTest, AResetReactionRestoresTwiceThenActsWhenItsStageIsCurrent) {
    StartGame();
    Add("Here", GameEventType::Reset, 1, 0.25f);
    // Its stage is not current in this test, so it shows which part of a reset depends on the
    // stage: both restores run, Execute does not.
    Add("Elsewhere", GameEventType::Reset, 2);
    PlayToFirstPuzzle();
    calls.clear();
    Buttons()->OptionB();
    ASSERT_TRUE(RunUntil("OnAnimationIncorrectFinished"));
    const double reset = world.time();
    Conductor()->ResetPuzzle();
    Step(32);
    // Each reaction's own restore, then the one its event subscription makes.
    EXPECT_EQ(calls, (std::vector<Call>{{"Here", "ResetMe", reset},
                                        {"Here", "ResetMe", reset},
                                        {"Elsewhere", "ResetMe", reset},
                                        {"Elsewhere", "ResetMe", reset},
                                        {"Here", "Execute", reset + 0.25}}));

    // While a premium outcome stands, a Reset reaction only restores through its own subscription.
    calls.clear();
    ESM::Instance()->SetPremiumOption(true);
    ESM::Raise(&ESM::OnLevelReset);
    Step(32);
    // One restore for each of the two reactions instead of two: the premium flag cuts off the
    // Reset event's path before both its restore and its Execute.
    EXPECT_EQ(Of("ResetMe").size(), 2u);
    EXPECT_TRUE(Of("Execute").empty());
}

TEST_F(ReactionTest, ExecuteRunsAfterTheRaiseAndTheStageIsTakenAtTheEvent) {
    StartGame();
    Add("Zero", GameEventType::CorrectDelayEnd, 0);
    Add("One", GameEventType::CorrectDelayEnd, 1);
    // A handler added after the reactions runs before even a zero-delay Execute.
    struct Later : engine::Behaviour {
        void Note() { g_Calls->push_back({"Later", "Handler", engine::Time::time()}); }
    };
    calls.clear();
    auto* later = engine::GameObject::Create("Later")->AddComponent<Later>();
    ESM::Instance()->OnAnimationCorrectDelayEnd += {later, &Later::Note};
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);     // at stage 0
    // Moving the stage between the raise and the step separates two possible readings. If the
    // stage were read at execution, One would act and Zero would not; the expected outcome is the
    // reverse.
    LevelManager::Instance()->ProceedToNextPuzzle();  // stage 1 now, before Execute runs
    Step();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].reaction, "Later");
    EXPECT_EQ(calls[1], (Call{"Zero", "Execute", world.time()})) << "One was not at its stage at the event";
}

TEST_F(ReactionTest, AnEventReachesOnlyTheCurrentStagesReactionsThroughOneEntryInSubscriptionOrder) {
    StartGame();
    ESM* hub = ESM::Instance();
    // Other parts of the game may have entries on this event already, so the test compares with
    // the count before rather than with a fixed number.
    const uint32_t before = hub->OnAnimationCorrectDelayEnd.Count();
    TestReaction* a = Add("A", GameEventType::CorrectDelayEnd, 0);
    TestReaction* b = Add("B", GameEventType::CorrectDelayEnd, 1);
    TestReaction* c = Add("C", GameEventType::CorrectDelayEnd, 0);
    // A single entry serves all three reactions, and the hub counts the reactions behind it by
    // stage: A and C at 0, B at 1.
    EXPECT_EQ(hub->OnAnimationCorrectDelayEnd.Count(), before + 1);
    EXPECT_EQ(hub->CountAtStage(&ESM::OnAnimationCorrectDelayEnd, 0), 2u);
    calls.clear();
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);  // stage 0
    Step();
    EXPECT_EQ(Of("Execute"), (std::vector<std::string>{At("A", world.time()), At("C", world.time())}));

    // The stage is taken when the reaction is enabled, as its event is.
    b->gameObject().SetActive(false);
    b->puzzleNumber = 0;
    b->gameObject().SetActive(true);
    calls.clear();
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    Step();
    EXPECT_EQ(Of("Execute"), (std::vector<std::string>{At("A", world.time()), At("C", world.time()),
                                                       At("B", world.time())}));

    for (TestReaction* r : {a, b, c}) r->SetEnabled(false);
    EXPECT_EQ(hub->OnAnimationCorrectDelayEnd.Count(), before) << "the entry leaves with the last";
    EXPECT_EQ(hub->CountAtStage(&ESM::OnAnimationCorrectDelayEnd, 0), 0u);
}

TEST_F(ReactionTest, ReEnablingLeavesOneSubscriptionAndADestroyedReactionHearsNothing) {
    StartGame();
    TestReaction* r = Add("R", GameEventType::CorrectDelayEnd, 0);
    // The two ways to disable a reaction, by its own flag and by its object's, must each give back
    // what the enable took. If one did not, the raises below would run Execute or StartLevel
    // twice.
    r->SetEnabled(false);
    r->SetEnabled(true);
    r->gameObject().SetActive(false);
    r->gameObject().SetActive(true);
    // The first of the three enables is the one in Add.
    EXPECT_EQ(Of("Enable").size(), 3u);
    EXPECT_EQ(Of("Disable").size(), 2u);
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    ESM::Raise(&ESM::OnPlayLevel);
    Step();
    EXPECT_EQ(Of("Execute").size(), 1u);
    EXPECT_EQ(Of("StartLevel").size(), 1u);

    calls.clear();
    r->SetEnabled(false);
    engine::Object::Destroy(&r->gameObject());
    Step();
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    ESM::Raise(&ESM::OnLevelReset);
    Step();
    // The time is taken from the record itself, so only the name and the hook are compared. On an
    // empty record the fallback 0 avoids reading calls[0], and the comparison fails on the size.
    EXPECT_EQ(calls, (std::vector<Call>{{"R", "Disable", calls.empty() ? 0 : calls[0].t}}))
        << "destroying calls no extra disable hook";
}

TEST_F(ReactionTest, ContentNamesTheEventAndOneThatIsNoEventSubscribesNothingWithAWarning) {
    StartGame();
    Write("Props/Reacting.json", R"({"type": "Template", "root": {"name": "Reacting", "components": [
        {"type": "TestReaction", "puzzleNumber": 2, "delay": 1.5, "isResetComponent": false,
         "eventType": "PremiumStart"}]}})");
    Write("Props/Odd.json", R"({"type": "Template", "root": {"name": "Odd", "components": [
        {"type": "TestReaction", "eventType": 12}]}})");
    Write("Props/Misspelt.json", R"({"type": "Template", "root": {"name": "Misspelt", "components": [
        {"type": "TestReaction", "eventType": "CorrectDelayEnds"}]}})");
    engine::LogCapture log;
    auto* r = Spawn("Props/Reacting")->GetComponent<TestReaction>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->EventType(), GameEventType::PremiumStart);
    EXPECT_EQ(r->puzzleNumber, 2);
    EXPECT_FLOAT_EQ(r->delay, 1.5f);
    EXPECT_FALSE(r->isResetComponent);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);

    // Neither falls back to the default event: both stay deaf to every event, restores aside.
    auto* odd = Spawn("Props/Odd")->GetComponent<TestReaction>();
    auto* misspelt = Spawn("Props/Misspelt")->GetComponent<TestReaction>();
    ASSERT_NE(odd, nullptr);
    ASSERT_NE(misspelt, nullptr);
    EXPECT_EQ(static_cast<int32_t>(odd->EventType()), 12) << "the stored number is kept";
    // An unknown name leaves a value outside the named ones. It is not compared with a number,
    // since all that matters is that it names no event.
    EXPECT_FALSE(AnimationEventDelegate::IsNamedEventType(misspelt->EventType()));
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "Odd")) << "the warning names the object";
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "Misspelt"));
    calls.clear();
    // The stage is 0 here, the one both take when their template names none, so a fall-back to the
    // default event would show as an Execute. The Reacting copy stays quiet as well, since its
    // stage is 2.
    for (ESM::Event e :
         {&ESM::OnAnimationCorrectStart, &ESM::OnAnimationCorrectDelayEnd, &ESM::OnAnimationIncorrectStart,
          &ESM::OnAnimationIncorrectDelayEnd, &ESM::OnPostAnimationCorrectFinished})
        ESM::Raise(e);
    Step(8);
    EXPECT_TRUE(Of("Execute").empty());
}

TEST_F(ReactionTest, DestroyingAReactionRemovesEveryHubEntryAimedAtIt) {
    // A kind with an extra entry of its own that it never takes back.
    struct Clingy : TestReaction {
        void AdditionalOnEnable() override {
            EventSubscriptionManager::Instance()->OnLevelEnd +=
                {static_cast<AnimationEventDelegate*>(this), &AnimationEventDelegate::ResetMe};
        }
    };
    StartGame();
    ESM* hub = ESM::Instance();
    // The sum covers both kinds of entry: those on OnLevelEnd from the hook above and the one on
    // OnPlayLevel for StartLevel.
    const uint32_t before = hub->OnLevelEnd.Count() + hub->OnPlayLevel.Count();
    engine::GameObject* go = engine::GameObject::Create("Clingy");
    auto* r = go->AddComponent<Clingy>();
    r->SetEnabled(false);  // no disable hook will run at the destruction
    r->SetEnabled(true);
    r->gameObject().SetActive(false);
    // The enable hook has run twice by now, at the AddComponent and at the SetEnabled(true), and
    // the reaction is disabled again. Entries are left over even so, and the destruction has to
    // find them.
    ASSERT_EQ(hub->OnLevelEnd.Count() + hub->OnPlayLevel.Count(), before + 2);
    engine::Object::Destroy(go);
    Step();
    EXPECT_EQ(hub->OnLevelEnd.Count() + hub->OnPlayLevel.Count(), before);
}

// A plain TEST with a bare world: no fixture sets up the hub, and g_Calls has to be set by hand.
TEST(ReactionWithoutHubTest, IsInertAndTheAccessorSaysWhy) {
    engine::World world;
    engine::LogCapture log;
    std::vector<Call> calls;
    g_Calls = &calls;
    engine::GameObject::Create("R")->AddComponent<TestReaction>();
    world.Step(1.f / 64);
    // Cleared before the function ends because locals go in reverse order: calls is destroyed
    // before the world, and a hook run by the world's destruction would otherwise write to a dead
    // vector.
    g_Calls = nullptr;
    EXPECT_TRUE(calls.empty()) << "no hooks without a hub";
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "No Instance Found!") ||
                log.Has(engine::LogLevel::Warning, "No Instance Found!"));
}

}  // namespace

namespace {

TEST(CharacterPartsTest, PartsNameTheirHoldersAndASecondRegistryRemovesItself) {
    engine::World world;
    engine::GameObject* character = engine::GameObject::Create("Quillo");
    auto part = [&](const char* name) {
        return &engine::GameObject::Create(name, &character->transform())->transform();
    };
    // Held inactive until the references are set, so the registry first comes alive complete.
    character->SetActive(false);
    auto* parts = character->AddComponent<CharacterPartsReference>();
    // A separate object from the holder, so the table below can tell which of the two RightHand
    // stands for: it is the holder.
    parts->rightHand = part("Hand");
    parts->rightHandHolder = part("HandHolder");
    parts->leftHandHolder = part("LeftHolder");
    parts->hips = part("Hips");
    parts->mainTransform = &character->transform();
    parts->head = part("Head");
    parts->spine = part("Spine");
    parts->mesh = part("Body");
    parts->rightFootHolder = part("RightFoot");
    parts->leftFootHolder = part("LeftFoot");
    character->SetActive(true);
    ASSERT_EQ(CharacterPartsReference::Instance(), parts);

    const std::pair<CharacterBodyParts, const char*> table[] = {
        {CharacterBodyParts::RightHand, "HandHolder"},
        {CharacterBodyParts::LeftHand, "LeftHolder"},
        {CharacterBodyParts::Hips, "Hips"},
        {CharacterBodyParts::MainTransform, "Quillo"},
        {CharacterBodyParts::Head, "Head"},
        {CharacterBodyParts::Spine, "Spine"},
        {CharacterBodyParts::Mesh, "Body"},
        {CharacterBodyParts::RightFoot, "RightFoot"},
        {CharacterBodyParts::LeftFoot, "LeftFoot"},
    };
    for (const auto& [p, name] : table) {
        engine::Transform* t = parts->GetBodyPartTransform(p);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->gameObject().name(), name);
    }
    EXPECT_EQ(parts->GetBodyPartTransform(CharacterBodyParts::None), nullptr);
    EXPECT_EQ(parts->GetBodyPartTransform(static_cast<CharacterBodyParts>(10)), nullptr);

    // The first registry is still alive, so the newcomer gives way: its whole object is gone after
    // one step and Instance is unchanged.
    engine::GameObject* twin = engine::GameObject::Create("Twin");
    twin->AddComponent<CharacterPartsReference>();
    world.Step(1.f / 64);
    EXPECT_EQ(engine::GameObject::Find("Twin"), nullptr) << "the second character does not survive";
    EXPECT_EQ(CharacterPartsReference::Instance(), parts);

    // Destroying the character has to clear Instance. If it did not, the next registry would take
    // itself for a second one and remove itself.
    engine::Object::Destroy(character);
    world.Step(1.f / 64);
    EXPECT_EQ(CharacterPartsReference::Instance(), nullptr);
    auto* next = engine::GameObject::Create("Next")->AddComponent<CharacterPartsReference>();
    EXPECT_EQ(CharacterPartsReference::Instance(), next) << "a new character after the old one is gone";
}

}  // namespace

TEST_F(ReactionTest, AnExecutedReactionIsReportedToTheStagingTraceWithItsPathStageEventAndDelay) {
    StartGame();
    std::vector<std::string> fired;
    // The observer holds fired by reference and outlasts this scope unless it is taken off again
    // below. No ASSERT may stand in between, since its early return would leave the observer aimed
    // at a dead vector.
    StagingTrace::SetObserver([&](const StagingFired& f) {
        fired.push_back(std::string(f.kind) + " " + std::string(f.type) + " " + f.object + " " +
                        std::to_string(f.stage) + " " + std::string(engine::EnumToName(f.event)) + " " +
                        std::to_string(f.delay));
    });
    TestReaction* r = Add("Crate", GameEventType::CorrectDelayEnd, 0, 0.25f);
    engine::GameObject* parent = engine::GameObject::Create("Props");
    // Moved under Props only after the enable, so the path Props/Crate in the report cannot be one
    // remembered from the subscription.
    r->transform().SetParent(&parent->transform(), false);
    // Would add a second line to the report if reactions of other stages were reported too.
    Add("OtherStage", GameEventType::CorrectDelayEnd, 1);
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    EXPECT_TRUE(fired.empty()) << "reported when it executes, not when it is scheduled";
    Step(32);
    StagingTrace::SetObserver(nullptr);
    EXPECT_EQ(fired,
              std::vector<std::string>{"reaction TestReaction Props/Crate 0 CorrectDelayEnd 0.250000"});
}
