// The reactions that drive the character or hang things on it: following a moving object for a
// while or until released, parenting to a body part for a timed hold, and short-lived spawns.
#include <gtest/gtest.h>

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/LevelManager.h"
#include "game/reactions/CharacterReactions.h"
#include "tests/game/GameFixture.h"

using namespace quillo_test;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using ESM = EventSubscriptionManager;

namespace {

constexpr float kQuarter = 0.25f;

void ExpectNear(const Vector3& got, const Vector3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// A hero with a registry naming its right-hand holder and head, a seat that moves, and a table.
class CharacterTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartGame();
        GameObject* go = GameObject::Create("Hero");
        hero = &go->transform();
        go->SetActive(false);
        parts = go->AddComponent<CharacterPartsReference>();
        hand = &GameObject::Create("HandHolder", hero)->transform();
        hand->SetLocalPosition({0.5f, 1, 0});
        parts->rightHandHolder = hand;
        parts->mainTransform = hero;
        go->SetActive(true);
        seat = &GameObject::Create("Seat")->transform();
        table = &GameObject::Create("Table")->transform();
        table->SetPosition({3, 0, 0});
    }
    template <class T, class F>
    T* Make(const char* name, F setup, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        go->SetActive(false);
        T* r = go->template AddComponent<T>();
        setup(*r);
        go->SetActive(true);
        return r;
    }
    void Fire(AnimationEventDelegate& r) {
        r.Invoke("Execute", 0);
        world.Step(kQuarter);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kQuarter);
    }
    Transform *hero, *hand, *seat, *table;
    CharacterPartsReference* parts;
};

TEST_F(CharacterTest, ATimedFollowCopiesEveryFrameThenStaysAndAResetAtItsStageBringsTheHeroBack) {
    hero->SetPosition({1, 0, 0});
    auto* r = Make<DelegateMoveCharacter>("Ride", [&](DelegateMoveCharacter& m) {
        m.characterObjectName = "Hero";
        m.objectToFollow = seat;
        m.timer = 1;
        m.puzzleNumber = 1;
    });
    hero->SetPosition({2, 0, 0});  // where it stands when the reaction executes
    seat->SetPosition({0, 1, 0});
    Fire(*r);
    ExpectNear(hero->position(), {0, 1, 0});
    for (int i = 2; i <= 4; ++i) {
        seat->SetPosition({0, float(i), 0});
        seat->SetLocalScale({1, float(i), 1});
        world.Step(kQuarter);
        ExpectNear(hero->position(), {0, float(i), 0});
    }
    seat->SetPosition({0, 9, 0});
    Frames(2);
    {
        SCOPED_TRACE("the second is up: it stays where it was put");
        ExpectNear(hero->position(), {0, 4, 0});
    }
    {
        SCOPED_TRACE("no operation gives the scale back");
        ExpectNear(hero->localScale(), {1, 4, 1});
    }

    r->ResetMe();  // stage 0 is current, not its 1
    ExpectNear(hero->position(), {0, 4, 0});
    r->puzzleNumber = 0;
    r->ResetMe();
    ExpectNear(hero->position(), {2, 0, 0});
    EXPECT_FALSE(r->HasBeenUsed());
}

TEST_F(CharacterTest, AnOpenFollowOutlastsAResetAndOnlyTheUnsetReactionEndsIt) {
    hero->SetPosition({1, 0, 0});
    auto* setter = Make<DelegateSetMoveCharacter>("Board", [&](DelegateSetMoveCharacter& m) {
        m.characterObjectName = "Hero";
        m.objectToFollow = seat;
    });
    auto* unset = Make<DelegateUnsetMoveCharacter>(
        "Alight", [&](DelegateUnsetMoveCharacter& u) { u.m_Setter = setter; });
    seat->SetPosition({0, 0, 5});
    Fire(*setter);
    ExpectNear(hero->position(), {0, 0, 5});
    setter->ResetMe();
    ExpectNear(hero->position(), {1, 0, 0});
    Frames(1);
    {
        SCOPED_TRACE("the follow takes it back the next frame");
        ExpectNear(hero->position(), {0, 0, 5});
    }
    unset->Execute();
    ExpectNear(hero->position(), {1, 0, 0});
    seat->SetPosition({0, 0, 7});
    Frames(2);
    ExpectNear(hero->position(), {1, 0, 0});
    EXPECT_TRUE(setter->HasBeenUnset());

    // The followed object goes with its level: the follow ends without touching the hero.
    Fire(*setter);
    engine::Object::Destroy(&seat->gameObject());
    Frames(2);
    EXPECT_EQ(setter->RoutineCount(), 0);
}

TEST_F(CharacterTest, AParentingHoldsTwoSecondsThenGivesTheObjectBackWhereItStands) {
    Transform* apple = &GameObject::Create("Apple", table)->transform();
    apple->SetLocalPosition({0, 1, 0});
    auto* r = Make<DelegateParentObject>(
        "Grab",
        [&](DelegateParentObject& p) {
            p.bodyPartToUse = CharacterBodyParts::RightHand;
            p.parentTimer = 2;
        },
        apple);  // the default object is the reaction's own parent
    EXPECT_EQ(r->OriginalParent(), table);
    Fire(*r);
    EXPECT_EQ(apple->parent(), hand);
    ExpectNear(apple->position(), hand->position());
    hero->SetPosition({0, 0, 4});
    Frames(6);
    EXPECT_EQ(apple->parent(), hand) << "held for the two seconds";
    Frames(2);
    EXPECT_EQ(apple->parent(), table);
    ExpectNear(apple->position(), {0.5f, 1, 4});

    // A reset gives it back too, and the disabled reaction hears no hub event.
    r->Execute();
    ESM::Raise(&ESM::OnPuzzleReset);
    EXPECT_EQ(apple->parent(), table);
    r->Execute();
    r->SetEnabled(false);
    ESM::Raise(&ESM::OnPuzzleReset);
    EXPECT_EQ(apple->parent(), hand);
    const uint32_t without = ESM::Instance()->OnPuzzleReset.Count();
    r->SetEnabled(true);
    r->SetEnabled(false);
    r->SetEnabled(true);
    EXPECT_EQ(ESM::Instance()->OnPuzzleReset.Count(), without + 1) << "one restore, however often enabled";

    // The table goes with its level while the apple is held: the apple was part of it and goes
    // too, instead of staying in the hand for the next level.
    r->Execute();
    engine::Object::Destroy(&table->gameObject());
    engine::Ref<Transform> held = apple;
    Frames(2);  // well before its two seconds are up
    EXPECT_FALSE(held);
}

TEST_F(CharacterTest, AParentingWithoutAParentWarnsWhenMadeAndAtEveryExecute) {
    engine::LogCapture log;
    auto* r = Make<DelegateParentObject>("Lost", [](DelegateParentObject&) {});
    r->Execute();
    r->StartLevel();
    r->ResetMe();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning,
                        "The parenting script in Lost has not assigned parent! Skipping its setup."),
              2);
}

TEST_F(CharacterTest, ASpawnerCopiesAtTheHandForItsDurationAndWithoutOneSpawnsNothing) {
    Transform* tmpl = &GameObject::Create("Spark")->transform();
    tmpl->SetPosition({0, -50, 0});
    hero->SetRotation(Quaternion::Euler(0, 90, 0));
    auto* destroyer = Make<DelegateDestroyObject>("Destroyer", [](DelegateDestroyObject&) {});
    auto* r = Make<DelegateSpawnObject>("Spawner", [&](DelegateSpawnObject& s) {
        s.objectToSpawn = tmpl;
        s.bodyPartToUse = CharacterBodyParts::RightHand;
        s.parentToSourceObject = true;
        s.destroySpawnedObject = destroyer;
        s.duration = 1;
    });
    Frames(1);  // the spawn point is taken on the first frame
    r->Invoke("Execute", 0);
    r->Invoke("Execute", 0);
    Frames(1);
    ASSERT_EQ(hand->childCount(), 2);
    engine::Ref<Transform> first = hand->GetChild(0), second = hand->GetChild(1);
    EXPECT_EQ(first->gameObject().name(), "Spark");
    ExpectNear(first->position(), hand->position());
    EXPECT_EQ(first->rotation(), hand->rotation());
    EXPECT_EQ(destroyer->ObjectToDestroy(), second.Get()) << "the newest copy is handed on";
    Frames(4);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);

    engine::LogCapture log;
    r->duration = 0;
    r->Execute();
    Frames(1);
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning,
                        "Object in object spawner Spawner has no duration! Skipping instancing."));
    EXPECT_EQ(hand->childCount(), 0);
}

}  // namespace
