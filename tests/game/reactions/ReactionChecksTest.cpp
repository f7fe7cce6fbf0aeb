// The content checker's look at the reactions of each level: stages past the level's end,
// unset required references and triggers the state machine lacks, each at its JSON Pointer.
#include <gtest/gtest.h>

#include "engine/content/ContentFiles.h"
#include "engine/content/Resources.h"
#include "game/reactions/ReactionChecks.h"
#include "tests/game/GameFixture.h"

using namespace quillo_test;

namespace {

class ReactionChecksTest : public GameFixture {};

TEST_F(ReactionChecksTest, EachBadReactionOfALevelIsAWarningAtItsPointerAndGoodOnesPass) {
    // A clip for the Idle state, so that the controller's own reference resolves.
    Write("Anim/Still.json", R"({"type": "AnimationClip", "m_Length": 1})");
    // Two triggers and a Bool: 'shut' exists in the state machine but is no trigger, so a reaction
    // that wants to fire it must be reported just like one with an unknown name.
    Write("Anim/Door.json", R"({"type": "AnimatorController", "m_Parameters": [
        {"m_Name": "open", "m_Type": "Trigger"}, {"m_Name": "toIdle", "m_Type": "Trigger"},
        {"m_Name": "shut", "m_Type": "Bool"}], "m_States": [{"m_Name": "Idle", "m_Clip": "Anim/Still"}]})");
    Write("Data/Hi.json", R"({"type": "LanguageData", "m_Languages": ["Hi"]})");
    // L1's data: the walk and two puzzles, so stages 0 to 2.
    Write("Levels/Staged.json", R"({"type": "Template", "root": {"name": "Staged", "components": [
        {"type": "CompleteLevelData", "m_LevelPuzzleData": "Data/L1_Puzzles"}],
      "children": [
        {"name": "Door", "id": "door", "components": [{"type": "Animator", "m_Controller": "Anim/Door"},
                                                      {"type": "AnimatorInterface"}]},
        {"name": "Fine", "components": [
            {"type": "DelegateTriggerAnimator", "puzzleNumber": 2, "anim": "#door:Animator", "trigger": "open"},
            {"type": "DelegateResetter", "resettableAnimator": "#door:AnimatorInterface", "animResetTrigger": "open"},
            {"type": "DelegateDialogue", "m_TextDialogue": "Data/Hi", "m_DialogBox": null}]},
        {"name": "Late", "components": [{"type": "DelegateToggleObject", "puzzleNumber": 3}]},
        {"name": "Knock", "components": [
            {"type": "DelegateTriggerAnimator", "anim": "#door:Animator", "trigger": "knock"},
            {"type": "DelegateResetter", "resettableAnimator": "#door:AnimatorInterface", "animResetTrigger": "shut"},
            {"type": "DelegateTriggerAnimator", "anim": "#door", "trigger": ""}]}]}})");
    // No game is started: the checker works from the files alone. Its list is compared whole, so a
    // warning about a correct reaction, such as the first two of Fine, would fail the test as
    // surely as a missing one.
    const std::vector<engine::Problem> problems = CheckLevelReactions();
    std::vector<std::string> seen;
    for (const engine::Problem& p : problems) {
        EXPECT_EQ(p.level, engine::ProblemLevel::Warning);
        EXPECT_EQ(p.file, engine::detail::DisplayPath("Levels/Staged.json"));
        seen.push_back(p.pointer + " " + p.message);
    }
    // The pointers count children from 0 in the order of the file: Door is 0, Fine 1, Late 2 and
    // Knock 3.
    const std::string fine = "/root/children/1/components/";
    const std::string knock = "/root/children/3/components/";
    // The expected order follows the file, not the kind of problem. A bad value is reported at its
    // own property, as for puzzleNumber 3 where the stages end at 2, while an unset reference or
    // an empty trigger name is reported at the component. The stage 2 of Fine is the last valid
    // one and passes.
    EXPECT_EQ(
        seen,
        (std::vector<std::string>{
            fine + "2 DelegateDialogue on 'Fine': the required reference 'm_DialogBox' is unset",
            "/root/children/2/components/0/puzzleNumber DelegateToggleObject on 'Late': stage 3 is past "
            "the level's 3 stages (0 to 2); it never acts",
            knock + "0/trigger DelegateTriggerAnimator on 'Knock': the state machine 'Anim/Door.json' has no "
                    "trigger 'knock'",
            knock +
                "1/animResetTrigger DelegateResetter on 'Knock': the state machine 'Anim/Door.json' has no "
                "trigger 'shut'",
            knock + "2 DelegateTriggerAnimator on 'Knock': 'trigger' names no trigger"}));
}

}  // namespace
