// The character's per-stage clips and the triggers the outcome events fire, for both
// generations of the clip setter, and the level manager handing each loaded level's clips over.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/content/Resources.h"
#include "engine/scene/GameObject.h"
#include "game/anim/StageClipSetter.h"
#include "game/core/GameplayConductor.h"
#include "game/core/LevelManager.h"
#include "game/ui/PuzzleButtonsManager.h"
#include "tests/engine/anim/AnimTestUtil.h"
#include "tests/game/GameFixture.h"

using namespace quillo_test;
using engine::testing::NewClip;
using engine::testing::Share;
using ESM = EventSubscriptionManager;
using PT = engine::AnimatorControllerParameterType;
using Clip = engine::AssetRef<engine::AnimationClip>;

namespace {

// The tests tell clips apart by name alone, which is what Override returns.
Clip Named(const std::string& name) {
    return Clip(std::shared_ptr<const engine::AnimationClip>(NewClip(name, 1)));
}

// Stages whose six clips are called "s<stage>.<field>".
engine::AssetRef<AnimationData> Stages(int count) {
    // The six clips are given by position, so this order must follow the order of the fields in
    // AnimationData's entries. A count of 0 gives a valid asset with no stages, not a null one.
    auto data = std::make_shared<AnimationData>();
    for (int i = 0; i < count; ++i) {
        const std::string s = "s" + std::to_string(i) + ".";
        data->puzzleClips.push_back({Named(s + "walk"), Named(s + "wait"), Named(s + "correct"),
                                     Named(s + "incorrectStart"), Named(s + "incorrectConclusion"),
                                     Named(s + "premium")});
    }
    return Share(data);
}

// The tests call StartGame before MakeCharacter, because the character is the scene's own
// "Quillo". The setter thus appears after the first level load, and most tests hand it clips
// through InitializeAnimations.
class ClipSetterTest : public GameFixture {
protected:
    // The character's machine: one state per base clip, with the triggers and bools given.
    template <class Setter>
    Setter* MakeCharacter(std::vector<const char*> clips, std::vector<const char*> triggers,
                          std::vector<const char*> bools = {}) {
        // The machine has states but no transitions, so nothing uses up a trigger. What Pending
        // reports is therefore what the setter itself left set.
        auto c = std::make_shared<engine::AnimatorController>();
        for (const char* t : triggers) c->AddParameter(t, PT::Trigger);
        for (const char* b : bools) c->AddParameter(b, PT::Bool);
        for (const char* name : clips) c->AddState(name, Named(name));
        engine::GameObject* go = engine::GameObject::Find("Quillo");
        // Inactive while the parts are added, so that the setter first becomes active with the
        // animator and its controller in place.
        go->SetActive(false);
        anim = go->AddComponent<engine::Animator>();
        anim->SetRuntimeAnimatorController(Share(c));
        auto* setter = go->AddComponent<Setter>();
        go->SetActive(true);
        return setter;
    }
    // The triggers now set, in parameter order.
    std::vector<std::string> Pending() const {
        // A trigger is read like a bool here: true means set and not yet consumed. Bool parameters
        // are left out.
        std::vector<std::string> out;
        for (const auto& p : anim->parameters())
            if (p.type() == PT::Trigger && anim->GetBool(p.name())) out.push_back(p.name());
        return out;
    }
    // `slot` is the name of a base clip, not of a stage field. The setter must have a layer; a
    // slot with nothing written to it gives "".
    std::string Override(const StageClipSetterBase& s, const char* slot) const {
        const Clip c = s.overrideLayer()->GetOverride(std::string_view(slot));
        return c ? c->name() : "";
    }
    GameplayConductor* Conductor() { return world.FindObjectOfType<GameplayConductor>(); }

    engine::Animator* anim = nullptr;
    // PremiumStart has to stay at index 4, since the first test removes it by position.
    const std::vector<const char*> kSlots2 = {
        "Walk", "CorrectStart", "IncorrectStart", "IncorrectConclusion", "PremiumStart", "Idle"};
    const std::vector<const char*> kTriggers2 = {
        "toPremiumStart", "toCorrectStart", "toWalk", "toIdle", "toIncorrectStart", "toIncorrectConclusion"};
};

TEST_F(ClipSetterTest, StagesWriteTheirSixClipsIntoTheLayerAndStagesPastTheEndChangeNothing) {
    StartGame();
    // No "PremiumStart" clip in this machine: that slot is skipped, the others are written.
    std::vector<const char*> slots = kSlots2;
    slots.erase(slots.begin() + 4);
    auto* s = MakeCharacter<n_StageClipSetter>(slots, kTriggers2);
    ASSERT_NE(s->overrideLayer(), nullptr);
    EXPECT_EQ(anim->runtimeAnimatorController().Get(), s->overrideLayer()) << "the layer is installed";

    // Kept in a variable so that its address can be compared. An asset without stages is still
    // stored, but it writes no slot.
    const auto empty = Stages(0);
    s->InitializeAnimations(empty);
    EXPECT_EQ(s->stageClips(), empty.Get());
    EXPECT_EQ(Override(*s, "Walk"), "");

    s->InitializeAnimations(Stages(2));
    // The slot names differ from the field names: the stage's wait clip goes into Idle.
    EXPECT_EQ(Override(*s, "Idle"), "s0.wait");
    EXPECT_EQ(Override(*s, "CorrectStart"), "s0.correct");
    EXPECT_EQ(Override(*s, "IncorrectStart"), "s0.incorrectStart");
    EXPECT_EQ(Override(*s, "IncorrectConclusion"), "s0.incorrectConclusion");
    EXPECT_EQ(Override(*s, "Walk"), "s0.walk");

    LevelManager::Instance()->ProceedToNextPuzzle();  // the walk begins: stage 0 -> 1 at its end
    // 200 frames are 3.125 seconds, longer than the default delay of 0.5 plus movement of 2
    // seconds that WriteLevel gives each entry.
    Step(200);
    ASSERT_EQ(LevelManager::Instance()->CurrentPuzzle(), 1);
    s->LevelLoad();  // the handler alone: the raise would reload the level as well
    EXPECT_EQ(Override(*s, "Walk"), "s1.walk");
    LevelManager::Instance()->ProceedToNextPuzzle();
    Step(200);  // stage 2: past the two entries
    ESM::Raise(&ESM::OnAnimationCorrectStart);
    EXPECT_EQ(Override(*s, "Walk"), "s1.walk") << "the clips stay";
    EXPECT_EQ(Pending(), std::vector<std::string>{"toCorrectStart"}) << "the trigger still fires";
}

// The premium choice only changes which trigger the next correct start fires. The sequence shows
// that it is spent at the delay end, cleared by either reset, and untouched by a level load.
TEST_F(ClipSetterTest, SecondGenerationRemembersThePremiumChoiceUntilTheDelayEndOrAReset) {
    StartGame();
    auto* s = MakeCharacter<n_StageClipSetter>(kSlots2, kTriggers2);
    s->InitializeAnimations(Stages(3));
    ESM::Raise(&ESM::OnPremiumButtonPressed);
    ESM::Raise(&ESM::OnAnimationCorrectStart);
    EXPECT_EQ(Pending(), std::vector<std::string>{"toPremiumStart"});
    // Clears the premium flag and replaces toPremiumStart with toWalk. The same correct start
    // raised next therefore fires toCorrectStart.
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    EXPECT_FALSE(s->IsPremium());
    EXPECT_EQ(Pending(), std::vector<std::string>{"toWalk"}) << "one trigger pending at a time";
    ESM::Raise(&ESM::OnAnimationCorrectStart);
    EXPECT_EQ(Pending(), std::vector<std::string>{"toCorrectStart"});

    for (const ESM::Event reset : {&ESM::OnLevelReset, &ESM::OnPuzzleReset}) {
        // Set again in each round, as the reset before it has cleared the flag.
        ESM::Raise(&ESM::OnPremiumButtonPressed);
        ESM::Raise(reset);  // before the delay end
        EXPECT_FALSE(s->IsPremium()) << ESM::EventName(reset);
        EXPECT_EQ(Pending(), std::vector<std::string>{"toIdle"});
    }
    ESM::Raise(&ESM::OnPremiumButtonPressed);
    s->LevelLoad();
    EXPECT_TRUE(s->IsPremium()) << "a level load keeps it";
    // The premium flag is still set here, yet the incorrect path fires its own triggers.
    ESM::Raise(&ESM::OnAnimationIncorrectStart);
    ESM::Raise(&ESM::OnAnimationIncorrectDelayEnd);
    EXPECT_EQ(Pending(), std::vector<std::string>{"toIncorrectConclusion"});
}

TEST_F(ClipSetterTest, FirstGenerationDrivesBoolsAndItsOwnTriggers) {
    StartGame();
    // "Premium" is both a clip slot and a bool parameter. Override reads the first and GetBool the
    // second.
    auto* s = MakeCharacter<StageClipSetter>(
        {"Walk", "Correct", "Incorrect", "IncorrectConclusion", "Premium", "Wait"},
        {"next", "wait", "fail", "failConclusion", "ResetLevel", "ResetPuzzle"}, {"walkBool", "Premium"});
    s->InitializeAnimations(Stages(2));
    EXPECT_EQ(Override(*s, "Wait"), "s0.wait");
    EXPECT_EQ(Override(*s, "Correct"), "s0.correct");
    EXPECT_EQ(Override(*s, "Premium"), "s0.premium");

    ESM::Raise(&ESM::OnAnimationIncorrectStart);
    ESM::Raise(&ESM::OnAnimationIncorrectDelayEnd);
    EXPECT_EQ(Pending(), std::vector<std::string>{"failConclusion"}) << "the unconsumed fail is dropped";
    // The choice lives in the animator's bool, and unlike in the second generation a reset does
    // not clear it.
    ESM::Raise(&ESM::OnPremiumButtonPressed);
    ESM::Raise(&ESM::OnLevelReset);
    EXPECT_TRUE(anim->GetBool("Premium")) << "resets leave the premium choice";
    EXPECT_EQ(Pending(), std::vector<std::string>{"ResetLevel"});
    // A correct start fires "next" even with Premium set; here the bool, not a separate trigger,
    // carries the choice.
    ESM::Raise(&ESM::OnAnimationCorrectStart);
    EXPECT_EQ(Pending(), std::vector<std::string>{"next"});
    // The delay end does two things: it drops the premium bool and raises walkBool, which stays up
    // until the walk is finished.
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    EXPECT_FALSE(anim->GetBool("Premium"));
    EXPECT_TRUE(anim->GetBool("walkBool"));
    ESM::Raise(&ESM::OnAnimationCorrectFinished);
    EXPECT_FALSE(anim->GetBool("walkBool"));
    EXPECT_EQ(Pending(), std::vector<std::string>{"wait"});
    ESM::Raise(&ESM::OnPuzzleReset);
    EXPECT_EQ(Pending(), std::vector<std::string>{"ResetPuzzle"});
}

TEST_F(ClipSetterTest, LevelLoadsHandOverTheLevelsClipsAndAWalkBringsTheNextStagesHalfASecondLater) {
    // L1 carries its clips: an asset of two stages, with the walk clips named.
    Write("Data/L1_Anim.json", R"({"type": "AnimationData", "puzzleClips": [{}, {}]})");
    // Reads back the level that SetUp wrote and patches it. This must come before StartGame, which
    // loads L1.
    std::ifstream in(root / "Levels/L1.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string level = text.str();
    // Replacing zero characters inserts the text in front of the key. Its trailing comma keeps the
    // JSON valid.
    level.replace(level.find("\"m_LevelPuzzleData\""), 0, R"("m_LevelAnimationData": "Data/L1_Anim", )");
    Write("Levels/L1.json", level);
    StartGame();
    auto* s = MakeCharacter<n_StageClipSetter>(kSlots2, kTriggers2);
    EXPECT_EQ(s->stageClips(), nullptr) << "created after the first load";
    Conductor()->PlayLevel();
    Step();
    ESM::Raise(&ESM::OnLevelReset);  // reloads L1, as the pause button's reset does
    ASSERT_NE(s->stageClips(), nullptr);
    // Pointers are compared, so the setter must hold the very asset that the path resolves to, not
    // a copy.
    EXPECT_EQ(s->stageClips(), engine::Resources::Load<AnimationData>("Data/L1_Anim").Get());

    // Stage clips of our own, to see when each stage is applied.
    s->InitializeAnimations(Stages(3));
    Conductor()->PlayLevel();
    ASSERT_TRUE(RunUntil("OnAnimationCorrectFinished"));
    // RunUntil returns at the end of the frame that raised the event, so this is the time the half
    // second counts from.
    const double finished = world.time();
    EXPECT_EQ(Pending(), std::vector<std::string>{"toIdle"});
    EXPECT_EQ(Override(*s, "Walk"), "s0.walk");
    // Half a second is 32 frames: the first 31 must still show stage 0, and the last one is left
    // out of the inner check because the clip changes there. The 1e-9 absorbs rounding in the
    // summed time.
    while (world.time() < finished + 0.5 - 1e-9) {
        Step();
        if (world.time() < finished + 0.5 - 1e-9) {
            EXPECT_EQ(Override(*s, "Walk"), "s0.walk") << world.time();
        }
    }
    EXPECT_EQ(Override(*s, "Walk"), "s1.walk") << "the stage the walk reached, half a second on";
}

// Uses a bare world without the game fixture. The log capture is created before the component,
// because the warning comes while it is being added.
TEST(ClipSetterWithoutAnimatorTest, WarnsOnceAndItsHandlersDoNothing) {
    engine::World world;
    engine::LogCapture log;
    auto* s = engine::GameObject::Create("Prop")->AddComponent<n_StageClipSetter>();
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "no animator")) << "said when created";
    s->InitializeAnimations(Stages(1));
    s->CorrectStart();
    s->CorrectFinished();
    // One second is longer than the half-second delay of a stage change, so a change left waiting
    // by CorrectFinished would come due in this step.
    world.Step(1);
    EXPECT_EQ(s->overrideLayer(), nullptr);
}

}  // namespace
