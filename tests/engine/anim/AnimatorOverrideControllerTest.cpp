// Clip-override layers: the pair list, applying all pairs at once, the by-name helpers,
// layers over layers, and installing a layer on a running animator.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorOverrideController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "tests/engine/anim/AnimTestUtil.h"

using namespace engine;
using engine::testing::HoldX;
using engine::testing::Share;
using PT = AnimatorControllerParameterType;

namespace {

// Builds one state machine whose clips each hold local x at a different constant, so reading X()
// after an evaluation tells which clip was sampled. The tests wrap that controller in override
// layers, change the overrides by pair list or by name, evaluate the animator and read x back. The
// clips are member initialisers because SetUp hands them to the states. The world is declared
// first, so it is the last member to be destroyed.
class AnimatorOverrideTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = std::make_shared<AnimatorController>();
        c->SetName("Character");
        c->AddParameter("toWalk", PT::Trigger);
        c->AddParameter("toIdle", PT::Trigger);
        c->AddState("Idle", idle);
        c->AddState("Walk", walk);
        c->AddState("IdleAgain", idle);  // a clip used twice is one base clip
        c->AddTransition("", "Walk").m_Conditions.push_back({"toWalk", AnimatorConditionMode::If, 0});
        c->AddTransition("", "Idle").m_Conditions.push_back({"toIdle", AnimatorConditionMode::If, 0});
        controller = Share(c);
        anim = GameObject::Create("Hero")->AddComponent<Animator>();
        anim->SetRuntimeAnimatorController(controller);
    }
    float X() const { return anim->transform().localPosition().x; }

    World world;
    AssetRef<AnimationClip> idle = HoldX("Idle", 1);
    AssetRef<AnimationClip> walk = HoldX("Walk", 2);
    AssetRef<RuntimeAnimatorController> controller;
    Animator* anim = nullptr;
};

// Pairs follow the order in which the states first use each clip: Idle, then Walk. IdleAgain uses
// the idle clip again and adds no third pair. An empty second means the base clip is not
// overridden.
TEST_F(AnimatorOverrideTest, ListsOnePairPerDistinctBaseClip) {
    auto layer = std::make_shared<AnimatorOverrideController>(controller);
    EXPECT_EQ(layer->overridesCount(), 2);
    std::vector<AnimationClipPair> pairs(5);  // whatever was in it is replaced
    layer->GetOverrides(pairs);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, idle);
    EXPECT_EQ(pairs[1].first, walk);
    EXPECT_FALSE(pairs[0].second);
    EXPECT_FALSE(pairs[1].second);
}

TEST_F(AnimatorOverrideTest, PairsAppliedInOneCallChangeWhatTheStatesPlay) {
    // The layer wraps whatever the animator is running now, so both share one state machine. That
    // is what lets the swap below keep the current state.
    auto layer = std::make_shared<AnimatorOverrideController>(anim->runtimeAnimatorController());
    std::vector<AnimationClipPair> pairs;
    layer->GetOverrides(pairs);
    anim->SetTrigger("toWalk");
    // This step takes the transition and samples Walk at time 0. The next two evaluations add 0.25
    // s each on clips of 1 s, which gives the normalized time of 0.5 checked further down.
    anim->Evaluate(0.25f);
    anim->SetRuntimeAnimatorController(AssetRef<RuntimeAnimatorController>(layer));
    EXPECT_EQ(anim->currentStateName(), "Walk") << "a layer over the same state machine keeps the state";
    anim->Evaluate(0.25f);
    EXPECT_FLOAT_EQ(X(), 2) << "no overrides yet: the base clip plays";

    // The list was read before the layer was installed and is reused here. ApplyOverrides matches
    // by base clip, and the layer can be edited while the animator is running it.
    pairs[0].second = HoldX("StageIdle", 10);
    pairs[1].second = HoldX("StageWalk", 20);
    layer->ApplyOverrides(pairs);
    anim->Evaluate(0.25f);
    EXPECT_EQ(anim->currentStateName(), "Walk");
    EXPECT_FLOAT_EQ(X(), 20) << "the running state plays its override from the next evaluation";
    EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f) << "and keeps its time";
    anim->SetTrigger("toIdle");
    anim->Evaluate(0.25f);
    EXPECT_FLOAT_EQ(X(), 10);
    anim->Play("IdleAgain");
    anim->Evaluate(0.25f);
    EXPECT_FLOAT_EQ(X(), 10) << "every state of the base clip plays the override";

    // A null second clears the override, so Walk drops from 20 back to the base clip's 2. The
    // unknown base clip is ignored and does not grow the list, which still reads back as two
    // pairs, with StageIdle kept.
    pairs[1].second = nullptr;                                    // back to the base clip
    pairs.push_back({HoldX("Stranger", 99), HoldX("Nope", 99)});  // not a clip of this machine
    layer->ApplyOverrides(pairs);
    anim->SetTrigger("toWalk");
    anim->Evaluate(0.25f);
    EXPECT_FLOAT_EQ(X(), 2);
    std::vector<AnimationClipPair> read;
    layer->GetOverrides(read);
    EXPECT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].second->name(), "StageIdle");
}

TEST_F(AnimatorOverrideTest, ByNameHelpersFindTheBaseClipByExactName) {
    AnimatorOverrideController layer(controller);
    // The return value says whether a base clip of that name exists. A failed call stores nothing,
    // and GetOverride gives an empty reference both for a clip without an override and for an
    // unknown name.
    EXPECT_TRUE(layer.SetOverride("Walk", HoldX("Run", 3)));
    EXPECT_FALSE(layer.SetOverride("walk", HoldX("Run", 3))) << "names compare exactly";
    EXPECT_FALSE(layer.SetOverride("Jump", HoldX("Run", 3)));
    EXPECT_EQ(layer.GetOverride("Walk")->name(), "Run");
    EXPECT_FALSE(layer.GetOverride("Idle"));
    EXPECT_FALSE(layer.GetOverride("Jump"));
    EXPECT_EQ(layer.GetOverride(walk.Get())->name(), "Run");
}

TEST_F(AnimatorOverrideTest, ALayerOverALayerSeesChangesBeneathUnlessItOverridesToo) {
    auto lower = std::make_shared<AnimatorOverrideController>(controller);
    auto upper = std::make_shared<AnimatorOverrideController>(AssetRef<RuntimeAnimatorController>(lower));
    // The stack is installed before it holds any override. The values set afterwards must
    // therefore be looked up when the animator evaluates, not copied at installation.
    anim->SetRuntimeAnimatorController(AssetRef<RuntimeAnimatorController>(upper));
    EXPECT_EQ(upper->stateMachine(), controller->stateMachine());
    EXPECT_EQ(upper->overridesCount(), 2);

    // A clip is resolved from the top down. Idle has no entry in the upper layer, so the lower one
    // gives 30 instead of the base 1. Walk has entries in both, and the upper 50 hides the lower
    // 40.
    lower->SetOverride("Idle", HoldX("LowerIdle", 30));
    lower->SetOverride("Walk", HoldX("LowerWalk", 40));
    upper->SetOverride("Walk", HoldX("UpperWalk", 50));
    anim->Evaluate(0.25f);
    EXPECT_FLOAT_EQ(X(), 30) << "the lower layer shows through";
    anim->SetTrigger("toWalk");
    anim->Evaluate(0.25f);
    EXPECT_FLOAT_EQ(X(), 50) << "the upper layer wins where it overrides";

    std::vector<AnimationClipPair> pairs;
    upper->GetOverrides(pairs);
    EXPECT_EQ(pairs[0].first, idle) << "pairs are keyed by the state machine's own clips";
    EXPECT_FALSE(pairs[0].second) << "and hold only this layer's overrides";
}

// The new controller also has a "Walk" state with the same clip and a "toWalk" trigger. Matching
// names and clips are thus not enough to carry state over; only a shared state machine does that.
TEST_F(AnimatorOverrideTest, ADifferentStateMachineStartsOver) {
    anim->SetTrigger("toWalk");
    anim->Evaluate(0.25f);
    auto other = std::make_shared<AnimatorController>();
    other->AddParameter("toWalk", PT::Trigger);
    other->AddState("Rest", HoldX("Rest", 7));
    other->AddState("Walk", walk);
    // Left pending on purpose: the new controller has a trigger of the same name, which must still
    // start unset.
    anim->SetTrigger("toWalk");
    anim->SetRuntimeAnimatorController(Share(other));
    EXPECT_EQ(anim->currentStateName(), "Rest");
    EXPECT_FALSE(anim->GetBool("toWalk")) << "parameters start from their defaults";

    // The animator was in Walk when it left this controller. Coming back does not restore that; it
    // begins in the first state again.
    anim->SetRuntimeAnimatorController(controller);  // and back
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

}  // namespace
