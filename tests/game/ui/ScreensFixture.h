#pragma once
// The gameplay world with its screens, countdown, progress bar, currency and level grid.
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameplayConductor.h"
#include "game/core/LevelManager.h"
#include "game/ui/PuzzleButtonsManager.h"
#include "tests/game/GameFixture.h"

namespace quillo_test {

class ScreensFixture : public GameFixture {
protected:
    ScreensFixture() { withScreens = true; }

    GameplayConductor* Conductor() { return world.FindObjectOfType<GameplayConductor>(); }
    PuzzleButtonsManager* Buttons() { return PuzzleButtonsManager::Instance(); }
    LevelManager* Level() { return LevelManager::Instance(); }

    engine::GameObject* Obj(const std::string& path) {
        engine::GameObject* o = engine::GameObject::Find(path);
        if (!o) ADD_FAILURE() << "no active object " << path;
        return o;
    }
    template <class T>
    T* Get(const std::string& path) {
        engine::GameObject* o = Obj(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    std::string TextOf(const std::string& path) {
        engine::Text* t = Get<engine::Text>(path);
        return t ? t->text() : "<no text>";
    }
    // Shown: full alpha, interactable and taking presses.
    bool Shown(const std::string& path) {
        engine::CanvasGroup* g = Get<engine::CanvasGroup>(path);
        return g && g->alpha() == 1.f && g->interactable() && g->blocksRaycasts();
    }
    bool Hidden(const std::string& path) {
        engine::CanvasGroup* g = Get<engine::CanvasGroup>(path);
        return g && g->alpha() == 0.f && !g->interactable() && !g->blocksRaycasts();
    }

    // From the main menu: plays the opening walk until the first choice is offered.
    void PlayToFirstPuzzle() {
        Conductor()->PlayLevel();
        ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    }
    // Answers every remaining puzzle of a level whose puzzles all want option A.
    void FinishLevelWithA() {
        while (Level()->HasButtonData()) {
            Buttons()->OptionA();
            ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
        }
    }
    // A wrong answer at the current puzzle (which wants A), played out to the continue offer.
    void AnswerWrong() { AnswerWrongWith(&PuzzleButtonsManager::OptionB); }
    void AnswerWrongWith(void (PuzzleButtonsManager::*option)()) {
        (Buttons()->*option)();
        ASSERT_TRUE(RunUntil("OnAnimationIncorrectFinished"));
    }
    // n levels L1..Ln whose puzzles all want A.
    void WriteLevelsOfA(int n, int puzzles = 1) {
        for (int i = 1; i <= n; ++i) WriteLevel("L" + std::to_string(i), std::vector<std::string>(puzzles, "A"));
    }
};

}  // namespace quillo_test
