// The hero's materials through the level flow (overrides, defaults at the main menu, timed face
// blends) and the mood feedback: particles, pulses and the link buttons.
#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Links.h"
#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "game/core/GameplayConductor.h"
#include "game/looks/QuilloLooks.h"
#include "game/reactions/VisualReactions.h"
#include "game/ui/PuzzleButtonsManager.h"
#include "tests/game/GameFixture.h"

using namespace quillo_test;
using engine::Color;
using ESM = EventSubscriptionManager;

namespace {

// Puts small content files in place, brings up the game with a looks manager and a mood object in
// the scene, and then reads the two hero materials, the particle systems, the recorded pulses and
// the opened links. Textures are compared by name and colours by value, so the tests need no
// drawing. StartWithLooks has to run before anything is checked, since it spawns the objects the
// tests look up.
class LooksTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // 1x1 PNGs for the textures.
        static const unsigned char kPng[] = {
            0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
            0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
            0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
        // The same bytes go under four names, so only the name tells the textures apart, and that
        // is what TextureOf compares. The size is passed explicitly because the ninth byte is
        // zero: a string built from the pointer alone would end after eight bytes.
        for (const char* name : {"Skin", "Stripes", "Face", "Grin"})
            Write(std::string("Tex/") + name + ".png",
                  std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
        // Both materials start white, with black emission and empty texture slots. Any texture
        // name or tint a test reads was therefore put there by the game code and not by the file.
        const char* mat =
            R"({"type": "Material", "m_Colors": [{"m_Name": "_BaseColor", "m_Value": [1, 1, 1, 1]},
            {"m_Name": "_EmissionColor", "m_Value": [0, 0, 0, 1]}],
            "m_Textures": [{"m_Name": "_BaseMap"}, {"m_Name": "_EmissionMap"}]})";
        Write("Materials/Body.json", mat);
        Write("Materials/Face.json", mat);
        // L2 overrides both the body and the face.
        Write("Data/L2_Tuning.json", R"({"type": "LevelNameAndTuningData", "m_LevelNameToLoad": "L2",
            "m_HasBodyOverride": true, "m_QuilloBodyTexture": "Tex/Stripes",
            "m_HasFaceOverride": true, "m_QuilloFaceTexture": "Tex/Grin",
            "m_QuilloFaceAlbedoColor": [0, 1, 0, 1], "m_QuilloFaceEmissionColor": [0, 0.5, 0, 1]})");
        // The default face colour (1, 0.9, 0.8) differs from the file's white and from L2's green,
        // so one read of the colour shows which of the three was applied last.
        Write("Props/Looks.json", R"({"type": "Template", "root": {"name": "Looks", "components": [
            {"type": "QuilloMaterialManager", "m_QuilloBody": "Materials/Body", "m_QuilloFace": "Materials/Face",
             "m_QuilloBodyTexture": "Tex/Skin", "m_QuilloFaceTexture": "Tex/Face",
             "m_QuilloFaceAlbedo": [1, 0.9, 0.8, 1], "m_QuilloFaceEmission": [0, 0, 0, 1]},
            {"type": "HapticFeedbackManager"}],
          "children": [
            {"name": "Store", "components": [{"type": "RectTransform"}, {"type": "Button"}, {"type": "RateUsButton"}]},
            {"name": "Chat", "components": [{"type": "RectTransform"}, {"type": "Button"},
                {"type": "DiscordButton", "m_DiscordUrl": "https://chat.example.invalid/q"}]}]}})");
        // Subscribes when created: it comes with the scene's hub.
        Write("Props/Moods.json", R"({"type": "Template", "root": {"name": "Moods", "components": [
            {"type": "EmotionParticleManager", "m_HappyParticles": "#happy:ParticleSystem",
             "m_SadParticles": "#sad:ParticleSystem"}],
          "children": [
            {"name": "Happy", "id": "happy", "components": [{"type": "ParticleSystem", "m_PlayOnAwake": false}]},
            {"name": "Sad", "id": "sad", "components": [{"type": "ParticleSystem", "m_PlayOnAwake": false}]}]}})");
        // Pulses and links are recorded in static state that outlives a test's scene. Without
        // clearing it here, the exact pulse counts and the exact link list in the mood test would
        // depend on which tests ran before.
        engine::Haptics::ClearRecorded();
        engine::Links::ClearOpened();
    }
    // The manager must exist when the conductor wires, so it goes into the scene before the start.
    void StartWithLooks(const std::string& sdk = "{}") {
        Spawn("Props/Looks");
        // The sdk text is JSON handed to the game start. The default is an empty object; the first
        // test passes currentLevel 1 to begin on L2, as levels count from 0.
        StartGame(2, sdk);
        Spawn("Props/Moods");
    }
    // The checks rely on Load giving back the instance the manager writes to. A fresh copy would
    // show the file's white each time.
    const engine::Material* Mat(const char* name) {
        return engine::Resources::Load<engine::Material>(std::string("Materials/") + name).Get();
    }
    // An empty slot gives an empty string, so a texture that was not set fails as a name mismatch
    // instead of a null access.
    std::string TextureOf(const char* material, const char* slot) {
        const auto t = Mat(material)->GetTexture(slot);
        return t ? t->name() : "";
    }
    Color FaceColor() { return Mat("Face")->GetColor("_BaseColor"); }
    GameplayConductor* Conductor() { return world.FindObjectOfType<GameplayConductor>(); }
};

TEST_F(LooksTest, OverridesAtPostloadDefaultsAtTheMainMenuAndTheFaceTextureStays) {
    StartWithLooks(R"({"currentLevel": 1})");  // L2, behind the main menu
    // The menu sequence: postload applied L2's overrides, then the main menu the defaults.
    EXPECT_EQ(TextureOf("Body", "_BaseMap"), "Skin");
    // The body texture goes into the emission slot as well as the base slot, so both are checked.
    EXPECT_EQ(TextureOf("Body", "_EmissionMap"), "Skin");
    EXPECT_EQ(FaceColor(), (Color{1, 0.9f, 0.8f, 1}));
    EXPECT_EQ(TextureOf("Face", "_BaseMap"), "Grin") << "the main menu leaves the override's face texture";
    EXPECT_EQ(TextureOf("Face", "_EmissionMap"), "Grin");

    // Only postload is raised this time, with no main menu after it, so L2's values are the last
    // ones written and stay visible.
    ESM::Raise(&ESM::OnLevelPostload);  // as a restart or next level does
    EXPECT_EQ(TextureOf("Body", "_BaseMap"), "Stripes");
    EXPECT_EQ(FaceColor(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(Mat("Face")->GetColor("_EmissionColor"), (Color{0, 0.5f, 0, 1}));

    // The level's green is on the face at this moment, so the reset has something to undo.
    QuilloMaterialManager::Instance()->ResetQuilloFaceColor();
    EXPECT_EQ(FaceColor(), (Color{1, 0.9f, 0.8f, 1})) << "resets go to the defaults, not the level's";
}

// Green is the channel to follow: it is 0.9 in the default colour and 0 in the red target, so it
// falls on the way out and climbs on the way back. The last two arguments of LerpFaceColor are the
// transition time and the hold time.
TEST_F(LooksTest, AFaceBlendGoesOutAndBackFromTheDefaults) {
    StartWithLooks();
    QuilloMaterialManager* looks = QuilloMaterialManager::Instance();
    // The routine runs on an object of its own, not on the manager. That lets the last part
    // destroy the manager while the routine's host lives on.
    auto* host = engine::GameObject::Create("Reaction")->AddComponent<engine::Behaviour>();
    looks->SetQuilloFaceColor({0.2f, 0.2f, 0.2f, 1}, {0, 0, 0, 1});  // where it starts does not matter
    const Color red{1, 0, 0, 1};
    host->StartRoutine(looks->LerpFaceColor(red, {0.5f, 0, 0, 1}, 0.5f, 2), "Blush");
    // No Step has run yet: starting the routine already carried it to its first wait, and that
    // wrote the default over the grey set above.
    EXPECT_EQ(FaceColor(), (Color{1, 0.9f, 0.8f, 1})) << "the first blend step is the default colour";
    Step(31);
    EXPECT_GT(FaceColor().g, 0.f);
    EXPECT_LT(FaceColor().g, 0.1f) << "just short of the target";
    Step(64);  // holding
    EXPECT_LT(FaceColor().g, 0.1f);
    // The blend has now had 31 + 64 + 64 + 40 = 199 steps. The upper bound below 0.9 shows that
    // the way back also ends just before its goal.
    Step(64 + 40);  // blended back out
    EXPECT_GT(FaceColor().g, 0.85f);
    EXPECT_LT(FaceColor().g, 0.9f) << "just short of the default";

    // Without a hold it stays near the target; without a transition nothing is written.
    host->StartRoutine(looks->LerpFaceColor(red, red, 1, 0), "Flush");
    Step(200);
    EXPECT_LT(FaceColor().g, 0.05f);
    // The face is still close to red from the blend before. Putting the default back first means
    // that any write by the next routine, whose target is red, would show.
    looks->ResetQuilloFaceColor();
    host->StartRoutine(looks->LerpFaceColor(red, red, 0, 1), "Nothing");
    Step(100);
    EXPECT_EQ(FaceColor(), (Color{1, 0.9f, 0.8f, 1}));

    // The manager gone mid-blend: the caller's routine ends instead of writing through it.
    host->StartRoutine(looks->LerpFaceColor(red, red, 1, 0), "Orphan");
    engine::Object::Destroy(&looks->gameObject());
    Step(10);
    // The list covers all four routines started on this host, so it also proves that the three
    // earlier ones ended.
    EXPECT_TRUE(host->RoutineNames().empty());
}

TEST_F(LooksTest, HappyParticlesWaitForARealAnswerPulsesDoNotAndLinksOpen) {
    StartWithLooks();
    auto* happy = engine::GameObject::Find("Moods/Happy")->GetComponent<engine::ParticleSystem>();
    auto* sad = engine::GameObject::Find("Moods/Sad")->GetComponent<engine::ParticleSystem>();
    Conductor()->PlayLevel();
    // The walk raises the same event as a right answer although no button was pressed. The happy
    // particles have to tell the two apart; the pulse does not.
    ASSERT_TRUE(RunUntil("OnAnimationCorrectDelayEnd"));  // the opening walk
    EXPECT_FALSE(happy->isPlaying());
    EXPECT_EQ(engine::Haptics::Recorded().size(), 1u) << "the walk's delay end pulses too";
    ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    PuzzleButtonsManager::Instance()->OptionB();  // wrong
    ASSERT_TRUE(RunUntil("OnAnimationIncorrectDelayEnd"));
    EXPECT_TRUE(sad->isPlaying());
    // The wrong outcome has to play to its end before the puzzle is reset and answered again.
    ASSERT_TRUE(RunUntil("OnAnimationIncorrectFinished"));
    Conductor()->ResetPuzzle();
    PuzzleButtonsManager::Instance()->OptionA();
    ASSERT_TRUE(RunUntil("OnAnimationCorrectDelayEnd"));
    EXPECT_TRUE(happy->isPlaying());
    // One pulse from the walk and one from the right answer make 2, so the wrong answer in between
    // added none.
    EXPECT_EQ(engine::Haptics::Recorded().size(), 2u);

    engine::GameObject::Find("Looks/Store")->GetComponent<engine::Button>()->Press();
    engine::GameObject::Find("Looks/Chat")->GetComponent<engine::Button>()->Press();
    // The list must match in content and order, one entry per press. The store address is a
    // constant of its button, while the chat address comes from the template.
    EXPECT_EQ(engine::Links::Opened(),
              (std::vector<std::string>{RateUsButton::kStoreUrl, "https://chat.example.invalid/q"}));
}

// The reactions that change the hero's looks go through the manager's routines and restore.
TEST_F(LooksTest, TextureAndFaceReactionsChangeTheHeroAndRestoreAtTheirStageAndAtLevelStart) {
    StartWithLooks();
    Write("Props/Dress.json", R"({"type": "Template", "root": {"name": "Dress", "components": [
        {"type": "DelegateChangeCharTextures", "faceTexture": "Tex/Grin"},
        {"type": "DelegateChangeQuilloFaceColor", "faceColor": [1, 0, 0, 1], "faceEmissionColor": [0.5, 0, 0, 1],
         "transitionTime": 0.25, "eventType": "IncorrectConclusion"},
        {"type": "DelegateChangeCharTextures", "bodyTexture": "Tex/Stripes", "puzzleNumber": 1,
         "isResetComponent": false}]}})");
    engine::GameObject* dress = Spawn("Props/Dress");
    // The tests below index this list in template order: 0 swaps the face texture, 1 blends the
    // face colour, 2 swaps the body texture at stage 1 and has no reset flag.
    auto reactions = dress->GetComponents<AnimationEventDelegate>();
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    // Both outcomes are raised because the colour reaction is set to IncorrectConclusion while the
    // texture reactions keep their default event.
    ESM::Raise(&ESM::OnAnimationIncorrectDelayEnd);
    Step(32);
    EXPECT_EQ(TextureOf("Face", "_BaseMap"), "Grin");
    // Stripes stays away for a second reason: the reaction that carries it belongs to stage 1, and
    // the game is at stage 0.
    EXPECT_EQ(TextureOf("Body", "_BaseMap"), "Skin") << "no body texture given: unchanged";
    EXPECT_LT(FaceColor().g, 0.1f) << "blended to (near) the target and held: no duration";
    for (auto* r : reactions) r->ResetMe();  // at stage 0, theirs
    EXPECT_EQ(TextureOf("Face", "_BaseMap"), "Face");
    EXPECT_EQ(FaceColor(), (Color{1, 0.9f, 0.8f, 1}));

    // A direct Execute swaps the texture even though the stage is 0 and this reaction is set to 1;
    // the stage matters only when an event calls it.
    reactions[2]->Execute();  // the body swap without the reset flag
    reactions[2]->ResetMe();
    reactions[2]->StartLevel();
    EXPECT_EQ(TextureOf("Body", "_BaseMap"), "Stripes");
    reactions[0]->Execute();
    // This reaction changed just the face, yet its level start also takes off the Stripes that the
    // other reaction left on the body.
    reactions[0]->StartLevel();
    EXPECT_EQ(TextureOf("Face", "_BaseMap"), "Face") << "a level start restores with the reset flag";
    EXPECT_EQ(TextureOf("Body", "_BaseMap"), "Skin") << "both textures";
}

}  // namespace
