// Action lists through the hub: which lists run for which event, level and stage, when their
// entries fire, the restore and level-start calls, sorting, runs outliving what they point at,
// and the trace of every action fired.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/content/Registry.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "game/actions/AnimEventSubscriptor.h"
#include "game/core/GameplayConductor.h"
#include "game/core/LevelManager.h"
#include "game/core/StagingTrace.h"
#include "game/ui/PuzzleButtonsManager.h"
#include "tests/game/GameFixture.h"

using namespace quillo_test;
using ESM = EventSubscriptionManager;

namespace {

struct Call {
    // action holds the name of the object that was called, and what the method that was called on
    // it.
    std::string action, what;
    double t;
    bool operator==(const Call&) const = default;
};
// Points at the vector of the running test without owning it. It is null between tests, and calls
// are then dropped.
std::vector<Call>* g_Calls = nullptr;

// Records what a list asks of it, under its object's name.
class TestAction : public n_AnimAction {
public:
    void Execute() override { Note("Execute"); }
    void ResetMe() override { Note("ResetMe"); }
    void StartLevel() override { Note("StartLevel"); }

private:
    void Note(const char* what) {
        if (g_Calls) g_Calls->push_back({gameObject().name(), what, engine::Time::time()});
    }
};

class ActionListTest : public GameFixture {
protected:
    // The type is registered before a test spawns anything, because the JSON written by Subscriber
    // names TestAction as a component.
    void SetUp() override {
        GameFixture::SetUp();
        engine::RegisterComponent<TestAction, n_AnimAction>("TestAction");
        g_Calls = &calls;
    }
    // The observer goes first: it may hold references to locals of a test body that has already
    // returned. g_Calls is cleared last, so actions called while the world is torn down still
    // write to a live vector, which is a member of the fixture.
    void TearDown() override {
        StagingTrace::SetObserver(nullptr);
        GameFixture::TearDown();
        g_Calls = nullptr;
    }

    // A subscriber at (level, stage) with `lists` (JSON of its events array), whose entries refer
    // to the test actions "#a".."#e" on its children A..E. Returns the subscriber.
    n_AnimEventSubscriptor* Subscriber(const std::string& name, int level, int stage,
                                       const std::string& lists) {
        std::string children;
        // Each child is named after the subscriber plus its letter, so "S" gets SA to SE with ids
        // a to e. Several subscribers reuse the same ids in one test, and the name prefix is what
        // tells their calls apart.
        for (char c = 'a'; c <= 'e'; ++c) {
            const char upper = static_cast<char>(c - 'a' + 'A');
            children += std::string(c == 'a' ? "" : ", ") + R"({"name": ")" + name + upper + R"(", "id": ")" +
                        c + R"(", "components": [{"type": "TestAction"}]})";
        }
        Write("Props/" + name + ".json",
              R"({"type": "Template", "root": {"name": ")" + name +
                  R"(", "components": [{"type": "n_AnimEventSubscriptor", "levelPuzzle": [)" +
                  std::to_string(level) + ", " + std::to_string(stage) + R"(], "events": )" + lists +
                  "}], \"children\": [" + children + "]}}");
        engine::GameObject* go = Spawn("Props/" + name);
        return go ? go->GetComponent<n_AnimEventSubscriptor>() : nullptr;
    }
    static std::string List(const std::string& type, const std::string& entries) {
        return R"({"eventType": ")" + type + R"(", "subscribedActions": [)" + entries + "]}";
    }
    // Entry('a', 0.5f) gives an action of "#a:TestAction" with a delay of 0.500000, since
    // to_string writes six decimals.
    static std::string Entry(char id, float delay) {
        return R"({"action": "#)" + std::string(1, id) + R"(:TestAction", "delay": )" +
               std::to_string(delay) + "}";
    }
    // Keeps the order of the calls but drops their times, so tests that care about timing read
    // calls directly.
    std::vector<std::string> Of(const std::string& what) const {
        std::vector<std::string> out;
        for (const Call& c : calls)
            if (c.what == what) out.push_back(c.action);
        return out;
    }

    std::vector<Call> calls;
};

TEST_F(ActionListTest, ZeroDelaysFireInsideTheRaiseInAuthoredOrderAndTheRestWhenTheirTimeHasPassed) {
    StartGame();  // level 0, stage 0
    std::vector<StagingFired> fired;
    // Each record is copied as it arrives, so fired lists the actions in firing order, not in
    // authored order.
    StagingTrace::SetObserver([&](const StagingFired& f) { fired.push_back(f); });
    ASSERT_TRUE(Subscriber(
        "S", 0, 0,
        "[" + List("CorrectDelayEnd", Entry('a', 0.5f) + ", " + Entry('b', 0) + ", " + Entry('c', 0)) + "]"));
    // Only what happens from the raise on counts; anything noted while spawning is dropped.
    calls.clear();
    const double t0 = world.time();
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    EXPECT_EQ(Of("Execute"), (std::vector<std::string>{"SB", "SC"}))
        << "inside the raise, authored order kept";
    // Forty frames of 1/64 s make 0.625 s, enough for the entry at 0.5 s.
    Step(40);
    ASSERT_EQ(Of("Execute").size(), 3u);
    // The first step counts the frame of the raise, so the entry is due one frame early.
    EXPECT_NEAR(calls.back().t - t0, 0.5, kDt + 1e-9);
    EXPECT_EQ(calls.back().action, "SA");

    // B and C fired in the raise, so A, authored first, comes third with its delay. The object is
    // recorded as a path from the root, S/SB, not as a bare name.
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0].kind, "action");
    EXPECT_EQ(fired[0].type, "TestAction");
    EXPECT_EQ(fired[0].object, "S/SB");
    EXPECT_EQ(fired[0].event, GameEventType::CorrectDelayEnd);
    EXPECT_TRUE(fired[2].hasDelay);
    EXPECT_FLOAT_EQ(fired[2].delay, 0.5f);
}

TEST_F(ActionListTest, ListsRunOnlyAtTheirLevelAndStageAndTheFlagPicksThePremiumList) {
    StartGame();
    // All three subscribers carry the same lists, so one that ignored its level or stage would add
    // its own name to the result.
    const std::string lists =
        "[" + List("CorrectStart", Entry('a', 0)) + ", " + List("PremiumStart", Entry('b', 0)) + "]";
    ASSERT_TRUE(Subscriber("Here", 0, 0, lists));
    ASSERT_TRUE(Subscriber("OtherStage", 0, 1, lists));
    ASSERT_TRUE(Subscriber("OtherLevel", 1, 0, lists));
    calls.clear();
    ESM::Raise(&ESM::OnAnimationCorrectStart);
    // The same event is raised before and after the flag is set: the first raise runs the
    // CorrectStart list (HereA), the second the PremiumStart list (HereB) in its place.
    ESM::Instance()->SetPremiumOption(true);
    ESM::Raise(&ESM::OnAnimationCorrectStart);
    Step(4);
    EXPECT_EQ(Of("Execute"), (std::vector<std::string>{"HereA", "HereB"}));
}

TEST_F(ActionListTest, UnrunListsAndMissingTypesRunNothingButEveryActionRestoresAndStarts) {
    StartGame();
    // No CorrectStart list: index 0 holds a Reset list, which must not run in its place.
    ASSERT_TRUE(Subscriber("S", 0, 0,
                           "[" + List("Reset", Entry('a', 0)) + ", " +
                               List("PostCorrectFinished", Entry('b', 0)) + ", " +
                               List("CorrectFinish", Entry('c', 0)) + "]"));
    // Waits at stage 1, so it stays silent until the level manager has moved on from stage 0.
    ASSERT_TRUE(Subscriber("Later", 0, 1, "[" + List("CorrectFinish", Entry('a', 0)) + "]"));
    calls.clear();
    // None of these events may execute anything, although S has lists of type Reset and
    // PostCorrectFinished. The event that ends the walk is left out because it changes the stage,
    // and it is raised separately below.
    for (ESM::Event e : {&ESM::OnAnimationCorrectStart, &ESM::OnAnimationCorrectDelayEnd,
                         &ESM::OnAnimationIncorrectStart, &ESM::OnAnimationIncorrectDelayEnd,
                         &ESM::OnPostAnimationCorrectFinished, &ESM::OnLevelReset, &ESM::OnPuzzleReset})
        ESM::Raise(e);
    Step(4);
    EXPECT_TRUE(Of("Execute").empty());
    // Only the subscriber whose stage is current restores; both reset events do it.
    EXPECT_EQ(Of("ResetMe"), (std::vector<std::string>{"SA", "SB", "SC", "SA", "SB", "SC"}));
    // The level manager hears the end of the walk first and moves on: the list of the stage
    // walked to runs.
    ESM::Raise(&ESM::OnAnimationCorrectFinished);
    // S has a CorrectFinish list too, but its stage is no longer current when the subscribers are
    // called, so SC does not fire.
    EXPECT_EQ(Of("Execute"), std::vector<std::string>{"LaterA"});
    ESM::Raise(&ESM::OnPlayLevel);
    EXPECT_EQ(Of("StartLevel"), (std::vector<std::string>{"SA", "SB", "SC", "LaterA"}))
        << "whatever the stage";
}

TEST_F(ActionListTest, APuzzleResetDuringARunRestoresTheActionsAndTheUnfiredEntriesStillFire) {
    StartGame();
    ASSERT_TRUE(Subscriber(
        "S", 0, 0,
        "[" + List("IncorrectStart", Entry('a', 0) + ", " + Entry('b', 0.25f) + ", " + Entry('c', 0.5f)) +
            "]"));
    calls.clear();
    ESM::Raise(&ESM::OnAnimationIncorrectStart);
    // B is due after 16 frames and C after 32, so 20 frames stop between the two.
    Step(20);  // about 0.3 s: A and B have fired
    EXPECT_EQ(Of("Execute"), (std::vector<std::string>{"SA", "SB"}));
    ESM::Raise(&ESM::OnPuzzleReset);
    // C is restored although it has not fired yet: the restore goes to every action of the lists,
    // not just to those already executed.
    EXPECT_EQ(Of("ResetMe"), (std::vector<std::string>{"SA", "SB", "SC"}));
    Step(20);
    EXPECT_EQ(Of("Execute"), (std::vector<std::string>{"SA", "SB", "SC"}));
    // The reset does not cancel the run, so C executes after its restore and the last call is an
    // Execute.
    EXPECT_EQ(calls.back().what, "Execute");
}

TEST_F(ActionListTest, SeveralRunsOfOneListKeepTheirOwnClocks) {
    StartGame();
    auto* s = Subscriber("S", 0, 0, "[" + List("CorrectDelayEnd", Entry('a', 0.25f)) + "]");
    ASSERT_TRUE(s);
    calls.clear();
    const double t0 = world.time();
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    // Eight frames are half of the 0.25 s delay, so the first run is still waiting when the second
    // one starts and both are counted.
    Step(8);
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    EXPECT_EQ(s->RoutineCount(), 2);
    // The second run is due 16 frames after its own raise, 24 after the first, and these steps
    // reach frame 32.
    Step(24);
    ASSERT_EQ(calls.size(), 2u);
    // The gap between the two calls equals the gap between the raises. A clock shared by both runs
    // would have fired them together.
    EXPECT_NEAR(calls[1].t - calls[0].t, 8 * kDt, 1e-9);
    EXPECT_NEAR(calls[0].t - t0, 0.25, kDt + 1e-9);
    EXPECT_EQ(s->RoutineCount(), 0) << "runs end after their last entry";
}

TEST_F(ActionListTest, SortingIsStableAndDelaysThatCannotBeOrderedGoLastWithAWarning) {
    StartGame();
    engine::GameObject* go = engine::GameObject::Create("Sorted");
    // The object stays inactive while its events are filled in, because the lists are checked and
    // sorted when it is activated. Adding the component to an active object would do that on an
    // empty array.
    go->SetActive(false);
    auto* s = go->AddComponent<n_AnimEventSubscriptor>();
    const char* names[] = {"X", "Nan", "Y", "Neg", "Z"};
    // X and Y share 0.25 to show that a tie keeps authored order. NaN and -1 have no usable place,
    // so they follow the valid delays, again as authored: Z, X, Y, Nan, Neg.
    const float delays[] = {0.25f, std::numeric_limits<float>::quiet_NaN(), 0.25f, -1.f, 0.f};
    n_AnimEvent list;
    list.eventType = GameEventType::CorrectDelayEnd;
    for (int i = 0; i < 5; ++i) {
        engine::GameObject* child = engine::GameObject::Create(names[i]);
        child->transform().SetParent(&go->transform());
        list.subscribedActions.push_back({child->AddComponent<TestAction>(), delays[i]});
    }
    // The list is copied into the component, so it has to be complete by now.
    s->events.push_back(list);
    // Capturing starts just before the activation that produces the warnings. Their indices, 1 and
    // 3, are those of the authored order before sorting.
    engine::LogCapture log;
    go->SetActive(true);
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "'Sorted': events/0/subscribedActions/1 has delay"));
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "events/0/subscribedActions/3 has delay -1"));

    calls.clear();
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    Step(20);
    EXPECT_EQ(Of("Execute"), (std::vector<std::string>{"Z", "X", "Y", "Nan", "Neg"}));
    EXPECT_EQ(s->RoutineCount(), 0) << "a NaN delay does not hold its run open";
}

TEST_F(ActionListTest, ARunSkipsDestroyedActionsAndEndsWithItsSubscriber) {
    StartGame();
    auto* s = Subscriber(
        "S", 0, 0,
        "[" +
            List("CorrectDelayEnd", Entry('a', 0.25f) + ", " + Entry('b', 0.5f) + ", " + Entry('c', 0.75f)) +
            "]");
    ASSERT_TRUE(s);
    calls.clear();
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    // Only the component is destroyed, while its run is waiting. The run has to pass over the dead
    // entry and still reach B.
    engine::Object::Destroy(s->transform().Find("SA")->gameObject().GetComponent<TestAction>());
    // 36 frames make 0.5625 s: B at 0.5 has fired and C at 0.75 is still waiting when the
    // subscriber is destroyed.
    Step(36);  // past 0.5 s
    EXPECT_EQ(Of("Execute"), std::vector<std::string>{"SB"});
    engine::Object::Destroy(&s->gameObject());
    // C would have been due within these frames, so its absence shows that the run ended with its
    // owner.
    Step(30);
    EXPECT_EQ(Of("Execute"), std::vector<std::string>{"SB"});
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    ESM::Raise(&ESM::OnPlayLevel);
    // The total covers every kind of call, so a StartLevel from the last raise would show up as
    // well.
    EXPECT_EQ(calls.size(), 1u) << "a destroyed subscriber hears nothing";
}

TEST_F(ActionListTest, AnEmptySubscriberSubscribesNothingAndDisablingUnsubscribes) {
    StartGame();
    ASSERT_TRUE(Subscriber("Empty", 0, 0, "[]"));
    auto* s = Subscriber("S", 0, 0, "[" + List("CorrectStart", Entry('a', 0)) + "]");
    ASSERT_TRUE(s);
    ESM* hub = ESM::Instance();
    // Counted with S already subscribed, so disabling it must take away exactly one.
    const uint32_t before = hub->OnPlayLevel.Count();
    s->SetEnabled(false);
    EXPECT_EQ(hub->OnPlayLevel.Count(), before - 1);
    s->SetEnabled(true);
    // Deactivating the object must work like disabling the component. A count equal to before, and
    // a single SA below, show that neither round trip subscribed S twice.
    s->gameObject().SetActive(false);
    s->gameObject().SetActive(true);
    EXPECT_EQ(hub->OnPlayLevel.Count(), before);
    calls.clear();
    ESM::Raise(&ESM::OnAnimationCorrectStart);
    EXPECT_EQ(Of("Execute"), std::vector<std::string>{"SA"});
}

TEST_F(ActionListTest, ThroughTheFlowTheWalkListRunsAndARightAnswerRunsItsStage) {
    StartGame();  // L1: the walk, puzzle 1 wants A
    ASSERT_TRUE(Subscriber("Walk", 0, 0, "[" + List("CorrectStart", Entry('a', 0)) + "]"));
    ASSERT_TRUE(Subscriber(
        "One", 0, 1,
        "[" + List("CorrectDelayEnd", Entry('a', 0)) + ", " + List("IncorrectStart", Entry('b', 0)) + "]"));
    auto* conductor = world.FindObjectOfType<GameplayConductor>();
    calls.clear();
    conductor->PlayLevel();
    // The button may be pressed only after the walk is over, when puzzle 1 at stage 1 is the
    // current one.
    ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    EXPECT_EQ(Of("Execute"), std::vector<std::string>{"WalkA"});
    // One action in Walk plus two in One. One counts although its stage is not current yet.
    EXPECT_EQ(Of("StartLevel").size(), 3u);  // every action of both subscribers' lists
    PuzzleButtonsManager::Instance()->OptionA();
    ASSERT_TRUE(RunUntil("OnAnimationCorrectFinished"));
    // A is the right answer, so One runs its CorrectDelayEnd list, and OneB in the IncorrectStart
    // list stays out.
    EXPECT_EQ(Of("Execute"), (std::vector<std::string>{"WalkA", "OneA"}));
}

}  // namespace
