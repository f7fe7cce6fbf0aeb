// The animation types as content sees them: registered names, the controller base, and the
// operations scene bindings call by name.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeInfo.h"
#include "engine/scene/World.h"
#include "tests/engine/anim/AnimTestUtil.h"

using namespace engine;

namespace {

// Looks animation types up by their registered names, then works an Animator through operations
// found on its TypeInfo instead of through its C++ methods. Registration has to run before the
// first lookup. The controller has a trigger but no transitions, so nothing consumes "go" and
// GetBool can still read it as pending after the call.
TEST(AnimTypesTest, ControllersShareABaseAndAnimatorOperationsTakeNames) {
    RegisterAnimTypes();
    const TypeInfo* base = TypeRegistry::FindByName("RuntimeAnimatorController");
    ASSERT_NE(base, nullptr);
    for (const char* name : {"AnimatorController", "AnimatorOverrideController"}) {
        const TypeInfo* t = TypeRegistry::FindByName(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_TRUE(t->IsA(*base)) << name << " fits a field that holds either";
    }
    for (const char* name :
         {"AnimationClip", "TimelineAsset", "PlayableDirector", "CameraBrain", "VirtualCamera"}) {
        EXPECT_NE(TypeRegistry::FindByName(name), nullptr) << name;
    }

    World world;
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("go", AnimatorControllerParameterType::Trigger);
    // Idle is added first and no default state is set, so the animator starts there. The later
    // "Play" call therefore has to move it for the name to read "Run".
    c->AddState("Idle");
    c->AddState("Run");
    auto* a = GameObject::Create("Hero")->AddComponent<Animator>();
    a->SetRuntimeAnimatorController(engine::testing::Share(c));
    const TypeInfo* t = TypeRegistry::FindByName("Animator");
    ASSERT_NE(t, nullptr);
    t->FindOperation("SetTrigger")->call(*a, std::string("go"));
    EXPECT_TRUE(a->GetBool("go"));
    t->FindOperation("Play")->call(*a, std::string("Run"));
    EXPECT_EQ(a->currentStateName(), "Run");
}

}  // namespace
