// Transform tree: world placement composition and re-parenting.
#include <gtest/gtest.h>

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// Checks that world placement follows from local values up the parent chain, and that re-parenting
// keeps either the world placement or the local values, refuses cycles and passes inactivity down.
// Each test builds a small tree in its own World. This helper compares each axis within 1e-4,
// since composed rotations can leave rounding errors.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(TransformTest, WorldPlacementComposesAndReparentingKeepsItWhenAsked) {
    World world;
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("child", &parent->transform());
    child->transform().SetLocalPosition({0, 0, 1});
    // Yaw 90 turns +Z into +X; scale 2 doubles the offset.
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(child->transform().lossyScale(), {2, 2, 2});
    ExpectNear(child->transform().forward(), {1, 0, 0});

    GameObject* other = GameObject::Create("other");
    other->transform().SetLocalPosition({0, 5, 0});
    // With true the world placement is kept, so the local position is recomputed: (12, 0, 0) minus
    // the new parent's (0, 5, 0) gives (12, -5, 0).
    child->transform().SetParent(&other->transform(), true);
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(child->transform().lossyScale(), {2, 2, 2});
    ExpectNear(child->transform().forward(), {1, 0, 0});
    EXPECT_EQ(parent->transform().childCount(), 0);
    EXPECT_EQ(other->transform().GetChild(0), &child->transform());

    child->transform().SetParent(&parent->transform(), false);
    ExpectNear(child->transform().localPosition(), {12, -5, 0});  // local values kept as they were
    // The parent has one child again; an index past the end gives null.
    EXPECT_EQ(child->transform().GetChild(5), nullptr);
}

TEST(TransformTest, ChildrenAreOrderedAndCyclesAreRefused) {
    World world;
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", &root->transform());
    GameObject* b = GameObject::Create("b", &root->transform());
    GameObject* c = GameObject::Create("c", &a->transform());
    // Moves b from place 1 to 0, which pushes a back to 1.
    b->transform().SetSiblingIndex(0);
    EXPECT_EQ(root->transform().GetChild(0), &b->transform());
    EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
    EXPECT_EQ(root->transform().Find("a/c"), &c->transform());

    LogCapture log;
    // c hangs below a, which hangs below root, so this would close a loop. The call logs an error
    // and leaves the tree as it was.
    root->transform().SetParent(&c->transform());
    EXPECT_EQ(root->transform().parent(), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "descendant"));
}

TEST(TransformTest, ReparentingUnderAnInactiveParentDeactivates) {
    World world;
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    GameObject* item = GameObject::Create("item");
    item->transform().SetParent(&off->transform());
    EXPECT_FALSE(item->activeInHierarchy());
    // The item's own flag was never changed, so leaving the inactive parent is enough to make it
    // active again.
    EXPECT_TRUE(item->activeSelf());
    item->transform().SetParent(nullptr);
    EXPECT_TRUE(item->activeInHierarchy());
}

}  // namespace
