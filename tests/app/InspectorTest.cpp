// What `inspect` lines and --inspect-every read from a running game: the engine's state of
// objects active or not, and the errors that name what is not there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/Inspector.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/EngineTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/GameTypes.h"
#include "game/anim/StageClipSetter.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/GameplayConductor.h"
#include "game/core/LevelAux.h"
#include "game/core/LevelManager.h"
#include "game/ui/PuzzleButtonsManager.h"
#include "tests/engine/audio/AudioTestUtil.h"

namespace {

using engine::GameObject;
using Json = nlohmann::json;
using ESM = EventSubscriptionManager;

// Checks what an Inspector reports for a path, a component and a property, in three settings: a
// small scene built by hand, the bundled game run in this process, and the executable writing a
// trace file. In the first two, Read turns each answer into JSON that holds either a value or an
// error, and time moves in steps of kDt. The bundled game's fixture also records the names of
// raised events, which RunUntil uses to wait for a point in the game. The last test starts the
// executable and reads its trace back line by line.
constexpr float kDt = 1.f / 64;

// The inspector fills an ordered_json. Writing it out and parsing it again gives the plain json
// type, so the tests can compare the result with ordinary Json values.
Json Read(quillo::Inspector& inspector, const std::string& path, const std::string& component,
          const std::string& property) {
    nlohmann::ordered_json j;
    inspector.Inspect(path, component, property, j);
    return Json::parse(j.dump());
}

// The world is a member, so it is constructed before SetUp creates the objects and outlives the
// test body.
class InspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Types are registered before any component is added; the m_Loop case reads a registered
        // field.
        engine::RegisterEngineTypes();
        RegisterGameTypes();
        GameObject::Create("Hub")->AddComponent<EventSubscriptionManager>()->SetPremiumOption(true);
        auto* light = GameObject::Create("Lamp")->AddComponent<engine::Light>();
        light->SetColor({1, 0.5f, 0, 1});
        light->SetIntensity(2);
        auto* cam = GameObject::Create("Cam")->AddComponent<engine::Camera>();
        cam->SetBackgroundColor({0.25f, 0.5f, 0.75f, 1});
        // Disabled on purpose: the background colour must still be readable from a camera that is
        // off.
        cam->SetEnabled(false);
        GameObject* prop = GameObject::Create("Prop");
        prop->transform().SetPosition({1, 2, 3});
        prop->transform().SetEulerAngles({0, 90, 0});
        prop->transform().SetLocalScale({2, 2, 2});
        GameObject* hidden = GameObject::Create("Hidden", &prop->transform());
        hidden->transform().SetLocalPosition({0, 0, 1});
        // The particles start before the object is deactivated. In the other order, the case
        // expecting playing to be false would not show that deactivation stops them.
        hidden->AddComponent<engine::ParticleSystem>()->Play();
        hidden->SetActive(false);
        auto* sound = GameObject::Create("Sound")->AddComponent<engine::AudioSource>();
        sound->SetClip(engine::test::DcClip(48000));
        sound->Play();
        // One step lets the sound advance by 1/64 s, which is the 0.015625 expected for its time.
        world.Step(kDt);
    }
    engine::World world;
    quillo::Inspector inspector;
};

TEST_F(InspectorTest, EngineStateOfActiveAndInactiveObjects) {
    struct Case {
        const char* path;
        const char* component;
        const char* property;
        Json value;
    };
    // Hidden's world position works out as follows: its local (0, 0, 1) scaled by 2 is (0, 0, 2),
    // turned 90 degrees about y it is (2, 0, 0), and added to Prop's (1, 2, 3) it gives (3, 2, 3).
    // Hidden is asked for both by its full path and by its bare name.
    const Case cases[] = {
        {"Prop", "Transform", "position", {1, 2, 3}},
        {"Prop", "Transform", "rotation", {0, 90, 0}},
        {"Prop", "Transform", "scale", {2, 2, 2}},
        {"Prop/Hidden",
         "Transform",
         "position",
         {3, 2, 3}},  // one unit forward of a prop turned right, scaled 2
        {"Prop/Hidden", "GameObject", "active", false},
        {"Hidden", "GameObject", "activeInHierarchy", false},
        {"Prop/Hidden", "ParticleSystem", "playing", false},  // deactivating stopped it
        {"Lamp", "Light", "color", {1, 0.5, 0, 1}},
        {"Lamp", "Light", "intensity", 2},
        {"Cam", "Camera", "backgroundColor", {0.25, 0.5, 0.75, 1}},
        {"Cam", "Camera", "enabled", false},
        {"Sound", "AudioSource", "clip", "dc"},
        {"Sound", "AudioSource", "playing", true},
        {"Sound", "AudioSource", "time", 0.015625},
        {"Sound", "AudioSource", "m_Loop", false},  // a registered field
        {"Hub", "EventSubscriptionManager", "IsPremiumOption", true},
    };
    for (const Case& c : cases) {
        const Json j = Read(inspector, c.path, c.component, c.property);
        // This has to stop the test on failure: j is const, and the const operator[] of
        // nlohmann::json must not be used with a missing key.
        ASSERT_TRUE(j.contains("value")) << c.path << " " << c.property << ": " << j.dump();
        // The shape of the value picks the comparison. Arrays and numbers get a tolerance, because
        // rotations and scales go through float arithmetic; strings and booleans must match
        // exactly.
        if (j["value"].is_array()) {
            // Equal sizes are required first, since the loop indexes both arrays by the expected
            // length.
            ASSERT_EQ(j["value"].size(), c.value.size()) << c.property;
            for (size_t i = 0; i < c.value.size(); ++i)
                EXPECT_NEAR(j["value"][i].get<double>(), c.value[i].get<double>(), 1e-5)
                    << c.path << " " << c.property;
        } else if (j["value"].is_number()) {
            EXPECT_NEAR(j["value"].get<double>(), c.value.get<double>(), 1e-6) << c.path << " " << c.property;
        } else {
            EXPECT_EQ(j["value"], c.value) << c.path << " " << c.property;
        }
    }
}

TEST_F(InspectorTest, WhatIsNotThereIsNamedInTheError) {
    struct Case {
        const char* path;
        const char* component;
        const char* property;
        const char* error;
    };
    const Case cases[] = {
        {"Nope", "Transform", "position", "no object at 'Nope'"},
        {"Prop/Nope", "Transform", "position", "no object at 'Prop/Nope'"},
        {"Lamp", "Camera", "enabled",
         "no component 'Camera' on 'Lamp' (it has: GameObject, Transform, Light)"},
        {"Lamp", "Light", "colour",
         "no property 'colour' of Light (it has: enabled, isActiveAndEnabled, color, intensity"},
        {"Lamp", "GameObject", "colour",
         "no property 'colour' of GameObject (it has: active, activeInHierarchy, name, tag, layer)"},
        {"Lamp", "Material", "colors", "no renderer on 'Lamp', so no material"},
    };
    for (const Case& c : cases) {
        const Json j = Read(inspector, c.path, c.component, c.property);
        EXPECT_FALSE(j.contains("value")) << j.dump();
        // rfind with position 0 can match only at the start, so each expected text is a prefix.
        // The Light row stops after intensity, which leaves room for further properties in the
        // list. An answer without an error yields an empty string and fails.
        EXPECT_EQ(j.value("error", "").rfind(c.error, 0), 0u) << j.dump();
    }
}

TEST_F(InspectorTest, ADestroyedObjectIsReportedAsDestroyed) {
    engine::Object::Destroy(GameObject::Find("Prop"));
    // Until the end of the frame it is still there, but on its way out.
    EXPECT_EQ(Read(inspector, "Prop", "GameObject", "active")["error"], "the object at 'Prop' was destroyed");
    world.Step(kDt);
    // Gone now; its child went with it, and what was never there is still not there.
    EXPECT_EQ(Read(inspector, "Prop", "Transform", "position")["error"],
              "the object at 'Prop' was destroyed");
    // The child's error names the destroyed ancestor, so a reader of the trace learns which
    // removal took it away.
    EXPECT_EQ(Read(inspector, "Prop/Hidden", "GameObject", "active")["error"],
              "'Prop/Hidden' is under 'Prop', which was destroyed");
    // Props begins with the letters of Prop but is a different name, so matching destroyed paths
    // by bare text prefix would give the wrong answer here.
    EXPECT_EQ(Read(inspector, "Props", "GameObject", "active")["error"], "no object at 'Props'");
    // One made again at the same path is read as it is.
    GameObject::Create("Prop");
    // A live object takes precedence over the memory of a destroyed one at the same path.
    EXPECT_EQ(Read(inspector, "Prop", "GameObject", "active")["value"], true);
}

// The bundled game, run in this process: its scene as the players get it.
class BundledGame : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep the folders of parallel runs and of different
        // tests apart.
        dir = std::filesystem::temp_directory_path() /
              ("quillo-bundled-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The observer captures this fixture and is held statically, so it must be removed before
        // the fixture goes away. Clearing it first also keeps events raised while the session
        // closes out of the list. The folder goes last, once the session no longer uses it.
        ESM::SetRaiseObserver(nullptr);
        session.reset();
        std::filesystem::remove_all(dir);
    }
    // Opens the game with this SDK configuration and steps until the main menu is up.
    void Start(const std::string& sdkJson, std::vector<std::pair<std::string, int>> settings = {}) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the session opens.
        std::ofstream(dir / "sdk.json") << sdkJson;
        quillo::Options o;
        o.headless = true;
        o.contentDir = QUILLO_SOURCE_DIR "/content";
        o.dataDir = (dir / "data").string();
        o.sdkFile = (dir / "sdk.json").string();
        o.settings = std::move(settings);
        session = std::make_unique<quillo::GameSession>(o, kDt);
        ASSERT_EQ(session->Open(), 0);
        ASSERT_EQ(session->Start(), 0);
        // Loading is given at most 200 steps; the assertion after the loop tells a finished load
        // from a timeout.
        for (int i = 0; i < 200 && !GameObject::Find("Managers"); ++i) Step();
        ASSERT_NE(GameObject::Find("Managers"), nullptr);
        Step(2);
        // Installed once the menu is up, so the first Start of a test leaves the events of loading
        // out of the list.
        ESM::SetRaiseObserver([this](const char* e, std::optional<int32_t>) { raised.emplace_back(e); });
    }
    // Steps the world itself rather than going through GameSession::Step.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) session->world().Step(kDt);
    }
    // Counts only events raised after the call began, so an earlier event of the same name does
    // not end the wait. The limit of 64 * 30 = 1920 steps is 30 simulated seconds; after that it
    // returns false.
    bool RunUntil(const std::string& event) {
        const size_t from = raised.size();
        for (int i = 0; i < 64 * 30; ++i) {
            Step();
            for (size_t k = from; k < raised.size(); ++k)
                if (raised[k] == event) return true;
        }
        return false;
    }

    std::filesystem::path dir;
    std::unique_ptr<quillo::GameSession> session;
    std::vector<std::string> raised;
    quillo::Inspector inspector;
};

TEST_F(BundledGame, TheClaimOfferHidesWhileNoVideoIsReady) {
    for (const char* readiness : {"never", "always"}) {
        Start(std::string(R"({"rewardedReadiness": ")") + readiness + "\"}");
        // Raising the event directly brings up the end screen without playing a level.
        ESM::Raise(&ESM::OnLevelEnd);
        EXPECT_EQ(Read(inspector, "UI/EndOfLevel/Claim/Multiply", "GameObject", "active")["value"],
                  std::string(readiness) == "always")
            << readiness;
        // The old session must be gone before the next Start. Otherwise make_unique would build
        // the new session while the old one is still alive, and only then replace it.
        session.reset();
        raised.clear();
    }
}

TEST_F(BundledGame, ThePaidContinueTakesTheCoinsBeforeItContinues) {
    // The coins are set at the start so that the paid button has something to take.
    Start("{}", {{"MoneyMoney", 500}});
    ESM::Raise(&ESM::OnAnimationIncorrectFinished);  // the continue screen comes up
    Step();
    // Drops what bringing up the screen raised, so the list below holds only the effects of the
    // press.
    raised.clear();
    GameObject::Find("UI/Continue/ContinuePaid")->GetComponent<engine::Button>()->Press();
    // No step lies between the press and this check, so both events have to be raised within Press
    // itself, the payment first. Comparing the whole list also rules out extra events.
    EXPECT_EQ(raised, (std::vector<std::string>{"OnCurrencyChanged", "OnPuzzleReset"}));
}

TEST_F(BundledGame, TheConductorRunsFirstAndTheInspectorSeesTheStagesClips) {
    Start("{}");
    auto* clips = GameObject::Find("Quillo")->GetComponent<n_StageClipSetter>();
    ESM* hub = ESM::Instance();
    for (const AUX::VoidDelegate* field :
         {&hub->OnLevelLoad, &hub->OnLevelReset, &hub->OnAnimationCorrectFinished}) {
        // Two subscribers are needed: index 0 must exist, and with the clip setter alone there
        // would be no order to check.
        ASSERT_GE(field->Count(), 2u);
        EXPECT_NE((*field)[0].Target(), static_cast<void*>(clips)) << "the hero sits above the managers";
    }
    // For OnLevelLoad the first subscriber is pinned down, not just shown to be something other
    // than the clip setter.
    EXPECT_EQ(hub->OnLevelLoad[0].Target(), static_cast<void*>(LevelManager::Instance()));

    // The scene's looks: the level's light colour on the sun, the sky on the gameplay camera.
    LevelNameAndTuningAux* tuning = LevelNameAndTuningAux::Instance();
    const engine::Color sun = tuning->GetLightColor(0);
    const Json shown = Read(inspector, "Sun", "Light", "color")["value"];
    // Guards the four channel reads that follow.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ((engine::Color{shown[0].get<float>(), shown[1].get<float>(), shown[2].get<float>(),
                             shown[3].get<float>()}),
              sun);
    EXPECT_EQ(Read(inspector, "Quillo/GameplayCamera", "Camera", "enabled")["value"], false)
        << "the main menu";
    // The main menu gives the face the looks manager's default colour.
    EXPECT_EQ(Read(inspector, "Quillo/Rig/Face", "Material", "color._BaseColor")["value"],
              Json({1, 0.95, 0.85, 1}));
    EXPECT_TRUE(Read(inspector, "Quillo/Rig/Body", "Material", "colors")["value"].contains("_BaseColor"));
    EXPECT_TRUE(Read(inspector, "Quillo/HappyParticles", "ParticleSystem", "playing")["value"].is_boolean());
    EXPECT_EQ(Read(inspector, "Hub", "EventSubscriptionManager", "IsPremiumOption")["value"], false);

    // Meadow's third stage has its own correct clip; until then the base clip plays.
    EXPECT_EQ(Read(inspector, "Quillo", "Animator", "override.CorrectStart")["value"], "CorrectStart");
    session->world().FindObjectOfType<GameplayConductor>()->PlayLevel();
    // This wait comes before any answer is given: the event is also raised once on the way into
    // the first stage, and the buttons are used only after it.
    ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    EXPECT_EQ(Read(inspector, "Quillo/GameplayCamera", "Camera", "enabled")["value"], true);
    // Only the types are checked here, because the state and the parameters depend on the moment
    // of the animation.
    EXPECT_TRUE(Read(inspector, "Quillo", "Animator", "state")["value"].is_string());
    EXPECT_TRUE(Read(inspector, "Quillo", "Animator", "parameters")["value"].is_object());
    EXPECT_TRUE(
        Read(inspector, "Quillo", "Animator", "override.Nope").value("error", "").find("no slot 'Nope'") !=
        std::string::npos);
    // Stages count from 0, so index 2 is the third. Each round gives the correct answer and waits
    // for its animation, so that the next round reads the new stage. A wait that times out ends
    // the test instead of looping forever.
    while (LevelManager::Instance()->CurrentPuzzle() < 2) {
        LevelManager* level = LevelManager::Instance();
        PuzzleButtonsManager* buttons = PuzzleButtonsManager::Instance();
        if (level->CurrentStageIsOptionA())
            buttons->OptionA();
        else
            buttons->OptionB();
        ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    }
    if (LevelManager::Instance()->CurrentStageIsOptionA())
        PuzzleButtonsManager::Instance()->OptionA();
    else
        PuzzleButtonsManager::Instance()->OptionB();
    // Read straight after the third answer, without a step: the stage's own clip must already be
    // in the slot by then.
    EXPECT_EQ(Read(inspector, "Quillo", "Animator", "override.CorrectStart")["value"], "Cheer");
}

// Expects one JSON value on each line that is not empty. A malformed line throws and fails the
// test, while a file that cannot be opened gives an empty list.
std::vector<Json> TraceLines(const std::filesystem::path& file) {
    std::vector<Json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(Json::parse(line));
    return out;
}

TEST(InspectEveryTest, ValuesEveryNFramesAndOneErrorLinePerUnknownThing) {
    const auto dir = std::filesystem::temp_directory_path() / ("quillo-every-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // This request has to land on a frame that is not a multiple of 32, because the lines are
    // sorted by frame number alone. With steps of 1/64 s, 0.75 s is frame 48.
    std::ofstream(dir / "script.txt") << "0.75 inspect Sun Light colour\n";
    const std::string cmd =
        std::string(QUILLO_EXE) + " --headless --frames 70 --data-dir " + (dir / "data").string() +
        " --input " + (dir / "script.txt").string() + " --trace " + (dir / "t.jsonl").string() +
        " --inspect-every 32 Sun:Light:color Quillo Nope:Transform:position >/dev/null 2>&1";
    // Unknown objects and properties are reported in the trace and do not end the run, so the exit
    // code is still 0.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<Json> every, scripted;
    for (const Json& j : TraceLines(dir / "t.jsonl")) {
        if (!j.contains("inspect")) continue;
        (j["frame"].get<int>() % 32 == 0 ? every : scripted).push_back(j);
    }
    // Within 70 frames the multiples of 32 are 32 and 64. Entries 0 to 2 belong to the first and 3
    // to 5 to the second, in the order of the targets, and the missing object gets its error line
    // in both rounds.
    ASSERT_EQ(every.size(), 6u) << "frames 32 and 64, three values each";
    EXPECT_EQ(every[0]["frame"], 32);
    EXPECT_EQ(every[0]["inspect"], "Sun");
    EXPECT_EQ(every[0]["value"].size(), 4u);
    EXPECT_EQ(every[1]["component"], "Transform");
    EXPECT_EQ(every[1]["field"], "position");
    EXPECT_EQ(every[1]["value"].size(), 3u);
    EXPECT_EQ(every[2]["error"], "no object at 'Nope'");
    EXPECT_EQ(every[5]["frame"], 64);
    ASSERT_EQ(scripted.size(), 1u);
    EXPECT_TRUE(scripted[0]["error"].get<std::string>().starts_with("no property 'colour' of Light"))
        << scripted[0];
    std::filesystem::remove_all(dir);
}

}  // namespace
