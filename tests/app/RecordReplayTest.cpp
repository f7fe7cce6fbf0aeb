// Pointer presses and ad decisions made in the window are recorded as a script that replays
// them in the same frames, without a window (the headless run has no ad overlay).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/AdOverlay.h"
#include "app/InputScript.h"
#include "app/Trace.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "sdk/GameApplication.h"

namespace {

using engine::GameObject;
using engine::Vector2;

constexpr float kDt = 1.0f / 64.0f;

// Frames in which things happened, by name.
class HitLog : public engine::Behaviour {
public:
    void OnPlay() { plays.push_back(engine::Time::frameCount()); }
    std::vector<uint64_t> plays;
};

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

GameObject* Child(GameObject& parent, const std::string& name) {
    for (engine::Transform* t : parent.transform().children()) {
        if (t->gameObject().name() == name) return &t->gameObject();
    }
    return nullptr;
}

// A world with a one-button menu (UI/Play at (100, 100), 200 x 100 pixels) and the SDK with
// long ads, so only a decision closes them early.
class MiniGame {
public:
    MiniGame() : m_App(Config(), nullptr) {
        m_App.InstallFrameHook(m_World);
        engine::Canvas::SetScreenSize({540, 960});
        GameObject* ui = GameObject::Create("UI");
        ui->AddComponent<engine::Canvas>()->SetScaleMode(engine::Canvas::ScaleMode::ConstantPixelSize);
        GameObject* play = GameObject::Create("Play", &ui->transform());
        auto* rt = play->AddComponent<engine::RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition({100, 100});
        rt->SetSizeDelta({200, 100});
        play->AddComponent<engine::Image>();
        log = GameObject::Create("Log")->AddComponent<HitLog>();
        play->AddComponent<engine::Button>()->onClick += {log, &HitLog::OnPlay};
    }

    static sdk::Config Config() {
        sdk::Config c;
        c.levels = sdk::Config::NumberedLevels(1);
        c.interstitialDelay = 10;
        c.rewardedDelay = 10;
        return c;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) m_World.Step(kDt);
    }

    // What the ads answered, by frame.
    void ShowInterstitial() {
        m_App.ShowInterstitial([this] { closedAt = engine::Time::frameCount(); });
    }
    void ShowRewarded() {
        m_App.ShowRewardedVideo(
            [this](bool watched) {
                rewarded = {watched, engine::Time::frameCount()};
            },
            nullptr);
    }

    engine::World m_World;  // outlives the application's frame hook
    sdk::GameApplication m_App;
    HitLog* log = nullptr;
    std::optional<uint64_t> closedAt;
    std::optional<std::pair<bool, uint64_t>> rewarded;
};

class RecordReplayTest : public ::testing::Test {
protected:
    std::filesystem::path Temp(const std::string& name) {
        return std::filesystem::temp_directory_path() /
               ("quillo-record-" + std::to_string(::getpid()) + "-" + name);
    }
    void TearDown() override {
        for (const char* n : {"script", "trace"}) std::filesystem::remove(Temp(n));
    }

    // Replays `script` headless in a fresh game, stepping `frames` and calling `during` after each frame.
    template <class F>
    std::unique_ptr<MiniGame> Replay(const std::string& script, int frames, F during) {
        std::vector<quillo::InputAction> actions;
        std::string error;
        EXPECT_TRUE(quillo::ParseInputScript(script, actions, &error)) << error;
        auto game = std::make_unique<MiniGame>();
        GameObject::Create("Input")->AddComponent<quillo::InputPlayer>()->Configure(std::move(actions), {});
        for (int i = 1; i <= frames; ++i) {
            game->Step();
            during(*game, i);
        }
        return game;
    }

    // The window's pointer, its input recorded into Temp("script").
    quillo::PointerInput* RecordedPointer(quillo::InputRecorder& recorder) {
        std::string error;
        EXPECT_TRUE(recorder.Open(Temp("script").string(), kDt, &error)) << error;
        auto* pointer = GameObject::Create("Pointer")->AddComponent<quillo::PointerInput>();
        pointer->Configure({nullptr, &recorder});
        return pointer;
    }

    engine::LogCapture m_Log;
};

TEST_F(RecordReplayTest, PointerPressReplaysInTheSameFrame) {
    std::vector<uint64_t> recordedPlays;
    {
        MiniGame game;
        quillo::InputRecorder recorder;
        quillo::PointerInput* pointer = RecordedPointer(recorder);
        game.Step(2);
        pointer->Queue({150, 150});  // on the button
        game.Step();
        pointer->Queue({10, 10});  // on nothing: not a press anyone could replay
        game.Step(3);
        recordedPlays = game.log->plays;
    }
    ASSERT_EQ(recordedPlays, std::vector<uint64_t>{3});

    const std::string script = ReadAll(Temp("script"));
    std::vector<quillo::InputAction> actions;
    std::string error;
    ASSERT_TRUE(quillo::ParseInputScript(script, actions, &error)) << error << "\n" << script;
    ASSERT_EQ(actions.size(), 1u) << script;
    EXPECT_EQ(actions[0].verb, "press");
    EXPECT_EQ(actions[0].words, std::vector<std::string>{"UI/Play"});

    auto replayed = Replay(script, 6, [](MiniGame&, int) {});
    EXPECT_EQ(replayed->log->plays, recordedPlays);
}

// The overlay's buttons decide the ad on screen; the decision, not the button press, is what
// the script and the trace get, so it replays where there is no overlay.
TEST_F(RecordReplayTest, AdOverlayDecisionsReplayWithoutTheOverlay) {
    std::optional<uint64_t> closedAt;
    std::optional<std::pair<bool, uint64_t>> rewarded;
    {
        MiniGame game;
        quillo::InputRecorder recorder;
        quillo::Trace trace;
        std::string error;
        ASSERT_TRUE(recorder.Open(Temp("script").string(), kDt, &error)) << error;
        ASSERT_TRUE(trace.Open(Temp("trace").string(), &error)) << error;
        const quillo::InputEcho echo{&trace, &recorder};
        auto* pointer = GameObject::Create("Pointer")->AddComponent<quillo::PointerInput>();
        pointer->Configure(echo);
        quillo::AdOverlay::Create(echo);
        GameObject* root = GameObject::Find(quillo::kAdOverlayName);
        ASSERT_NE(root, nullptr);
        GameObject* panel = Child(*root, "Panel");
        ASSERT_NE(panel, nullptr);
        auto centre = [&](const char* button) {
            GameObject* b = Child(*panel, button);
            const engine::Rect r = b->GetComponent<engine::RectTransform>()->GetScreenRect();
            return Vector2{r.x + r.width / 2, r.y + r.height / 2};
        };

        game.Step();
        EXPECT_FALSE(panel->activeSelf());
        game.ShowInterstitial();
        game.Step();
        ASSERT_TRUE(panel->activeSelf());  // in the frame the ad went up
        EXPECT_TRUE(Child(*panel, "Close")->activeSelf());
        EXPECT_FALSE(Child(*panel, "Watch")->activeSelf());
        std::string why;
        EXPECT_FALSE(quillo::DecideAd("watch", {}, &why));  // an interstitial takes only close
        EXPECT_NE(why.find("interstitial"), std::string::npos) << why;
        // The game's button under the panel cannot be reached while the ad shows.
        pointer->Queue({150, 150});
        game.Step(2);
        EXPECT_TRUE(game.log->plays.empty());
        EXPECT_FALSE(game.closedAt);
        pointer->Queue(centre("Close"));
        game.Step();
        ASSERT_TRUE(game.closedAt);
        game.Step();
        EXPECT_FALSE(panel->activeSelf());

        game.ShowRewarded();
        game.Step(2);
        ASSERT_TRUE(Child(*panel, "Watch")->activeSelf());
        EXPECT_FALSE(Child(*panel, "Close")->activeSelf());
        pointer->Queue(centre("Watch"));
        game.Step(2);
        ASSERT_TRUE(game.rewarded);
        EXPECT_TRUE(game.rewarded->first);
        closedAt = game.closedAt;
        rewarded = game.rewarded;
    }
    const std::string script = ReadAll(Temp("script"));
    EXPECT_EQ(script.find("press"), std::string::npos) << script;
    const std::string trace = ReadAll(Temp("trace"));
    EXPECT_NE(trace.find(R"("input":"ad","value":"close","status":"Delivered")"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("AdOverlay"), std::string::npos) << trace;

    // The same ads shown in the same frames, decided by the script instead.
    auto replayed = Replay(script, 12, [](MiniGame& g, int frame) {
        if (frame == 1) g.ShowInterstitial();
        if (frame == 6) g.ShowRewarded();
    });
    EXPECT_EQ(replayed->closedAt, closedAt);
    EXPECT_EQ(replayed->rewarded, rewarded);
}

}  // namespace

namespace {

// A scroll view UI/List at (300, 300), 200 x 100 pixels, over 400 units of content.
engine::ScrollRect* AddList() {
    GameObject* list = GameObject::Create("List", &GameObject::Find("UI")->transform());
    auto* rt = list->AddComponent<engine::RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition({300, 300});
    rt->SetSizeDelta({200, 100});
    GameObject* content = GameObject::Create("Content", &list->transform());
    auto* crt = content->AddComponent<engine::RectTransform>();
    crt->SetAnchorMin({0, 1});
    crt->SetAnchorMax({1, 1});
    crt->SetPivot({0.5f, 1});
    crt->SetSizeDelta({0, 400});
    auto* scroll = list->AddComponent<engine::ScrollRect>();
    scroll->SetContent(crt);
    return scroll;
}

TEST_F(RecordReplayTest, WheelScrollsReplayAsScrollsOfThePath) {
    float recorded = 0;
    {
        MiniGame game;
        engine::ScrollRect* list = AddList();
        quillo::InputRecorder recorder;
        quillo::PointerInput* pointer = RecordedPointer(recorder);
        game.Step();
        pointer->QueueScroll({350, 350}, 90);
        pointer->QueueScroll({10, 10}, 90);  // over no scroll view: nothing moves, nothing recorded
        game.Step();
        pointer->QueueScroll({350, 350}, 1000);  // past the end: stops at the last row
        game.Step();
        recorded = list->scrollPosition();
    }
    EXPECT_FLOAT_EQ(recorded, 300);
    const std::string script = ReadAll(Temp("script"));
    std::vector<quillo::InputAction> actions;
    std::string error;
    ASSERT_TRUE(quillo::ParseInputScript(script, actions, &error)) << error << "\n" << script;
    ASSERT_EQ(actions.size(), 2u) << script;
    EXPECT_EQ(actions[0].words, (std::vector<std::string>{"UI/List", "90"}));

    std::vector<quillo::InputAction> replay;
    ASSERT_TRUE(quillo::ParseInputScript(script, replay, &error));
    MiniGame game;
    engine::ScrollRect* list = AddList();
    GameObject::Create("Input")->AddComponent<quillo::InputPlayer>()->Configure(std::move(replay), {});
    game.Step(4);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 300);
}

}  // namespace

namespace {

// A button over the list's first 100 units of content, the whole view before any scroll.
void AddRow(engine::ScrollRect& list, MiniGame& game) {
    GameObject* row = GameObject::Create("Row", &list.content()->transform());
    auto* rt = row->AddComponent<engine::RectTransform>();
    rt->SetAnchorMin({0, 1});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta({0, 100});
    row->AddComponent<engine::Image>();
    row->AddComponent<engine::Button>()->onClick += {game.log, &HitLog::OnPlay};
}

// Drags over the list scroll it by the pointer's travel in canvas units; a tap that shakes less
// than the slop still presses the row under it, and a drag never does.
TEST_F(RecordReplayTest, DragsScrollTheListTapsStillPressAndTheScrollsReplay) {
    float recorded = 0;
    std::vector<uint64_t> recordedPlays;
    {
        MiniGame game;
        engine::Canvas::SetScreenSize({1080, 1920});
        GameObject::Find("UI")->GetComponent<engine::Canvas>()->SetScaleFactor(2);  // 2 pixels a unit
        engine::ScrollRect* list = AddList();  // on screen x 600..1000, y 600..800
        AddRow(*list, game);

        quillo::InputRecorder recorder;
        quillo::PointerInput* pointer = RecordedPointer(recorder);
        game.Step();

        pointer->Down(7, {700, 700});  // a shaky tap on the row
        pointer->Move(7, {703, 708});
        pointer->Up(7, {703, 708});
        game.Step();
        ASSERT_EQ(game.log->plays.size(), 1u);
        EXPECT_FLOAT_EQ(list->scrollPosition(), 0);

        pointer->Down(-1, {700, 650});
        pointer->Move(-1, {700, 700});  // past the slop: the whole travel counts
        pointer->Move(-1, {700, 750});  // same frame: one scroll of 100 pixels
        game.Step();
        EXPECT_FLOAT_EQ(list->scrollPosition(), 50);
        pointer->Down(5, {700, 750});  // a short drag that starts and ends on the row
        pointer->Move(5, {700, 780});
        pointer->Up(5, {700, 780});
        game.Step();
        EXPECT_FLOAT_EQ(list->scrollPosition(), 65);
        EXPECT_EQ(game.log->plays.size(), 1u) << "a drag is no press";
        pointer->Move(-1, {700, 2000});  // past the end: stops at the last row
        game.Step();
        EXPECT_FLOAT_EQ(list->scrollPosition(), 300);
        pointer->Move(-1, {700, 1700});
        pointer->Up(-1, {700, 1700});  // back down 150 units, and no press on release
        game.Step();
        EXPECT_FLOAT_EQ(list->scrollPosition(), 150);
        EXPECT_EQ(game.log->plays.size(), 1u);

        pointer->Move(-1, {700, 100});  // not down any more: ignored
        pointer->Down(3, {300, 300});   // dragged from the Play button, not a scroll view
        pointer->Move(3, {300, 900});
        pointer->Up(3, {300, 900});
        game.Step();
        EXPECT_FLOAT_EQ(list->scrollPosition(), 150);
        EXPECT_EQ(game.log->plays.size(), 1u) << "released off the button";
        recorded = list->scrollPosition();
        recordedPlays = game.log->plays;
    }
    const std::string script = ReadAll(Temp("script"));
    std::vector<quillo::InputAction> replay;
    std::string error;
    ASSERT_TRUE(quillo::ParseInputScript(script, replay, &error)) << error << "\n" << script;
    ASSERT_EQ(replay.size(), 5u) << script;  // the press and four scrolls
    EXPECT_EQ(replay[1].words, (std::vector<std::string>{"UI/List", "50"}));

    MiniGame game;
    engine::Canvas::SetScreenSize({1080, 1920});
    GameObject::Find("UI")->GetComponent<engine::Canvas>()->SetScaleFactor(2);
    engine::ScrollRect* list = AddList();
    AddRow(*list, game);
    GameObject::Create("Input")->AddComponent<quillo::InputPlayer>()->Configure(std::move(replay), {});
    game.Step(6);
    EXPECT_FLOAT_EQ(list->scrollPosition(), recorded);
    EXPECT_EQ(game.log->plays, recordedPlays);
}

}  // namespace
