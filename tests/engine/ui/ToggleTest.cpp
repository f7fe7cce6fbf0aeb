// Toggles: value-changed raised once per change, never for the same state or without notify.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/TypeInfo.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIInput.h"
#include "tests/engine/ui/UiScene.h"

namespace engine {
namespace {

// Checks when a toggle tells others about its state. The fixture hooks this listener to the
// toggle's value-changed event, and the cases then change the state by setter, by press or
// silently and compare what was recorded. Event values and values from bound calls go to separate
// lists, so the two routes can't be confused.
class MuteListener : public Behaviour {
public:
    void OnChanged(bool on) {
        values.push_back(on);
        // Answering with the state just set must not raise again.
        if (echo) echo->SetIsOn(on);
    }
    void SetMuted(bool on) { bound.push_back(on); }
    std::vector<bool> values;
    std::vector<bool> bound;
    Toggle* echo = nullptr;
};

class ToggleTest : public test::UiScene {
protected:
    void SetUp() override {
        Canvas* canvas = MakeCanvas("Canvas");
        GameObject* go = MakeRect("Mute", canvas->transform(), 0, 0, 50, 50);
        // The press by screen point needs a graphic to hit.
        go->AddComponent<Image>();
        toggle = go->AddComponent<Toggle>();
        listener = GameObject::Create("Listener")->AddComponent<MuteListener>();
        toggle->onValueChanged += {listener, &MuteListener::OnChanged};
    }
    Toggle* toggle = nullptr;
    MuteListener* listener = nullptr;
};

TEST_F(ToggleTest, RaisesOncePerChangeWithTheNewState) {
    toggle->SetIsOn(true);
    toggle->SetIsOn(true);
    // The silent change still stores false, so the next SetIsOn(false) is no change and raises
    // nothing. The last call is a real change again, giving two values in all.
    toggle->SetIsOnWithoutNotify(false);
    toggle->SetIsOn(false);
    EXPECT_FALSE(toggle->isOn());
    toggle->SetIsOn(true);
    EXPECT_EQ(listener->values, (std::vector<bool>{true, true}));
}

TEST_F(ToggleTest, PressFlipsAndAnEchoFromAListenerEndsTheLoop) {
    // With echo set, the listener calls back into the toggle from inside the event. It ends there
    // because the state is already the one asked for.
    listener->echo = toggle;
    EXPECT_TRUE(UIInput::Press("Canvas/Mute"));
    EXPECT_TRUE(UIInput::PressAt({10, 10}, kScreen));
    EXPECT_EQ(listener->values, (std::vector<bool>{true, false}));
    toggle->SetInteractable(false);
    toggle->Press();
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(ToggleTest, CheckGraphicShowsTheStateAndBoundCallsGetIt) {
    GameObject* mark = GameObject::Create("Check", &toggle->transform());
    Image* check = mark->AddComponent<Image>();
    toggle->SetGraphic(check);
    EXPECT_FALSE(check->enabled());
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(check->enabled());

    // The registry outlives a single test, so a repeated run in the same process must not register
    // the type again.
    if (!TypeRegistry::FindByName("ToggleTest.MuteListener")) {
        RegisterOperation(RegisterType<MuteListener>("ToggleTest.MuteListener"), "SetMuted",
                          &MuteListener::SetMuted);
    }
    MuteListener* target = GameObject::Create("Target")->AddComponent<MuteListener>();
    OperationCall passes;  // no fixed argument: gets the state
    passes.target = target;
    passes.operation = "SetMuted";
    // Copied before arg is set, so the two calls differ in nothing else. Turning the toggle off
    // then gives false to the first and the fixed true to the second, in list order.
    OperationCall fixed = passes;
    fixed.arg = true;
    toggle->SetBoundCalls({passes, fixed});
    toggle->SetIsOn(false);
    EXPECT_EQ(target->bound, (std::vector<bool>{false, true}));
    EXPECT_FALSE(check->enabled());
}

}  // namespace
}  // namespace engine
