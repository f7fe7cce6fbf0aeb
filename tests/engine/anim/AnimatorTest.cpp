// State machines: parameters, the exclusive trigger rule, transitions and exit times,
// clip sampling and what bad controllers and clips get.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "tests/engine/anim/AnimTestUtil.h"
#include "tests/engine/math/MathTestUtil.h"

using namespace engine;
using engine::testing::HoldX;
using engine::testing::NewClip;
using engine::testing::Share;
using PT = AnimatorControllerParameterType;

namespace {

// Builds small controllers in code, steps an animator by fixed amounts and reads back its state
// name, parameters, driven properties and logged warnings. Evaluate advances one animator
// directly, while world.Step reaches it through the frame loop. Clips are chosen so that a sampled
// value reveals the clip or the time within it. Controllers are filled in before MakeAnimator
// installs them, since the parameter defaults and the start state are read from there. A
// LogCapture is created ahead of the calls whose warnings are counted.
class AnimatorTest : public ::testing::Test {
protected:
    Animator* MakeAnimator(std::shared_ptr<AnimatorController> controller) {
        GameObject* go = GameObject::Create("Hero");
        auto* anim = go->AddComponent<Animator>();
        anim->SetRuntimeAnimatorController(Share(std::move(controller)));
        return anim;
    }
    float X(const Animator* a) const { return a->transform().localPosition().x; }

    World world;
};

// Pending triggers, by name.
std::vector<std::string> Pending(const Animator& a) {
    std::vector<std::string> out;
    for (const auto& p : a.parameters()) {
        // GetBool on a trigger tells whether it is pending and does not consume it, so this can be
        // called between steps without changing the outcome.
        if (p.type() == PT::Trigger && a.GetBool(p.nameHash())) out.push_back(p.name());
    }
    return out;
}

// Reset every trigger by its hash, in parameter order, then set one: the way game code fires
// a trigger so that nothing fired earlier is still waiting.
void FireExclusively(Animator& a, const std::string& trigger) {
    for (const auto& p : a.parameters()) {
        if (p.type() == PT::Trigger) a.ResetTrigger(p.nameHash());
    }
    // The set has to follow the loop, because the loop also resets this trigger if it was already
    // pending.
    a.SetTrigger(trigger);
}

TEST_F(AnimatorTest, ParametersKeepAuthoredOrderAndDefaults) {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("next", PT::Trigger);
    // AddParameter returns the new parameter, so its default can be set in place. Each kind reads
    // only its own default field.
    c->AddParameter("walkBool", PT::Bool).m_DefaultBool = true;
    c->AddParameter("count", PT::Int).m_DefaultInt = 3;
    c->AddParameter("blend", PT::Float).m_DefaultFloat = 0.5f;
    c->AddState("Idle");
    Animator* a = MakeAnimator(c);

    ASSERT_EQ(a->parameterCount(), 4);
    EXPECT_EQ(a->parameters()[0].name(), "next");
    EXPECT_EQ(a->parameters()[3].type(), PT::Float);
    EXPECT_EQ(a->parameters()[1].nameHash(), StringToHash("walkBool"));
    EXPECT_TRUE(a->GetBool("walkBool"));
    EXPECT_EQ(a->GetInteger(StringToHash("count")), 3);
    EXPECT_FLOAT_EQ(a->GetFloat("blend"), 0.5f);
    // Names and hashes reach the same value: "count" is set by name here after being read by hash
    // above, and "blend" the other way round.
    a->SetInteger("count", 7);
    a->SetFloat(StringToHash("blend"), 2.f);
    EXPECT_EQ(a->GetInteger("count"), 7);
    EXPECT_FLOAT_EQ(a->GetFloat("blend"), 2.f);
}

TEST_F(AnimatorTest, FiringATriggerExclusivelyLeavesExactlyThatOnePending) {
    auto c = std::make_shared<AnimatorController>();
    for (const char* t : {"fail", "next", "wait", "failConclusion"}) c->AddParameter(t, PT::Trigger);
    c->AddParameter("Premium", PT::Bool);
    c->AddState("Idle");  // no transitions: nothing consumes the triggers
    Animator* a = MakeAnimator(c);

    a->SetTrigger("fail");
    a->SetTrigger(StringToHash("next"));
    a->SetBool("Premium", true);
    // Pending walks the parameters in authored order, so the expected list follows the
    // declarations and not the order of the SetTrigger calls.
    EXPECT_EQ(Pending(*a), (std::vector<std::string>{"fail", "next"}));

    FireExclusively(*a, "failConclusion");
    EXPECT_EQ(Pending(*a), (std::vector<std::string>{"failConclusion"}));
    EXPECT_TRUE(a->GetBool("Premium")) << "bools are not triggers and stay";

    // A step alone does not clear triggers. Only a transition that is taken consumes one, and this
    // controller has none.
    a->Evaluate(0.25f);
    EXPECT_EQ(Pending(*a), (std::vector<std::string>{"failConclusion"})) << "unconsumed triggers wait";
}

TEST_F(AnimatorTest, MissingParametersDoNothingAndWarnOncePerName) {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("go", PT::Trigger);
    c->AddParameter("flag", PT::Bool);
    c->AddState("Idle");
    Animator* a = MakeAnimator(c);
    LogCapture log;

    a->SetTrigger("nope");
    a->SetTrigger("nope");
    // "go" exists but is a trigger, so SetBool must not make it pending. The empty Pending list
    // below checks that.
    a->SetBool("go", true);  // the wrong kind counts as missing
    a->ResetTrigger(StringToHash("nope"));
    EXPECT_FALSE(a->GetBool("absent"));
    EXPECT_EQ(a->GetInteger("absent"), 0);

    EXPECT_TRUE(Pending(*a).empty());
    EXPECT_FALSE(a->GetBool("flag"));
    // Two calls by name and one by hash leave a single warning quoting 'nope'.
    EXPECT_EQ(log.Count(LogLevel::Warning, "'nope'"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "'go'"), 1);
    // The number of warnings containing "Hero" equals the number of all warnings, so none lacks
    // the object's name.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Hero"), log.Count(LogLevel::Warning)) << "each names the object";

    // Without a controller the setter does nothing, the parameter count is 0 and the state name is
    // empty.
    Animator* bare = GameObject::Create("Bare")->AddComponent<Animator>();
    bare->SetTrigger("x");  // no controller at all
    EXPECT_EQ(bare->parameterCount(), 0);
    EXPECT_EQ(bare->currentStateName(), "");
}

// Idle (loops 1 s) --"next"--> Correct (1 s, once) --exit 1--> Idle; any state --"reset"--> Idle;
// Idle --walk bool--> Walk --!walk--> Idle.
std::shared_ptr<AnimatorController> OutcomeController() {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("next", PT::Trigger);
    c->AddParameter("reset", PT::Trigger);
    c->AddParameter("walk", PT::Bool);
    c->AddState("Idle", HoldX("IdleClip", 0));
    // The lambda runs on the spot to build the clip. Its x is 10 + 10 * time, so X() shows how far
    // into Correct the animator is, while the other two states hold constants.
    c->AddState("Correct", [] {
        auto clip = NewClip("CorrectClip", 1);
        clip->AddBinding("", AnimatedProperty::LocalPosition).m_X = AnimationCurve::Linear(0, 10, 1, 20);
        return Share(clip);
    }());
    c->AddState("Walk", HoldX("WalkClip", 5));
    c->AddTransition("Idle", "Correct").m_Conditions.push_back({"next", AnimatorConditionMode::If, 0});
    c->AddTransition("Idle", "Walk").m_Conditions.push_back({"walk", AnimatorConditionMode::If, 0});
    c->AddTransition("Walk", "Idle").m_Conditions.push_back({"walk", AnimatorConditionMode::IfNot, 0});
    // With an exit time and no condition, this fires by itself when the clip's single pass
    // completes.
    auto& back = c->AddTransition("Correct", "Idle");
    back.m_HasExitTime = true;
    back.m_ExitTime = 1;
    // An empty source name means any state, so "reset" can cut Correct short before its exit time.
    c->AddTransition("", "Idle").m_Conditions.push_back({"reset", AnimatorConditionMode::If, 0});
    return c;
}

TEST_F(AnimatorTest, TriggersAndBoolsDriveTransitionsAndTriggersAreConsumed) {
    Animator* a = MakeAnimator(OutcomeController());
    EXPECT_EQ(a->currentStateName(), "Idle");

    a->SetTrigger("next");
    // The 0.25 s of the step that takes a transition is not carried into the new state: Correct is
    // sampled at time 0, giving x = 10. The next 0.5 s gives 10 + 10 * 0.5 = 15.
    a->Evaluate(0.25f);
    EXPECT_EQ(a->currentStateName(), "Correct");
    EXPECT_FALSE(a->GetBool("next")) << "taking the transition consumes its trigger";
    EXPECT_FLOAT_EQ(X(a), 10) << "the new state's clip is sampled from its start in the same step";

    a->Evaluate(0.5f);
    EXPECT_FLOAT_EQ(X(a), 15);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Correct"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f);
    a->Evaluate(0.25f);
    EXPECT_EQ(a->currentStateName(), "Correct") << "0.75 of the pass: not at the exit time yet";
    // The state's time goes from 0.75 to 1, which reaches the exit time. Idle is sampled in the
    // same step, so x drops to 0.
    a->Evaluate(0.25f);
    EXPECT_EQ(a->currentStateName(), "Idle") << "exit time 1 reached";
    EXPECT_FLOAT_EQ(X(a), 0);

    a->SetBool("walk", true);
    a->Evaluate(0.25f);
    EXPECT_EQ(a->currentStateName(), "Walk");
    a->Evaluate(0.25f);
    EXPECT_EQ(a->currentStateName(), "Walk") << "a bool is not consumed";
    a->SetBool("walk", false);
    a->Evaluate(0.25f);
    EXPECT_EQ(a->currentStateName(), "Idle");

    a->SetTrigger("next");
    a->Evaluate(0.25f);
    // Correct has only just been entered, and after the next step its exit time of 1 is still out
    // of reach. Only the any-state transition can explain the return to Idle.
    a->SetTrigger("reset");
    a->Evaluate(0.25f);
    EXPECT_EQ(a->currentStateName(), "Idle") << "the any-state transition leaves Correct early";
    EXPECT_FALSE(a->GetBool("reset"));
}

TEST_F(AnimatorTest, ExitTimeBelowOnePassRecursEveryLoop) {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter("go", PT::Trigger);
    c->AddState("Loop", HoldX("LoopClip", 1, 1));
    c->AddState("Done", HoldX("DoneClip", 2, 1));
    auto& t = c->AddTransition("Loop", "Done");
    t.m_HasExitTime = true;
    // On a looping 1 s clip an exit time of 0.5 gives exit points at 0.5, 1.5, 2.5 and so on. The
    // transition also needs "go", so the trigger must be pending when one of those points is
    // crossed.
    t.m_ExitTime = 0.5f;
    t.m_Conditions.push_back({"go", AnimatorConditionMode::If, 0});
    Animator* a = MakeAnimator(c);

    a->Evaluate(0.75f);  // passes 0.5 with no trigger
    a->SetTrigger("go");
    // The trigger is pending here but stays unused, because a condition that holds is not enough
    // between exit points. It is still waiting when 1.5 is crossed in the next step.
    a->Evaluate(0.5f);  // 0.75 -> 1.25: no exit point in between
    EXPECT_EQ(a->currentStateName(), "Loop");
    a->Evaluate(0.5f);  // 1.25 -> 1.75 crosses 1.5
    EXPECT_EQ(a->currentStateName(), "Done");
}

TEST_F(AnimatorTest, RunsInTheAnimationPhaseOnlyWhileEnabled) {
    Animator* a = MakeAnimator(OutcomeController());
    a->SetTrigger("next");
    // No Evaluate call here: the world's step runs the animator. It takes the transition and
    // leaves Correct at time 0.
    world.Step(0.25f);
    EXPECT_EQ(a->currentStateName(), "Correct");

    a->SetEnabled(false);
    world.Step(0.25f);
    world.Step(0.25f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo().normalizedTime, 0) << "a disabled animator stands still";
    a->SetEnabled(true);
    // Time spent disabled is not caught up. After two skipped steps and one live one the time is
    // 0.25, not 0.75.
    world.Step(0.25f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f);
}

TEST_F(AnimatorTest, PlayJumpsToAStateAndRebindRestoresDefaults) {
    Animator* a = MakeAnimator(OutcomeController());
    a->SetBool("walk", true);
    // The second argument is a normalized start time. Evaluating with 0 then samples without
    // advancing, so x is 10 + 10 * 0.5 = 15. The walk bool has no effect, because no transition
    // out of Correct uses it.
    a->Play("Correct", 0.5f);
    a->Evaluate(0);
    EXPECT_EQ(a->currentStateName(), "Correct");
    EXPECT_FLOAT_EQ(X(a), 15);

    LogCapture log;
    // An unknown state name warns and leaves the current state in place.
    a->Play("Nowhere");
    EXPECT_EQ(a->currentStateName(), "Correct");
    EXPECT_EQ(log.Count(LogLevel::Warning, "'Nowhere'"), 1);

    // Undoes both changes made above: the jump to Correct and the walk bool, whose default is
    // false.
    a->Rebind();
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_FALSE(a->GetBool("walk"));
}

TEST_F(AnimatorTest, BadTransitionsAndDefaultStateWarnOnceAndTheRestWorks) {
    auto c = OutcomeController();
    c->SetName("HeroController");
    c->SetDefaultState("Sleeping");
    // Shares its trigger with the valid Idle to Correct transition, so the test also shows that a
    // transition to an unknown state does not block or use up "next".
    c->AddTransition("Idle", "Dance").m_Conditions.push_back({"next", AnimatorConditionMode::If, 0});
    c->AddTransition("Walk", "Idle").m_Conditions.push_back({"missingParam", AnimatorConditionMode::If, 0});
    // Fourth bad item, after the default state, the target 'Dance' and the parameter
    // 'missingParam'. It could never have a reason to fire, so it is reported instead of being
    // taken at once.
    c->AddTransition("Walk", "Correct");  // no condition, no exit time
    LogCapture log;
    Animator* a = MakeAnimator(c);
    // A second animator on the same controller adds no warnings: the count stays at 4, not 8.
    Animator* b = MakeAnimator(c);

    EXPECT_EQ(log.Count(LogLevel::Warning), 4) << "one per bad item, however many animators run it";
    EXPECT_EQ(log.Count(LogLevel::Warning, "'HeroController'"), 4);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "'Dance'"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "'Sleeping'"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "'missingParam'"));

    EXPECT_EQ(a->currentStateName(), "Idle") << "an unknown default state starts in the first";
    a->SetTrigger("next");
    a->Evaluate(0.25f);
    EXPECT_EQ(a->currentStateName(), "Correct") << "the sound transitions still work";
    b->SetBool("walk", true);
    b->Evaluate(0.25f);
    // The first step only enters Walk; this one gives the transitions out of Walk their chance.
    // The walk bool is still true, so the valid way back to Idle does not apply either.
    b->Evaluate(0.25f);
    EXPECT_EQ(b->currentStateName(), "Walk") << "the transition without a condition never fires";
}

TEST_F(AnimatorTest, ClipDrivesChildPropertiesAndSkipsAMissingPath) {
    GameObject* root = GameObject::Create("Prop");
    GameObject* body = GameObject::Create("Body", &root->transform());
    GameObject* lamp = GameObject::Create("Lamp", &body->transform());

    auto clip = NewClip("Bounce", 2, true);
    {
        auto& pos = clip->AddBinding("Body", AnimatedProperty::LocalPosition);
        pos.m_Y = AnimationCurve::Linear(0, 0, 2, 4);  // x and z keep their values
        auto& rot = clip->AddBinding("Body", AnimatedProperty::LocalRotation);
        rot.m_Y = AnimationCurve::Linear(0, 0, 2, 180);
        clip->AddBinding("Ghost", AnimatedProperty::LocalScale).m_X = AnimationCurve::Constant(0, 2, 3);
        // An empty path targets the animator's own object; the other paths are child names below
        // it, joined with slashes.
        auto& scale = clip->AddBinding("", AnimatedProperty::LocalScale);
        scale.m_X = scale.m_Y = scale.m_Z = AnimationCurve::Constant(0, 2, 2);
        auto& on = clip->AddBinding("Body/Lamp", AnimatedProperty::Active);
        // The curve falls from 1 to 0 over 2 s. At 0.5 s it is 0.75 and the lamp is on, at 1.5 s
        // it is 0.25 and the lamp is off.
        on.m_X = AnimationCurve::Linear(0, 1, 2, 0);  // on for the first half of each pass
    }
    // Set before any evaluation, so that x = 7 and z = -1 show whether axes without a curve are
    // left untouched.
    body->transform().SetLocalPosition({7, 0, -1});
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Bounce", Share(clip));
    auto* a = root->AddComponent<Animator>();
    a->SetRuntimeAnimatorController(Share(c));

    LogCapture log;
    a->Evaluate(0.5f);
    EXPECT_EQ(body->transform().localPosition(), Vector3(7, 1, -1));
    EXPECT_EQ(root->transform().localScale(), Vector3(2, 2, 2));
    EXPECT_TRUE(lamp->activeSelf());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "'Bounce'") && log.Has(LogLevel::Warning, "'Ghost'"));

    // At 1.5 s of 2 s, y is 4 * 0.75 = 3 and the turn is 180 * 0.75 = 135 degrees. The rotation is
    // compared by angle with a tolerance, as the components carry rounding.
    a->Evaluate(1.0f);
    EXPECT_EQ(body->transform().localPosition(), Vector3(7, 3, -1));
    EXPECT_NEAR(Quaternion::Angle(body->transform().localRotation(), Quaternion::Euler(0, 135, 0)), 0, 1e-3f);
    EXPECT_FALSE(lamp->activeSelf());

    a->Evaluate(1.0f);  // 2.5 s wraps to 0.5 s of the loop
    EXPECT_EQ(body->transform().localPosition(), Vector3(7, 1, -1));
    EXPECT_TRUE(lamp->activeSelf());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "the missing path is reported once";
}

TEST_F(AnimatorTest, ColourBindingsDriveTheRenderersOwnMaterial) {
    auto shared = std::make_shared<Material>();
    shared->SetName("Glow");
    shared->AddColor("_BaseColor", Color::white);
    GameObject* lamp = GameObject::Create("Lamp");
    GameObject::Create("Shade", &lamp->transform());  // no renderer
    auto* lit = lamp->AddComponent<MeshRenderer>();
    lit->SetSharedMaterial(AssetRef<Material>(shared));
    auto* other = GameObject::Create("OtherLamp")->AddComponent<MeshRenderer>();
    other->SetSharedMaterial(AssetRef<Material>(shared));

    auto clip = NewClip("Pulse", 1);
    // No material property is named here, and the colour that changes is "_BaseColor". At 0.5 s
    // red is 0.5, while the channels without a curve keep the white they had.
    clip->AddBinding("", AnimatedProperty::MaterialColor).m_X =
        AnimationCurve::Linear(0, 0, 1, 1);  // red only
    // This binding and the next cannot be applied, one for an unknown property and one for an
    // object without a renderer. Each gives one warning and neither stops the first binding.
    clip->AddBinding("", AnimatedProperty::MaterialColor).m_MaterialProperty = "_Missing";
    clip->AddBinding("Shade", AnimatedProperty::MaterialColor).m_Y = AnimationCurve::Constant(0, 1, 0);
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Pulse", Share(clip));
    auto* a = lamp->AddComponent<Animator>();
    a->SetRuntimeAnimatorController(Share(c));

    LogCapture log;
    a->Evaluate(0.5f);
    // The animated colour is read through material(), the renderer's own copy. The other lamp uses
    // the same shared material and must stay white.
    EXPECT_EQ(lit->material()->GetColor("_BaseColor"), Color(0.5f, 1, 1, 1));
    EXPECT_EQ(other->sharedMaterial()->GetColor("_BaseColor"), Color::white) << "the shared material stays";
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "'Pulse'") && log.Has(LogLevel::Warning, "'_Missing'"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "'Shade' has no material"));
}

TEST_F(AnimatorTest, ClipTimeWrapsWhenLoopingAndHoldsOtherwise) {
    struct Case {
        bool loop;
        double time;
        float expected;
    };
    // For a clip of 2 s, 3.5 holds at 2 without looping and wraps to 1.5 with it. A whole number
    // of passes, such as 4, lands on 0. A negative time gives 0 even when looping; it does not
    // count back from the end.
    const Case cases[] = {
        {false, 0.5, 0.5f}, {false, 3.5, 2.f}, {true, 3.5, 1.5f}, {true, 4, 0.f}, {true, -1, 0.f}};
    for (const Case& k : cases) {
        auto clip = NewClip("c", 2, k.loop);
        EXPECT_FLOAT_EQ(clip->WrapTime(k.time), k.expected) << "loop " << k.loop << " at " << k.time;
    }
    // A length of 0 counts as not set, so the length comes from the last key at 1.5 s.
    auto keyed = NewClip("keyed", 0);
    keyed->AddBinding("", AnimatedProperty::LocalPosition).m_Z = AnimationCurve::Linear(0, 0, 1.5f, 1);
    EXPECT_FLOAT_EQ(keyed->length(), 1.5f) << "without a set length, the last key ends the clip";
}

}  // namespace
