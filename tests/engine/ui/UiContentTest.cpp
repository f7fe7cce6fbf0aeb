// A menu read from a content file: registered fields, bound calls and presses on the result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/EngineTypes.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/runtime/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIInput.h"
#include "tests/engine/platform/TempDir.h"
#include "tests/engine/ui/UiScene.h"

namespace engine {
namespace {

// Follows a menu from JSON text to working widgets. The fixture writes this template to a
// temporary folder and points Resources there; the test loads it, instantiates it and checks the
// fields that were read. Play starts out locked by its parent's group, so a press is refused until
// that group's field is changed through the registry. The next press then runs the bound calls,
// whose effects show on the two sibling objects.
constexpr const char* kMenu = R"({"type": "Template", "root": {
  "name": "Canvas",
  "components": [{"type": "RectTransform"},
                 {"type": "Canvas", "m_ScaleMode": "ConstantPixelSize", "m_SortingOrder": 2}],
  "children": [{
    "name": "Menu",
    "components": [{"type": "RectTransform", "m_AnchorMin": [0, 0], "m_AnchorMax": [1, 1],
                    "m_SizeDelta": [0, 0]},
                   {"type": "CanvasGroup", "m_Interactable": false}],
    "children": [
      {"name": "Play", "components": [
        {"type": "RectTransform", "m_AnchorMin": [0, 0], "m_AnchorMax": [0, 0], "m_Pivot": [0, 0],
         "m_AnchoredPosition": [100, 100], "m_SizeDelta": [200, 100]},
        {"type": "Image", "m_Color": "#FF000080", "m_Type": "Filled", "m_FillMethod": "Horizontal",
         "m_FillAmount": 0.5},
        {"type": "Button", "m_Colors": {"m_DisabledColor": "#00000080"},
         "m_OnClick": [{"target": "Canvas/Menu/Mute", "operation": "SetIsOn", "arg": true},
                       {"target": "Canvas/Menu/Coins", "operation": "SetText", "arg": "<sprite=0>300"}]}]},
      {"name": "Mute", "components": [{"type": "RectTransform"}, {"type": "Toggle"}]},
      {"name": "Coins", "components": [{"type": "RectTransform"},
                                       {"type": "Text", "m_Text": "-", "m_Alignment": "Center"}]}
    ]}]}})";

class UiContentTest : public test::UiScene {
protected:
    void SetUp() override {
        // The types must be known before the template is instantiated, since the file refers to
        // components and fields by name.
        RegisterEngineTypes();
        Resources::SetRoot(m_Dir.Path());
        std::filesystem::create_directories(m_Dir.Path() / "UI");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before anything loads it. Load is later given the same path without the extension.
        std::ofstream(m_Dir.Path() / "UI/Menu.json", std::ios::binary) << kMenu;
    }
    // The root is static and would otherwise still point into the folder after m_Dir is gone.
    void TearDown() override { Resources::SetRoot({}); }
    test::TempDir m_Dir;
};

TEST_F(UiContentTest, MenuFromAFileTakesPressesByItsRules) {
    // Capturing starts before the load, so complaints from reading and from instantiating both
    // count.
    LogCapture log;
    AssetRef<ObjectTemplate> menu = Resources::Load<ObjectTemplate>("UI/Menu");
    ASSERT_TRUE(menu);
    GameObject* root = Instantiate(menu);
    ASSERT_NE(root, nullptr);
    // The streamed message is evaluated only on failure, when at least one line has been captured;
    // front() would not be valid on an empty log.
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0) << log.Lines().front().msg;

    GameObject* play = GameObject::Find("Canvas/Menu/Play");
    ASSERT_NE(play, nullptr);
    Image* image = play->GetComponent<Image>();
    EXPECT_EQ(image->color(), Color(1, 0, 0, 128 / 255.f));
    EXPECT_EQ(image->fillMethod(), Image::FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
    // Anchors and pivot at (0, 0) make the anchored position the lower-left corner, and the canvas
    // scale is 1, so the authored numbers come out as pixels.
    EXPECT_EQ(play->GetComponent<RectTransform>()->GetScreenRect(kScreen), Rect(100, 100, 200, 100));
    // The locked group shows the authored disabled tint.
    EXPECT_EQ(image->tint(), Color(0, 0, 0, 128 / 255.f));

    EXPECT_EQ(UIInput::Press("Canvas/Menu/Play").status, PressStatus::GroupNotInteractable);
    std::string error;
    // An assertion rather than an expectation, because everything after it depends on the group
    // being unlocked.
    ASSERT_TRUE(SetFieldValue(*GameObject::Find("Canvas/Menu")->GetComponent<CanvasGroup>(), "m_Interactable",
                              true, &error))
        << error;
    // The point lies inside Play, which covers 100 to 300 by 100 to 200. Mute and Coins keep the
    // default centred 100 x 100 rect, which starts at y 350, so neither is in the way.
    EXPECT_TRUE(UIInput::PressAt({150, 150}, kScreen));

    // Both targets come after Play in the template, yet its bound calls reach them by path. The
    // toggle is on and the text replaced through one press.
    EXPECT_TRUE(GameObject::Find("Canvas/Menu/Mute")->GetComponent<Toggle>()->isOn());
    const Text* coins = GameObject::Find("Canvas/Menu/Coins")->GetComponent<Text>();
    EXPECT_EQ(coins->alignment(), TextAlignment::Center);
    ASSERT_EQ(coins->runs().size(), 2u);
    EXPECT_EQ(coins->runs()[0].kind, TextRun::Kind::Sprite);
    EXPECT_EQ(coins->GetParsedText(), "300");
    // The file gives the button no such field, so this is its default. The earlier refusal came
    // from the group and left the button's own flag alone.
    EXPECT_EQ(GetFieldValue(*play->GetComponent<Button>(), "m_Interactable"), Json(true));
}

}  // namespace
}  // namespace engine
