// What sounds when in a level: music switches, the jingle, the steps loop and the three
// plain sources, answered to the game events.
#include <gtest/gtest.h>

#include "game/audio/PerPuzzleAudioManager.h"
#include "game/core/GameplayConductor.h"
#include "game/ui/PuzzleButtonsManager.h"
#include "tests/game/GameFixture.h"
#include "tests/game/audio/AudioTestWorld.h"

namespace quillo_test {
namespace {

using AudioCore::MusicID;

class PerPuzzleAudioTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        AudioTrace::SetObserver([this](const AudioReport& r) { reports.push_back({r, world.time()}); });
    }
    void TearDown() override {
        AudioTrace::SetObserver(nullptr);
        GameFixture::TearDown();
    }

    // The audio objects go in before the scene, so their first frame comes first, as in the game.
    void StartWithAudio() {
        audio = BuildAudioSources();
        engine::GameObject* perPuzzle = engine::GameObject::Create("PerPuzzle");
        perPuzzleSources[0] = MakeAudioSource("Ambient", true);
        perPuzzleSources[1] = MakeAudioSource("PuzzleLoop", true);
        perPuzzleSources[2] = MakeAudioSource("Option", false);
        PerPuzzleAudioManager* p = perPuzzle->AddComponent<PerPuzzleAudioManager>();
        SetSources(*p);
        StartGame(2);
    }
    // The three sources are authored fields: set them through the field visitor.
    void SetSources(PerPuzzleAudioManager& p) {
        struct Setter {
            engine::AudioSource** s;
            void operator()(std::string_view name, engine::Ref<engine::AudioSource>& field) {
                if (name == "m_LevelAmbientSource") field = s[0];
                if (name == "m_PuzzleLoopSource") field = s[1];
                if (name == "m_OptionSource") field = s[2];
            }
        } setter{perPuzzleSources};
        p.Fields(setter);
    }

    struct Heard {
        AudioReport r;
        double t;
    };
    std::vector<Heard> Of(std::string_view kind, size_t from = 0) const {
        std::vector<Heard> out;
        for (size_t i = from; i < reports.size(); ++i)
            if (reports[i].r.kind == kind) out.push_back(reports[i]);
        return out;
    }
    PuzzleButtonsManager* Buttons() { return PuzzleButtonsManager::Instance(); }
    GameplayConductor* Conductor() { return world.FindObjectOfType<GameplayConductor>(); }

    AudioSources* audio = nullptr;
    engine::AudioSource* perPuzzleSources[3] = {};
    std::vector<Heard> reports;
};

TEST_F(PerPuzzleAudioTest, ALevelPlaysItsMusicJingleAndSteps) {
    StartWithAudio();
    // The home music starts with a hard switch; the main menu asks for it again and is ignored.
    auto music = Of("music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].r.id, "TRACK_HOME_MENU");
    EXPECT_EQ(music[0].r.swtch, "None");

    Conductor()->PlayLevel();
    music = Of("music");
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(music[1].r.id, "TRACK_GAMEPLAY_PUZZLE");
    EXPECT_EQ(music[1].r.swtch, "Crossfade_Offset_Type1");
    const auto clips = Of("clip");
    ASSERT_FALSE(clips.empty());
    EXPECT_EQ(clips.back().r.source, "puzzle") << "the opening walk's loop (this level authors none)";

    // The opening walk has no choice: no jingle, no steps.
    ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    EXPECT_TRUE(Of("sfx").empty());
    EXPECT_EQ(Of("loop").size(), 1u) << "only the stop at the walk's end";

    // Puzzle 1 of L1 is right with A: the puzzle loop stops in the same raise that restarts it,
    // the jingle and the steps start at the delay end, the steps stop when the walk ends.
    const size_t before = reports.size();
    perPuzzleSources[1]->SetClip(Tone(2.f));
    perPuzzleSources[1]->Play();
    Buttons()->OptionA();
    EXPECT_FALSE(perPuzzleSources[1]->isPlaying()) << "stopped by the choice";
    ASSERT_TRUE(RunUntil("OnAnimationCorrectDelayEnd"));
    const double delayEnd = TimesOf("OnAnimationCorrectDelayEnd").back();
    const auto sfx = Of("sfx", before);
    ASSERT_EQ(sfx.size(), 1u);
    EXPECT_EQ(sfx[0].r.id, "UI_JINGLE_CORRECT");
    EXPECT_EQ(sfx[0].t, delayEnd);
    auto loops = Of("loop", before);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_TRUE(loops[0].r.on && !loops[0].r.ignored);
    ASSERT_TRUE(RunUntil("OnAnimationCorrectFinished"));
    loops = Of("loop", before);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_FALSE(loops[1].r.on || loops[1].r.ignored);
    EXPECT_EQ(audio->GetCurrentMusicID(), MusicID::TRACK_GAMEPLAY_PUZZLE);
}

TEST_F(PerPuzzleAudioTest, WrongAnswerSwitchesHardAndAContinueCrossfadesBack) {
    StartWithAudio();
    Conductor()->PlayLevel();
    ASSERT_TRUE(RunUntil("OnPostAnimationCorrectFinished"));
    Step(64);  // the crossfade to the puzzle music is over
    Buttons()->OptionB();
    ASSERT_TRUE(RunUntil("OnAnimationIncorrectDelayEnd"));
    EXPECT_EQ(audio->GetCurrentMusicID(), MusicID::TRACK_GAMEPLAY_WRONG);
    EXPECT_EQ(Of("music").back().r.swtch, "None");
    ASSERT_TRUE(RunUntil("OnAnimationIncorrectFinished"));
    Conductor()->ResetPuzzle();
    EXPECT_EQ(audio->GetCurrentMusicID(), MusicID::TRACK_GAMEPLAY_PUZZLE);
    // A level reset stops the option source (twice, harmlessly) and the steps.
    const size_t before = reports.size();
    Conductor()->ResetLevel();
    ASSERT_TRUE(RunUntil("OnLevelReset", 5));
    for (const auto& h : Of("loop", before)) EXPECT_FALSE(h.r.on);
}

}  // namespace
}  // namespace quillo_test
