// Presses by screen point and by object path: which widget is on top, and when canvas groups
// and interactable flags let a press through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIInput.h"
#include "tests/engine/ui/UiScene.h"

namespace engine {
namespace {

// Counts presses of the buttons it listens to, in order.
class PressLog : public Behaviour {
public:
    void OnA() { presses.push_back("A"); }
    void OnB() { presses.push_back("B"); }
    std::vector<std::string> presses;
};

class UIInputTest : public test::UiScene {
protected:
    // Canvas / Menu (group) / Panel (group) / PlayButton (image + button), the button at
    // (100, 100) size 200 x 100.
    void SetUp() override {
        canvas = MakeCanvas("Canvas");
        GameObject* menu = MakeStretched("Menu", canvas->transform());
        outer = menu->AddComponent<CanvasGroup>();
        GameObject* panel = MakeStretched("Panel", menu->transform());
        inner = panel->AddComponent<CanvasGroup>();
        button = AddButton("PlayButton", panel->transform(), 100, 100, 200, 100);
        log = GameObject::Create("Log")->AddComponent<PressLog>();
        button->onClick += {log, &PressLog::OnA};
    }

    Button* AddButton(const std::string& name, Transform& parent, float x, float y, float w, float h) {
        GameObject* go = MakeRect(name, parent, x, y, w, h);
        go->AddComponent<Image>();
        return go->AddComponent<Button>();
    }

    PressResult PressPoint(float x, float y) { return UIInput::PressAt({x, y}, kScreen); }

    Canvas* canvas = nullptr;
    CanvasGroup* outer = nullptr;
    CanvasGroup* inner = nullptr;
    Button* button = nullptr;
    PressLog* log = nullptr;
};

TEST_F(UIInputTest, PressIsDeliveredOnlyWhenEveryGroupAboveAllowsIt) {
    struct Case {
        const char* what;
        bool outerInteractable, outerBlocks, innerInteractable, innerBlocks;
        PressStatus byPath;
        PressStatus byPoint;  // a group that blocks no raycasts lets the point through to nothing
    };
    const Case cases[] = {
        {"all allow", true, true, true, true, PressStatus::Delivered, PressStatus::Delivered},
        {"outer not interactable", false, true, true, true, PressStatus::GroupNotInteractable,
         PressStatus::GroupNotInteractable},
        {"inner not interactable", true, true, false, true, PressStatus::GroupNotInteractable,
         PressStatus::GroupNotInteractable},
        {"outer blocks no raycasts", true, false, true, true, PressStatus::GroupNotBlocking,
         PressStatus::NotFound},
        {"inner blocks no raycasts", true, true, true, false, PressStatus::GroupNotBlocking,
         PressStatus::NotFound},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        outer->SetInteractable(k.outerInteractable);
        outer->SetBlocksRaycasts(k.outerBlocks);
        inner->SetInteractable(k.innerInteractable);
        inner->SetBlocksRaycasts(k.innerBlocks);
        log->presses.clear();

        const PressResult byPath = UIInput::Press("Canvas/Menu/Panel/PlayButton");
        EXPECT_EQ(byPath.status, k.byPath) << byPath.reason;
        const PressResult byPoint = PressPoint(150, 150);
        EXPECT_EQ(byPoint.status, k.byPoint) << byPoint.reason;

        const size_t delivered = (k.byPath == PressStatus::Delivered) + (k.byPoint == PressStatus::Delivered);
        EXPECT_EQ(log->presses.size(), delivered);
        EXPECT_EQ(button->IsInteractable(), k.outerInteractable && k.innerInteractable);
    }
}

TEST_F(UIInputTest, RefusalNamesTheGroupThatRefused) {
    outer->SetInteractable(false);
    inner->SetInteractable(false);
    const PressResult r = UIInput::Press("Canvas/Menu/Panel/PlayButton");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.target, "Canvas/Menu/Panel/PlayButton");
    // The nearest refusing group is the one to fix.
    EXPECT_NE(r.reason.find("'Panel'"), std::string::npos) << r.reason;
}

TEST_F(UIInputTest, IgnoreParentGroupsAndDisabledGroupsDoNotHoldThePressBack) {
    outer->SetInteractable(false);
    inner->SetIgnoreParentGroups(true);
    EXPECT_TRUE(UIInput::Press("Canvas/Menu/Panel/PlayButton"));
    inner->SetIgnoreParentGroups(false);
    outer->SetEnabled(false);
    EXPECT_TRUE(PressPoint(150, 150));
    EXPECT_EQ(log->presses.size(), 2u);
}

TEST_F(UIInputTest, ButtonStateAndObjectLookupRefusals) {
    GameObject* label = MakeRect("Label", canvas->transform(), 0, 0, 10, 10);
    label->AddComponent<Image>();
    GameObject* hidden = MakeRect("Hidden", canvas->transform(), 0, 0, 10, 10);
    hidden->AddComponent<Button>();
    hidden->SetActive(false);

    EXPECT_EQ(UIInput::Press("Canvas/Nope").status, PressStatus::NotFound);
    EXPECT_EQ(UIInput::Press("Canvas//Menu").status, PressStatus::NotFound);
    EXPECT_EQ(UIInput::Press("").status, PressStatus::NotFound);
    EXPECT_EQ(UIInput::Press("Canvas/Hidden").status, PressStatus::Inactive);
    EXPECT_EQ(UIInput::Press("Canvas/Label").status, PressStatus::NoHandler);
    // A plain name finds the object anywhere, as a path from the root does.
    EXPECT_EQ(UIInput::Press("PlayButton").status, PressStatus::Delivered);
    EXPECT_EQ(UIInput::Press("/Canvas/Menu/Panel/PlayButton").status, PressStatus::Delivered);

    button->SetInteractable(false);
    EXPECT_EQ(UIInput::Press("PlayButton").status, PressStatus::NotInteractable);
    EXPECT_EQ(PressPoint(150, 150).status, PressStatus::NotInteractable);
    button->SetInteractable(true);
    button->SetEnabled(false);
    EXPECT_EQ(UIInput::Press("PlayButton").status, PressStatus::NotInteractable);
    // Pressed directly in code, a button applies the same rule.
    button->Press();
    EXPECT_EQ(log->presses.size(), 2u);
}

TEST_F(UIInputTest, PathPrefersTheActiveOfTwoSameNamedObjects) {
    GameObject* first = MakeRect("Twin", canvas->transform(), 0, 0, 10, 10);
    first->AddComponent<Button>();
    first->SetActive(false);
    Button* second = AddButton("Twin", canvas->transform(), 0, 0, 10, 10);
    second->onClick += {log, &PressLog::OnB};
    EXPECT_TRUE(UIInput::Press("Canvas/Twin"));
    EXPECT_EQ(log->presses, std::vector<std::string>{"B"});
}

TEST_F(UIInputTest, TopMostGraphicTakesThePress) {
    Transform& panel = inner->transform();
    // A later sibling overlapping the play button is on top where they overlap.
    Button* later = AddButton("Later", panel, 250, 100, 100, 100);
    later->onClick += {log, &PressLog::OnB};
    EXPECT_EQ(PressPoint(275, 150).target, "Canvas/Menu/Panel/Later");
    EXPECT_EQ(PressPoint(150, 150).target, "Canvas/Menu/Panel/PlayButton");
    // Borders count as inside; outside is nothing.
    EXPECT_TRUE(PressPoint(100, 100));
    EXPECT_EQ(PressPoint(99, 150).status, PressStatus::NotFound);
    EXPECT_EQ(log->presses, (std::vector<std::string>{"B", "A", "A"}));

    // A canvas with a higher sort order is on top, though created later and hierarchy-first.
    Canvas* popup = MakeCanvas("Popup", 5);
    Button* modal = AddButton("Modal", popup->transform(), 0, 0, 400, 800);
    modal->onClick += {log, &PressLog::OnB};
    EXPECT_EQ(PressPoint(150, 150).target, "Popup/Modal");
    // Lowering it puts the first canvas on top again.
    popup->SetSortingOrder(-1);
    EXPECT_EQ(PressPoint(150, 150).target, "Canvas/Menu/Panel/PlayButton");
    // Equal order: the canvas created later draws last, on top.
    popup->SetSortingOrder(0);
    EXPECT_EQ(PressPoint(150, 150).target, "Popup/Modal");
    // A disabled canvas neither draws nor takes presses.
    popup->SetEnabled(false);
    EXPECT_EQ(PressPoint(150, 150).target, "Canvas/Menu/Panel/PlayButton");
}

TEST_F(UIInputTest, PlainGraphicOnTopBlocksUnlessItIsNoRaycastTarget) {
    GameObject* shade = MakeStretched("Shade", canvas->transform());
    Image* img = shade->AddComponent<Image>();
    PressResult r = PressPoint(150, 150);
    EXPECT_EQ(r.status, PressStatus::NoHandler);
    EXPECT_EQ(r.target, "Canvas/Shade");
    img->SetRaycastTarget(false);
    EXPECT_TRUE(PressPoint(150, 150));
    img->SetRaycastTarget(true);
    // A group that blocks no raycasts lets presses through to what is below.
    shade->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    EXPECT_TRUE(PressPoint(150, 150));
    EXPECT_EQ(log->presses.size(), 2u);
}

TEST_F(UIInputTest, PressOnAChildGraphicReachesTheButtonAbove) {
    GameObject* caption = MakeStretched("Caption", button->transform());
    caption->AddComponent<Image>();
    const PressResult r = PressPoint(150, 150);
    EXPECT_TRUE(r);
    EXPECT_EQ(r.target, "Canvas/Menu/Panel/PlayButton");
    EXPECT_EQ(UIInput::RaycastAll({150, 150}, kScreen).size(), 2u);
    EXPECT_EQ(UIInput::Raycast({150, 150}, kScreen)->gameObject().name(), "Caption");
}

TEST_F(UIInputTest, ListenersAddedAndRemovedAndBoundCallsRunFirst) {
    if (!TypeRegistry::FindByName("UIInputTest.PressLog")) {
        RegisterOperation(RegisterType<PressLog>("UIInputTest.PressLog"), "OnB", &PressLog::OnB);
    }
    PressLog* bound = GameObject::Create("Bound")->AddComponent<PressLog>();
    OperationCall call;
    call.target = bound;
    call.operation = "OnB";
    button->SetBoundCalls({call});
    // The bound call and the code listener write to one log, so it shows their order.
    button->onClick -= {log, &PressLog::OnA};
    button->onClick += {bound, &PressLog::OnA};
    EXPECT_TRUE(UIInput::Press("PlayButton"));
    EXPECT_EQ(bound->presses, (std::vector<std::string>{"B", "A"}));
    EXPECT_TRUE(log->presses.empty());
}

TEST_F(UIInputTest, DisabledTintFollowsTheGroupsAbove) {
    Image* img = button->GetComponent<Image>();
    EXPECT_EQ(button->targetGraphic(), img);  // taken from its own object
    EXPECT_EQ(img->tint(), button->colors().m_NormalColor);
    outer->SetInteractable(false);
    EXPECT_EQ(img->tint(), button->colors().m_DisabledColor);
    outer->SetInteractable(true);
    EXPECT_EQ(img->tint(), button->colors().m_NormalColor);
    // Alphas multiply down the tree into the colour as drawn.
    outer->SetAlpha(0.5f);
    inner->SetAlpha(0.5f);
    img->SetColor({1, 0, 0, 0.8f});
    EXPECT_EQ(img->GetDisplayColor(), (Color{1, 0, 0, 0.2f}));
    outer->SetAlpha(7);
    EXPECT_FLOAT_EQ(outer->alpha(), 1);
    outer->SetAlpha(NAN);
    EXPECT_FLOAT_EQ(outer->alpha(), 0);
}

}  // namespace
}  // namespace engine
