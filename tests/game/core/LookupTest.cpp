// Level lookups past the end of the list, and the choice panel's fade against a short walk.
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/GameplayConductor.h"
#include "game/core/LevelAux.h"
#include "game/ui/PuzzleButtonsManager.h"
#include "tests/game/GameFixture.h"

using namespace quillo_test;

namespace {

TEST(LevelLookupTest, IndicesPastTheEndTakeTheDefaults) {
    engine::World world;
    auto* aux = engine::GameObject::Create("levels")->AddComponent<LevelNameAndTuningAux>();
    for (int i = 0; i < 3; ++i)
        aux->m_Levels.emplace_back(std::make_shared<const LevelNameAndTuningData>());
    EXPECT_EQ(aux->GetAllLevels(), 3);
    EXPECT_EQ(aux->ContinueTime(3), 5);
    EXPECT_EQ(aux->GetSkyboxColor(3), (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(aux->GetSkyboxColor(0), (engine::Color{0, 0, 0, 0}));
    EXPECT_EQ(aux->GetLightColor(3), (engine::Color{1, 0.9784f, 0.9198f, 1}));
    EXPECT_EQ(aux->GetEndCard(3), "You're waseome!!!");
    EXPECT_FALSE(aux->HasQuilloBodyOverride(3));
    EXPECT_FALSE(aux->HasQuilloFaceOverride(-1));
    EXPECT_EQ(aux->GetQuilloDialog(3, 1), LevelNameAndTuningAux::kPlaceholderDialog);
    EXPECT_EQ(aux->GetQuilloDialogSize(3, 1), (engine::Vector3{1, 1, 1}));
    // Puzzle 0 (the opening walk) and negative levels have no dialog, and nothing reads index -1.
    EXPECT_FALSE(aux->CheckIfHasQuilloDialog(0, 0));
    EXPECT_FALSE(aux->CheckIfHasQuilloDialog(-1, 1));
    EXPECT_EQ(aux->GetQuilloDialog(0, 0), "");
}

class PanelTest : public GameFixture {};

TEST_F(PanelTest, AWalkShorterThanTheFadeStillShowsTheNextPanel) {
    // Puzzle walks of 0.5 s: the one-second fade after a check mark would still be running.
    WriteLevel("L1", {"A", "A"}, 0.25f, 0.5f);
    StartGame();
    world.FindObjectOfType<GameplayConductor>()->PlayLevel();
    ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    PuzzleButtonsManager* buttons = PuzzleButtonsManager::Instance();
    buttons->OptionA();
    ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    Step(8);
    EXPECT_FLOAT_EQ(buttons->ButtonsGroup()->alpha(), 1.f);
    EXPECT_TRUE(buttons->ButtonsGroup()->interactable());
}

}  // namespace
