// A scroll view over a tall content rectangle: the range it moves in, and masked presses.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIInput.h"
#include "tests/engine/ui/UiScene.h"

namespace engine {
namespace {

class ScrollRectTest : public test::UiScene {
protected:
    // A 300 x 200 view at (50, 100) with a mask, and content anchored at its top, `height` tall,
    // with a button in its first 100 units from the top and one 150 units further down.
    void Build(float height) {
        Canvas::SetScreenSize(kScreen);
        Canvas* canvas = MakeCanvas("Canvas");
        view = MakeRect("View", canvas->transform(), 50, 100, 300, 200);
        view->AddComponent<RectMask2D>();
        scroll = view->AddComponent<ScrollRect>();
        GameObject* content = GameObject::Create("Content", &view->transform());
        auto* rt = content->AddComponent<RectTransform>();
        rt->SetAnchorMin({0, 1});
        rt->SetAnchorMax({1, 1});
        rt->SetPivot({0.5f, 1});
        rt->SetSizeDelta({0, height});
        contentRect = rt;
        scroll->SetContent(rt);
        top = AddButton("Top", content->transform(), 0, height - 100, 300, 100);
        lower = AddButton("Lower", content->transform(), 0, height - 350, 300, 100);
    }
    GameObject* AddButton(const std::string& name, Transform& parent, float x, float y, float w, float h) {
        GameObject* go = MakeRect(name, parent, x, y, w, h);
        go->AddComponent<Image>();
        go->AddComponent<Button>();
        return go;
    }
    std::string PressedAt(float x, float y) { return UIInput::PressAt({x, y}, kScreen).target; }

    GameObject* view = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* contentRect = nullptr;
    GameObject* top = nullptr;
    GameObject* lower = nullptr;
};

TEST_F(ScrollRectTest, ContentMovesWithinItsRangeOnly) {
    Build(540);
    EXPECT_FLOAT_EQ(scroll->scrollRange(), 340);
    scroll->ScrollBy(-50);
    EXPECT_FLOAT_EQ(scroll->scrollPosition(), 0) << "no gap above the first row";
    scroll->ScrollBy(200);
    EXPECT_FLOAT_EQ(scroll->scrollPosition(), 200);
    scroll->ScrollBy(1000);
    EXPECT_FLOAT_EQ(scroll->scrollPosition(), 340) << "no gap below the last row";
    contentRect->SetSizeDelta({0, 150});  // fewer rows: the content fits and goes back to the top
    scroll->LateUpdate();
    EXPECT_FLOAT_EQ(scroll->scrollRange(), 0);
    EXPECT_FLOAT_EQ(scroll->scrollPosition(), 0);
}

TEST_F(ScrollRectTest, OnlyWhatTheMaskShowsTakesPresses) {
    Build(540);
    // The view spans y 100..300; the lower button starts 350 below the content's top, out of view.
    EXPECT_EQ(PressedAt(100, 250), "Canvas/View/Content/Top");
    EXPECT_EQ(PressedAt(100, 10), "") << "under the view the lower button is masked away";
    scroll->ScrollBy(250);
    EXPECT_EQ(PressedAt(100, 250), "Canvas/View/Content/Lower");
    EXPECT_EQ(ScrollRect::FindAt({100, 250}, kScreen), scroll);
    EXPECT_EQ(ScrollRect::FindAt({10, 250}, kScreen), nullptr);
    view->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    EXPECT_EQ(ScrollRect::FindAt({100, 250}, kScreen), nullptr) << "a hidden screen does not scroll";
}

}  // namespace
}  // namespace engine
