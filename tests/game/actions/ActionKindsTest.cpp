// The action kinds on their own: what Execute, ResetMe and StartLevel do to their targets over
// time, and what they do when a target is missing or goes away.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "game/actions/AnimActions.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// A power of two, so frame times add up without rounding: 64 frames are exactly one second, and
// times can be compared for equality.
constexpr float kDt = 1.f / 64;

// Notes when its object turns on and off.
struct ActiveLog : engine::Behaviour {
    // Null until a test sets it, so the switching on that comes with adding the component is not
    // recorded.
    std::vector<std::pair<bool, double>>* out = nullptr;
    void OnEnable() override {
        if (out) out->push_back({true, engine::Time::time()});
    }
    void OnDisable() override {
        if (out) out->push_back({false, engine::Time::time()});
    }
};

// Runs a call inside the update phase of a frame, where lists fire actions.
struct Caller : engine::Behaviour {
    std::function<void()> next;
    void Update() override {
        // The call is taken out before it runs, so it runs once, and a call that sets next again
        // keeps its new one for the following frame.
        if (next) std::exchange(next, nullptr)();
    }
};

// Tests place objects with At, make actions with Make, then start them either directly between
// frames or through Fire inside one. The choice matters for timing: after Fire the firing frame
// counts as time zero, so Step(32) then lands on exactly 32/64 of a one-second action.
class ActionKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        caller = GameObject::Create("Caller")->AddComponent<Caller>();
        // One frame runs before the test body, so a test that needs a start time reads
        // world.time() instead of taking it as zero.
        world.Step(kDt);
    }
    // Runs `f` in the next frame, as a list does from a hub event.
    void Fire(std::function<void()> f) {
        // The call has finished by the time Fire returns, so lambdas may capture the test's locals
        // by reference.
        caller->next = std::move(f);
        world.Step(kDt);
    }
    void TearDown() override { world.DestroyAll(); }

    // An action of kind T on a new object, its fields set by `setup` before it is created.
    template <class T, class F>
    T* Make(const char* name, F&& setup) {
        GameObject* go = GameObject::Create(name);
        // While the object is inactive the component's start-up waits, so it first runs with the
        // fields that setup has filled in. Anything it notes at that point, such as its parent,
        // must also be arranged inside setup.
        go->SetActive(false);
        T* a = go->AddComponent<T>();
        setup(*a);
        go->SetActive(true);
        return a;
    }
    engine::Transform* At(const char* name, Vector3 p) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(p);
        return &go->transform();
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }

    std::vector<std::pair<bool, double>> activity;  // outlives the objects' teardown
    engine::World world;
    Caller* caller = nullptr;
};

// A failure is reported at these lines and not at the caller's, so loops over cases add a
// SCOPED_TRACE.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(ActionKindsTest, MoveCharacterSnapshotsFollowsForItsTimeAndResetsToTheSnapshot) {
    engine::Transform* hero = At("Hero", {1, 0, 0});
    engine::Transform* target = At("Target", {5, 0, 0});
    auto* still = Make<n_MoveCharacter>("Still", [&](n_MoveCharacter& m) {
        m.objectName = "Hero";
        m.objectToFollow = target;
        m.followPosition = true;
    });
    // The hero stays at x = 1 although followPosition is set and the target is at 5.
    still->Execute();  // timer 0: the snapshot only
    EXPECT_EQ(still->MovedObject(), hero);
    ExpectNear(hero->position(), {1, 0, 0});
    hero->SetPosition({2, 0, 0});
    still->ResetMe();
    ExpectNear(hero->position(), {1, 0, 0});

    // The hero is back at x = 1 here, so that is the place this second action will snapshot.
    auto* follow = Make<n_MoveCharacter>("Follow", [&](n_MoveCharacter& m) {
        m.objectName = "Hero";
        m.objectToFollow = target;
        m.followPosition = true;
        m.timer = 0.25f;
    });
    // The follow takes hold in the firing frame itself: no further Step is needed for the hero to
    // be at 5.
    Fire([&] { follow->Execute(); });
    ExpectNear(hero->position(), {5, 0, 0});
    target->SetPosition({6, 0, 0});
    follow->ResetMe();  // back to the snapshot, and the running follow takes it again next frame
    ExpectNear(hero->position(), {1, 0, 0});
    Step(1);
    ExpectNear(hero->position(), {6, 0, 0});
    // A timer of 0.25 s is 16 frames, so these 20 go well past the end, and the target's move to 9
    // must no longer be taken over.
    Step(20);
    target->SetPosition({9, 0, 0});
    Step(2);
    ExpectNear(hero->position(), {6, 0, 0});  // the follow has ended

    // A name that matches nothing leaves MovedObject null, and Execute has to cope with that.
    auto* nobody = Make<n_MoveCharacter>("Nobody", [](n_MoveCharacter& m) { m.objectName = "Missing"; });
    nobody->Execute();
    EXPECT_EQ(nobody->MovedObject(), nullptr);
    // The target going away ends a follow without touching it.
    follow->Execute();
    // The hero stood at 6 before this last Execute, so ending at 9 shows that the follow reached
    // the target before it was destroyed.
    engine::Object::Destroy(&target->gameObject());
    Step(3);
    ExpectNear(hero->position(), {9, 0, 0});
}

TEST_F(ActionKindsTest, ToggleObjectFiredTwiceFlipsTwiceNowAndTwiceAgainAfterItsTime) {
    std::vector<std::pair<bool, double>>& seen = activity;
    GameObject* box = GameObject::Create("Box");
    box->AddComponent<ActiveLog>()->out = &seen;
    auto* toggle = Make<n_ToggleObject>("Toggle", [&](n_ToggleObject& t) {
        t.toggledObject = box;
        t.toggleTime = 1;
        t.startActive = true;
    });
    const double t0 = world.time();
    // No frame runs between the two calls, so both flips carry the time t0. Each call has its own
    // flip back one second later; the second neither cancels nor replaces the first.
    toggle->Execute();
    toggle->Execute();
    Step(64);
    using V = std::vector<std::pair<bool, double>>;
    // Off and on at t0, then off and on at t0 + 1, compared exactly.
    EXPECT_EQ(seen, (V{{false, t0}, {true, t0}, {false, t0 + 1}, {true, t0 + 1}}));

    // StartLevel finds by name or tag and puts the start state back.
    GameObject* tagged = GameObject::Create("Lamp");
    // The tag differs from the object's name, so a match can only come from the tag.
    tagged->SetTag("Light");
    auto* byTag = Make<n_ToggleObject>("ByTag", [](n_ToggleObject& t) {
        t.objectIdentifier = "Light";
        t.findWithTag = true;
    });
    byTag->StartLevel();
    EXPECT_FALSE(tagged->activeSelf());
    byTag->Execute();
    EXPECT_TRUE(tagged->activeSelf());
    // The lamp was switched on by Execute. With this flag off ResetMe must leave it on, where a
    // reset to the start state would turn it off.
    byTag->isResetComponent = false;
    byTag->ResetMe();
    EXPECT_TRUE(tagged->activeSelf());
}

// The angles are treated as vectors and swung along the arc between them, not mixed component by
// component. Halfway from (90, 0, 0) to (0, 90, 0) each part is 90 * sin 45° = 63.64, where a
// straight mix would give 45.
TEST_F(ActionKindsTest, RotateSlerpsTheAngleVectorsAndEndsJustShort) {
    struct Case {
        Vector3 from, to, half;
    } cases[] = {
        {{0, 30, 0}, {0, 90, 0}, {0, 60, 0}},               // parallel: the angle grows linearly
        {{90, 0, 0}, {0, 90, 0}, {63.6396f, 63.6396f, 0}},  // along the arc, length 90
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.y << " from " << c.from.x);
        GameObject* pivot = GameObject::Create("Pivot");
        auto* r = Make<n_Rotate>("Turn", [&](n_Rotate& a) {
            a.pivot = &pivot->transform();
            a.startRotation = c.from;
            a.endRotation = c.to;
            a.rotationTime = 1;
        });
        Fire([&] { r->Execute(); });
        Step(32);
        ExpectNear(pivot->transform().eulerAngles(), c.half, 2e-3f);
        // 32 + 40 frames are past the 64 of the turn, so the pivot now rests on the last value
        // written.
        Step(40);
        // The last write is at 63/64 of the time, not at the end. In the first case that is 30 +
        // 60 * 63/64 = 89.0625, far enough from 90 for the tolerance to tell them apart.
        const Vector3 last = r->AnglesAt(c.from, c.to, 63.f / 64);
        ExpectNear(pivot->transform().eulerAngles(), last, 2e-3f);
    }
    // Degenerate vectors stay finite.
    for (const auto& [a, b] :
         {std::pair<Vector3, Vector3>{{0, 0, 0}, {0, 90, 0}}, {{0, 90, 0}, {0, -90, 0}}}) {
        // A zero vector has no direction and opposite vectors have no single arc between them;
        // either could bring a division by zero into the result.
        const Vector3 e = n_Rotate::AnglesAt(a, b, 0.5f);
        EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z));
    }
    // Only the length is checked, since the way round between opposites is open. A straight mix
    // would shrink to zero here.
    EXPECT_NEAR(n_Rotate::AnglesAt({0, 90, 0}, {0, -90, 0}, 0.5f).magnitude(), 90, 1e-3);
}

TEST_F(ActionKindsTest, AResetMidTurnStopsItAndMidMoveIsOverwrittenByTheRunningMove) {
    GameObject* lid = GameObject::Create("Lid");
    lid->transform().SetEulerAngles({0, 10, 0});
    auto* turn = Make<n_Rotate>("Turn", [&](n_Rotate& a) {
        a.pivot = &lid->transform();
        a.endRotation = {0, 90, 0};
        a.rotationTime = 1;
    });
    turn->Execute();
    Step(16);
    // A quarter of the turn is done. The four frames after the reset would show movement if the
    // turn were still running.
    turn->ResetMe();
    Step(4);
    ExpectNear(lid->transform().eulerAngles(), {0, 10, 0});

    engine::Transform* from = At("From", {0, 0, 0});
    engine::Transform* to = At("To", {10, 0, 0});
    GameObject* crate = GameObject::Create("Crate");
    auto* move = Make<n_Translate>("Move", [&](n_Translate& a) {
        a.pivot = &crate->transform();
        a.start = from;
        a.end = to;
    });
    Fire([&] { move->Execute(); });
    Step(32);
    ExpectNear(crate->transform().position(), {5, 0, 0});
    // The reset moves the crate but does not stop the move or its clock, so the next frame puts it
    // at 10 * 33/64 = 5.15625, as if no reset had happened.
    move->ResetMe();
    ExpectNear(crate->transform().position(), {0, 0, 0});
    Step(1);
    ExpectNear(crate->transform().position(), {10 * 33.f / 64, 0, 0});
    Step(40);
    // Like the turn, the move ends one frame short, at 9.84375 instead of 10.
    ExpectNear(crate->transform().position(), {10 * 63.f / 64, 0, 0});
    // A pivot destroyed mid-move ends the move.
    move->Execute();
    // No value is checked afterwards; the frames only have to run through with the pivot gone.
    engine::Object::Destroy(crate);
    Step(4);
}

TEST_F(ActionKindsTest, ParentObjectAttachesToABodyPartForItsTimeAndStaysInertWithoutThePart) {
    GameObject* hero = GameObject::Create("Hero");
    // Kept inactive until the hand is assigned, so the component starts up with its holder in
    // place.
    hero->SetActive(false);
    auto* parts = hero->AddComponent<CharacterPartsReference>();
    engine::Transform* hand = At("Hand", {3, 1, 0});
    parts->rightHandHolder = hand;
    hero->SetActive(true);

    GameObject* shelf = GameObject::Create("Shelf");
    auto* key = Make<n_ParentObject>("Key", [](n_ParentObject& p) {
        p.bodyPartToUse = CharacterBodyParts::RightHand;
        p.parentTimer = 0.5f;
    });
    key->transform().SetParent(&shelf->transform(), true);
    // Created before it sat on the shelf: no original parent, so it stays on the hand.
    auto* keyOnShelf = [&] {
        GameObject* go = GameObject::Create("Key2");
        // Parented before the action starts up, unlike the first key, so the shelf is what it
        // remembers and returns to.
        go->transform().SetParent(&shelf->transform(), true);
        go->SetActive(false);
        auto* p = go->AddComponent<n_ParentObject>();
        p->bodyPartToUse = CharacterBodyParts::RightHand;
        p->parentTimer = 0.5f;
        go->SetActive(true);
        return p;
    }();
    keyOnShelf->Execute();
    EXPECT_EQ(keyOnShelf->transform().parent(), hand);
    ExpectNear(keyOnShelf->transform().position(), {3, 1, 0});
    hand->SetPosition({4, 1, 0});
    // Half a second is 32 frames, plus one. The key goes back to the shelf but keeps its world
    // position, here the place to which the hand has moved.
    Step(33);
    EXPECT_EQ(keyOnShelf->transform().parent(), &shelf->transform()) << "back after its time";
    ExpectNear(keyOnShelf->transform().position(), {4, 1, 0});
    keyOnShelf->ResetMe();
    keyOnShelf->StartLevel();
    EXPECT_EQ(keyOnShelf->transform().parent(), &shelf->transform());
    key->Execute();
    Step(40);
    EXPECT_EQ(key->transform().parent(), hand);

    // A level being destroyed takes along what its actions lent out, whoever holds it.
    GameObject* level = GameObject::Create("Level");
    // The gem lends itself out, while the lender below passes on another object, the coin. Both
    // have the level as their parent when their actions start up.
    auto* lent = Make<n_ParentObject>("Gem", [&](n_ParentObject& p) {
        p.transform().SetParent(&level->transform(), true);
        p.bodyPartToUse = CharacterBodyParts::RightHand;
    });
    GameObject* coin = GameObject::Create("Coin", &level->transform());
    auto* lender = Make<n_ParentObject>("Lender", [&](n_ParentObject& p) {
        p.transform().SetParent(&level->transform(), true);
        p.parentedObject = &coin->transform();
        p.parentObject = hand;
    });
    // Refs turn false once their object is destroyed, so they can still be asked after the level
    // is gone.
    engine::Ref<GameObject> gem = &lent->gameObject(), coinRef = coin;
    lent->Execute();
    lender->Execute();
    // Has to hold before the level is destroyed: a coin still under the level would vanish with it
    // and prove nothing.
    ASSERT_EQ(coin->transform().parent(), hand);
    engine::Object::Destroy(level);
    Step(2);
    EXPECT_FALSE(gem);
    EXPECT_FALSE(coinRef);
    EXPECT_EQ(hand->childCount(), 1) << "only the key stays, its own level still stands";

    // The hero was given a right hand only, so there is no head to attach to and the hat stays
    // without a parent.
    auto* headless =
        Make<n_ParentObject>("Hat", [](n_ParentObject& p) { p.bodyPartToUse = CharacterBodyParts::Head; });
    headless->Execute();
    EXPECT_EQ(headless->transform().parent(), nullptr);
}

TEST_F(ActionKindsTest, ToggleParticlesLogsEveryTimeFlipsAndFlipsBack) {
    engine::LogCapture log;
    auto* fx = Make<n_ToggleParticles>("Sparks", [](n_ToggleParticles& p) {
        // Added within setup, so the emitter already exists when the action starts up and applies
        // startAwake.
        p.gameObject().AddComponent<engine::ParticleSystem>();
        p.startAwake = true;
        p.timer = 0.25f;
    });
    auto* emitter = fx->GetComponent<engine::ParticleSystem>();
    EXPECT_TRUE(fx->CurrentlyAwake());
    EXPECT_TRUE(emitter->isEmitting());
    fx->Execute();
    EXPECT_FALSE(emitter->isEmitting());
    // A timer of 0.25 s is 16 frames, plus one for the flip back.
    Step(17);
    EXPECT_TRUE(emitter->isEmitting());
    fx->Execute();
    // Called while the flip back is still pending; the start state returns at once, without
    // waiting for the timer.
    fx->ResetMe();
    EXPECT_TRUE(fx->CurrentlyAwake());
    auto* none = Make<n_ToggleParticles>("Nothing", [](n_ToggleParticles&) {});
    none->Execute();
    // Two calls on the sparks and one on the object without an emitter: Execute logs even with
    // nothing to toggle, while ResetMe and the flip back add no line.
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "HUZZZAAAAA!"), 3);
}

}  // namespace
