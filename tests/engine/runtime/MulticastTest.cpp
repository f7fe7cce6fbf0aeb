// Multicast handler lists: snapshot raises, duplicates, remove-last, freed targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Log.h"
#include "engine/runtime/Multicast.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Singleton.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// Checks multicast handler lists and the singleton accessor. Handlers append characters to one
// shared trace, and comparing the whole string verifies both which handlers ran and in what order.
// Listeners are components living in a World and reach the lists through a global pointer that the
// fixture sets before each test. The trace accumulates across raises, so a test clears it before
// checking a later raise on its own. The singleton tests build their own World and read captured
// log lines instead.
std::string g_Trace;

struct Hub {
    AUX::VoidDelegate OnEvent;
    AUX::VoidDelegate OnOther;
    AUX::VoidDelegateIntParam OnNumber;
};
Hub* g_Hub = nullptr;

struct Listener : Behaviour {
    char id = '?';
    void A() { g_Trace += id; }
    // Works for lower case ASCII ids: 'b' is 98, minus 32 gives 66, 'B'.
    void B() { g_Trace += static_cast<char>(id - 32); }  // upper case
    void Number(int32_t v) { g_Trace += std::to_string(v); }
    // Adds a handler mid-raise: it must only see the next raise.
    void AddLate() {
        g_Trace += '+';
        g_Hub->OnEvent += {this, &Listener::A};
    }
    void RemoveSelf() {
        g_Trace += '-';
        g_Hub->OnEvent -= {this, &Listener::A};
    }
    // The brackets mark where the inner raise begins and ends; a postponed inner raise would leave
    // them empty.
    void RaiseOther() {
        g_Trace += '[';
        if (g_Hub->OnOther) g_Hub->OnOther();
        g_Trace += ']';
    }
};

class MulticastTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Hub = &hub;
        g_Trace.clear();
    }
    Listener* Make(char id) {
        auto* l = GameObject::Create(std::string(1, id))->AddComponent<Listener>();
        l->id = id;
        return l;
    }
    // Create takes no world argument, so this must exist before Make is called.
    World world;
    Hub hub;
};

TEST_F(MulticastTest, DuplicatesRunTwiceAndRemoveTakesTheLastEqualEntry) {
    Listener* a = Make('a');
    Listener* b = Make('b');
    hub.OnEvent += {a, &Listener::A};
    hub.OnEvent += {b, &Listener::A};
    hub.OnEvent += {a, &Listener::A};
    // Same target as the entry before it but another method, so removing a.A later must pass over
    // this last entry.
    hub.OnEvent += {a, &Listener::B};
    hub.OnEvent();
    EXPECT_EQ(g_Trace, "abaA");
    g_Trace.clear();

    hub.OnEvent -= {a, &Listener::A};  // the last a.A goes, the first stays
    hub.OnEvent();
    EXPECT_EQ(g_Trace, "abA");
    g_Trace.clear();

    // b is in the list, but with A: an entry matches only if target and method are both equal.
    hub.OnEvent -= {b, &Listener::B};  // never added: unchanged
    EXPECT_EQ(hub.OnEvent.Count(), 3u);
    hub.OnEvent -= {a, &Listener::A};
    hub.OnEvent -= {b, &Listener::A};
    hub.OnEvent -= {a, &Listener::B};
    EXPECT_FALSE(hub.OnEvent) << "an emptied list reads as no handlers";
    hub.OnEvent();
    EXPECT_EQ(g_Trace, "");
}

TEST_F(MulticastTest, ARaiseCallsTheSnapshotPresentWhenItBegan) {
    Listener* a = Make('a');
    Listener* b = Make('b');
    hub.OnEvent += {a, &Listener::AddLate};
    hub.OnEvent += {b, &Listener::RemoveSelf};
    hub.OnEvent += {b, &Listener::A};
    hub.OnEvent();
    EXPECT_EQ(g_Trace, "+-b") << "added and removed handlers take effect from the next raise";
    g_Trace.clear();
    // The list is now AddLate, RemoveSelf, a.A. The a.A appended during this raise again waits,
    // and RemoveSelf finds nothing left to remove.
    hub.OnEvent();
    EXPECT_EQ(g_Trace, "+-a");
}

TEST_F(MulticastTest, NestedRaisesCompleteBeforeTheOuterOneContinues) {
    Listener* a = Make('a');
    Listener* b = Make('b');
    hub.OnEvent += {a, &Listener::RaiseOther};
    hub.OnEvent += {a, &Listener::A};
    hub.OnOther += {b, &Listener::A};
    hub.OnOther += {b, &Listener::B};
    hub.OnEvent();
    EXPECT_EQ(g_Trace, "[bB]a");
}

TEST_F(MulticastTest, HandlersOfFreedTargetsAreSkippedButPendingOnesStillRun) {
    Listener* a = Make('a');
    Listener* b = Make('b');
    hub.OnEvent += {a, &Listener::A};
    hub.OnEvent += {b, &Listener::A};
    hub.OnNumber += {b, &Listener::Number};
    Object::Destroy(&b->gameObject());
    hub.OnEvent();
    EXPECT_EQ(g_Trace, "ab") << "alive until the end of the frame";
    world.Step(0.25f);
    g_Trace.clear();
    hub.OnEvent();
    // b's handler is the only one here, so a call that was not skipped would add 42 to the trace.
    hub.OnNumber(42);
    EXPECT_EQ(g_Trace, "a");
}

TEST_F(MulticastTest, CopiesShareTheListAndIntArgumentsArrive) {
    Listener* a = Make('a');
    hub.OnNumber += {a, &Listener::Number};
    AUX::VoidDelegateIntParam copy = hub.OnNumber;
    // Added after the copy was taken: the copy still calls once, while the original now calls
    // twice.
    hub.OnNumber += {a, &Listener::Number};
    copy(-7);
    EXPECT_EQ(g_Trace, "-7") << "a copy keeps the list it was made from";
    g_Trace.clear();
    hub.OnNumber(2147483647);
    EXPECT_EQ(g_Trace, "21474836472147483647");
}

// Singleton accessor messages and re-search after destruction.
struct Manager : Behaviour, Singleton<Manager> {};

TEST(SingletonTest, MessagesCachingAndSearchAgainAfterDestruction) {
    World world;
    LogCapture log;
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_FALSE(Manager::isAlive());
    // One message comes from Instance and one from isAlive, so a failed search does not silence
    // the next.
    EXPECT_EQ(log.Count(LogLevel::Error, "No Instance Found!"), 2) << "logged at every use";

    GameObject* inactive = GameObject::Create("first");
    inactive->SetActive(false);
    auto* first = inactive->AddComponent<Manager>();
    auto* second = GameObject::Create("second")->AddComponent<Manager>();
    log.Clear();
    EXPECT_EQ(Manager::Instance(), first) << "inactive objects count; the first found wins";
    EXPECT_TRUE(log.Has(LogLevel::Error, "There should not be more than 1 instance of a singleton!"));
    log.Clear();
    EXPECT_EQ(Manager::Instance(), first);
    EXPECT_TRUE(log.Lines().empty()) << "cached";

    // Takes the cached first manager with it. The new search then finds only the second, so the
    // message about several instances is not logged either.
    Object::Destroy(inactive);
    world.Step(0.25f);
    EXPECT_EQ(Manager::Instance(), second);
    EXPECT_TRUE(log.Lines().empty());
}

// Subscribers torn down after their manager still look for it; at shutdown that is no error.
struct LateAsker : Behaviour {
    bool* found = nullptr;
    void OnDestroy() override { *found = Manager::Instance() != nullptr; }
};

TEST(SingletonTest, AskingDuringTeardownIsQuiet) {
    World world;
    LogCapture log;
    GameObject::Create("manager")->AddComponent<Manager>();
    // Starts true so that the test also fails if OnDestroy never runs.
    bool found = true;
    GameObject::Create("asker")->AddComponent<LateAsker>()->found = &found;
    world.DestroyAll();
    EXPECT_FALSE(found) << "the manager went first";
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "No Instance Found!"), 1) << "outside the teardown it is said again";
}

}  // namespace
