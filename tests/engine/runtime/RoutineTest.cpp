// Routine scheduling against the frame order, and delayed calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// Exercises coroutine scheduling and named delayed calls by comparing recorded marks with the
// expected order. Probe's hooks, routines and Ping append strings stamped with the current time to
// its events, and World::Step advances that time and resumes whatever is due. A routine runs
// synchronously inside StartRoutine up to its first wait, so marks stamped 0 come from before the
// first Step. Invoke finds its method by name, which works because a static registrar ties "Ping"
// to Probe::Ping before the tests run.
struct Probe : Behaviour {
    std::vector<std::string> events;
    // std::to_string prints six decimals, which gives stamps such as "@0.250000". The tests step
    // in quarters, which binary floating point holds exactly, so the strings can be compared for
    // equality.
    void Mark(const std::string& what) { events.push_back(what + "@" + std::to_string(Time::time())); }
    void Update() override { Mark("update"); }

    Routine WaitThenMark(double seconds) {
        Mark("begin");
        co_await WaitSeconds{seconds};
        Mark("resumed");
    }
    Routine EndOfFrameLoop(int times) {
        for (int i = 0; i < times; ++i) {
            co_await EndOfFrame{};
            Mark("eof");
        }
    }
    Routine NextFrameOnce() {
        co_await NextFrame{};
        Mark("next");
    }
    Routine Child() {
        Mark("child");
        co_await WaitSeconds{0.25};
        Mark("child-done");
    }
    Routine Parent() {
        co_await Child();
        Mark("parent-done");
    }
    Routine Forever() {
        for (;;) co_await NextFrame{};
    }
    Routine StopsItself() {
        Mark("before-stop");
        StopAllRoutines();
        Mark("after-stop");  // runs on: the stop takes effect at the next suspension
        co_await NextFrame{};
        Mark("never");
    }

    int calls = 0;
    int pingOrder = 0;  // when this one last pinged, among all probes
    void Ping() {
        // Shared by the probes of the whole test process and not reset between tests, so compare
        // pingOrder values with each other, not with fixed numbers.
        static int pings = 0;
        ++calls;
        pingOrder = ++pings;
        Mark("ping");
    }
    void ScheduleZero() {
        Invoke("Ping", 0);
        // Reads calls right after Invoke returns: had Ping run within Invoke, calls would be 1 and
        // the mark would say "inside".
        Mark(calls == 0 ? "not-inside" : "inside");
    }
};

// Registration happens in the constructor of a namespace-scope object, so it is done before a test
// can call Invoke.
struct RegisterProbe {
    RegisterProbe() {
        TypeInfo& t = RegisterType<Probe>("RoutineProbe");
        RegisterOperation(t, "Ping", &Probe::Ping);
    }
} g_RegisterProbe;

class RoutineTest : public ::testing::Test {
protected:
    // Must stay above probe: members initialise in declaration order, and GameObject::Create takes
    // no world argument, so the world has to exist first.
    World world;
    Probe* probe = GameObject::Create("probe")->AddComponent<Probe>();
};

TEST_F(RoutineTest, HalfSecondWaitAtQuarterSecondFramesResumesWhenTimeReachesHalf) {
    probe->StartRoutine(probe->WaitThenMark(0.5), "wait");
    EXPECT_EQ(probe->events, (std::vector<std::string>{"begin@0.000000"})) << "runs synchronously to its first wait";
    world.Step(0.25f);
    world.Step(0.25f);
    world.Step(0.25f);
    // At 0.5 the update mark precedes the resumed one, so a timed wait ends after Update within
    // the frame that reaches its due time.
    EXPECT_EQ(probe->events, (std::vector<std::string>{"begin@0.000000", "update@0.250000", "update@0.500000",
                                                       "resumed@0.500000", "update@0.750000"}));
}

TEST_F(RoutineTest, EndOfFrameResumesAfterUpdateOfTheSameFrameOncePerFrame) {
    probe->StartRoutine(probe->EndOfFrameLoop(2));
    world.Step(0.25f);
    world.Step(0.25f);
    world.Step(0.25f);
    // Waiting for the end of the frame again right after resuming does not resume twice in one
    // frame. Two loop passes therefore take two frames, and the third shows just the update.
    EXPECT_EQ(probe->events, (std::vector<std::string>{"update@0.250000", "eof@0.250000", "update@0.500000",
                                                       "eof@0.500000", "update@0.750000"}));
    EXPECT_EQ(probe->RoutineCount(), 0);
}

TEST_F(RoutineTest, NextFrameWaitBegunInUpdateSkipsToTheNextFrame) {
    // Replacing Update drops the inherited update marks, so events holds nothing but what the
    // routine writes.
    struct Starter : Probe {
        bool once = false;
        void Update() override {
            if (!once) StartRoutine(NextFrameOnce());
            once = true;
        }
    };
    auto* s = GameObject::Create("s")->AddComponent<Starter>();
    world.Step(0.25f);
    world.Step(0.25f);  // first frame: Start and Update; routine resumes in the second
    EXPECT_EQ(s->events, (std::vector<std::string>{"next@0.500000"}));
}

TEST_F(RoutineTest, AwaitingARoutineResumesTheParentWhenTheChildEnds) {
    probe->SetEnabled(false);  // keep update marks out of the way
    probe->SetEnabled(true);
    probe->StartRoutine(probe->Parent(), "parent");
    // One quarter-second step is enough: the child's wait falls due at 0.25, and the parent goes
    // on in the same step instead of a frame later.
    world.Step(0.25f);
    EXPECT_EQ(probe->RoutineCount(), 0);
    const std::vector<std::string> tail(probe->events.begin(), probe->events.end());
    EXPECT_EQ(tail.front(), "child@0.000000");
    EXPECT_EQ(tail.back(), "parent-done@0.250000");
}

TEST_F(RoutineTest, StopsOnDisableAndDestroyAndNamesAreListed) {
    probe->StartRoutine(probe->Forever(), "ForeverA");
    const RoutineId b = probe->StartRoutine(probe->Forever(), "ForeverB");
    // The list runs from the newest routine to the oldest, each entry being the object's name, a
    // dot and the routine's name.
    EXPECT_EQ(world.RunningRoutines(), (std::vector<std::string>{"probe.ForeverB", "probe.ForeverA"}));
    probe->StopRoutine(b);
    EXPECT_FALSE(probe->IsRunning(b));
    EXPECT_EQ(probe->RoutineCount(), 1);
    // ForeverA is still running here; deactivating the object stops it at once, with no Step
    // needed.
    probe->gameObject().SetActive(false);
    EXPECT_EQ(probe->RoutineCount(), 0);
    probe->gameObject().SetActive(true);
    probe->StartRoutine(probe->WaitThenMark(10), "sleeper");
    Object::Destroy(&probe->gameObject());
    world.Step(0.25f);  // frame freed with the object; ASan checks nothing dangles
    // Jumps beyond the sleeper's ten-second wait, when a scheduler still holding the routine would
    // try to resume it.
    world.Step(20.f);
}

TEST_F(RoutineTest, ARoutineStoppingItselfEndsAtItsNextSuspension) {
    probe->StartRoutine(probe->StopsItself(), "self");
    world.Step(0.25f);
    world.Step(0.25f);
    EXPECT_EQ(probe->RoutineCount(), 0);
    EXPECT_EQ(std::count(probe->events.begin(), probe->events.end(), std::string("never@0.500000")), 0);
    // Index 0 is before-stop. Both marks are made at time 0 because the body runs synchronously
    // until its first co_await.
    EXPECT_EQ(probe->events[1], "after-stop@0.000000");
}

// Enough routines to fill several pooled chunks of frames: each keeps its own locals while
// stopped frames are handed out again to new routines.
TEST_F(RoutineTest, ManyRoutinesKeepTheirOwnStateWhileFramesAreFreedAndReused) {
    struct Tally : Behaviour {
        // One slot per tag; -1 means the routine with that tag has not begun.
        std::vector<int> frames = std::vector<int>(300, -1);
        // The counter n lives in the coroutine frame, so two routines sharing a frame by mistake
        // would show up as wrong numbers in their slots.
        Routine Count(int tag) {
            for (int n = 0;; ++n) {
                frames[tag] = n;
                co_await NextFrame{};
            }
        }
    };
    auto* t = GameObject::Create("tally")->AddComponent<Tally>();
    std::vector<RoutineId> ids;
    for (int tag = 0; tag < 200; ++tag) ids.push_back(t->StartRoutine(t->Count(tag), "count"));
    world.Step(0.25f);
    world.Step(0.25f);
    for (int tag = 0; tag < 200; tag += 2) t->StopRoutine(ids[tag]);
    // Stopping the 100 even tags frees frames that these 100 new routines can take over, which
    // leaves 200 - 100 + 100 = 200 running.
    for (int tag = 200; tag < 300; ++tag) t->StartRoutine(t->Count(tag), "count");
    const std::vector<int> before = t->frames;
    world.Step(0.25f);
    world.Step(0.25f);
    EXPECT_EQ(t->RoutineCount(), 200);
    ASSERT_GT(before[0], 0);
    for (int tag = 0; tag < 200; ++tag) {
        EXPECT_EQ(before[tag], before[0]) << "routine " << tag;
        // Even tags were stopped before the snapshot and must stay frozen; odd tags gain one per
        // step, so 2 over the two steps.
        EXPECT_EQ(t->frames[tag], before[tag] + (tag % 2 == 0 ? 0 : 2)) << "routine " << tag;
    }
    EXPECT_GT(t->frames[200], 0);
    for (int tag = 200; tag < 300; ++tag) EXPECT_EQ(t->frames[tag], t->frames[200]) << "routine " << tag;
}

TEST_F(RoutineTest, DelayedCallWithZeroDelayNeverRunsInsideTheSchedulingCall) {
    probe->ScheduleZero();
    EXPECT_EQ(probe->events.back(), "not-inside@0.000000");
    EXPECT_TRUE(probe->IsInvoking("Ping"));
    // The call is used up when it runs: calls is 1 and nothing remains pending.
    world.Step(0.25f);
    EXPECT_EQ(probe->calls, 1);
    EXPECT_FALSE(probe->IsInvoking());
}

TEST_F(RoutineTest, ZeroDelayAndTimedCallsRunInOneOrderOfDueTimeThenScheduling) {
    Probe* now = GameObject::Create("late")->AddComponent<Probe>();
    Probe* cancelled = GameObject::Create("cancelled")->AddComponent<Probe>();
    probe->Invoke("Ping", 0.25f);  // due 0.25, made first
    now->Invoke("Ping", 0);        // due 0, made second
    cancelled->Invoke("Ping", 0);
    cancelled->CancelInvoke("Ping");
    EXPECT_FALSE(cancelled->IsInvoking());
    EXPECT_TRUE(now->IsInvoking("Ping"));
    world.Step(0.25f);
    // The stamp is the time of the frame that ran the call, not its due time of 0. As the last
    // event, it also shows the call ran after that frame's Update.
    EXPECT_EQ(now->events.back(), "ping@0.250000");
    EXPECT_EQ(probe->events.back(), "ping@0.250000");
    EXPECT_EQ(cancelled->calls, 0);
    EXPECT_FALSE(now->IsInvoking());
    // Both ran in the same phase, the zero-delay one first by its earlier due time.
    EXPECT_LT(now->pingOrder, probe->pingOrder);
}

TEST_F(RoutineTest, DelayedCallsRunInDueOrderSurviveDisablingAndDieWithTheObject) {
    // Scheduled out of order on purpose: the later call is made first, yet after one step exactly
    // one has run, and the 0.5 call is still there to be cancelled.
    probe->Invoke("Ping", 0.5f);
    probe->Invoke("Ping", 0.25f);
    probe->SetEnabled(false);
    world.Step(0.25f);
    EXPECT_EQ(probe->calls, 1);
    probe->CancelInvoke("Ping");
    world.Step(0.25f);
    EXPECT_EQ(probe->calls, 1) << "cancelled";

    probe->Invoke("Ping", 0.5f);
    // The clock stands at 0.5, so the pending call is due at 1.0. The next step frees the object
    // at 0.75 and the one after passes the due time at 1.25.
    Object::Destroy(&probe->gameObject());
    world.Step(0.25f);
    world.Step(0.5f);  // the call's target is gone: dropped, never run on freed memory

    // Has to exist before Invoke, because an unknown operation name is reported during that call
    // and no Step follows.
    LogCapture capture;
    auto* other = GameObject::Create("other")->AddComponent<Probe>();
    other->Invoke("NoSuchOperation", 0);
    EXPECT_TRUE(capture.Has(LogLevel::Warning, "NoSuchOperation"));
}

}  // namespace
