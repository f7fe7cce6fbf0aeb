// The audio manager's mutes, start-up and follow-ups, and the UI toggles that show the mutes.
#include <gtest/gtest.h>

#include "engine/runtime/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/audio/UISoundHooks.h"
#include "tests/game/audio/AudioTestWorld.h"

namespace quillo_test {
namespace {

using AudioCore::MusicID;

// Drives the audio manager through its public calls and checks what reaches the settings store,
// the audio sources, the log and the recorded reports. The order of setup matters: stored mutes go
// in first, then Build makes the objects, then track fields are changed, and Initialization or
// SetAudioToggles reads it all. Follow-ups need the world stepped to their due time or a direct
// MusicHasEnded. MakeToggle keeps its objects in the fixture's pointers, so a second call in one
// test would replace the first toggle there.
class AudioManagerTest : public AudioWorld {
protected:
    // A mute toggle with its two show objects.
    AudioUIToggleSubscriptor* MakeToggle(bool music) {
        engine::GameObject* obj = engine::GameObject::Create(music ? "MusicToggle" : "SoundToggle");
        toggle = obj->AddComponent<engine::Toggle>();
        auto* sub = obj->AddComponent<AudioUIToggleSubscriptor>();
        sub->m_isMusicToggle = music;
        shownOn = engine::GameObject::Create("On");
        shownOff = engine::GameObject::Create("Off");
        // The order carries the meaning: element 0 is active while the sound is unmuted and
        // element 1 while it is muted. So shownOn is the active one when the toggle is off.
        sub->m_ShowObject = {shownOn, shownOff};
        return sub;
    }

    engine::Toggle* toggle = nullptr;
    engine::GameObject* shownOn = nullptr;
    engine::GameObject* shownOff = nullptr;
};

TEST_F(AudioManagerTest, FirstStartWritesBothMuteKeysAsZero) {
    Build();
    engine::LogCapture log;
    manager->Initialization();
    EXPECT_TRUE(store->HasKey("MutedMusic"));
    // The fallback of 7 tells a stored 0 from a missing key: without the write at start-up this
    // would read 7.
    EXPECT_EQ(store->GetInt("MutedMusic", 7), 0);
    EXPECT_EQ(store->GetInt("MutedSFX", 7), 0);
    EXPECT_FALSE(manager->MutedMusic() || manager->MutedSFX());
    EXPECT_FALSE(log.Has(engine::LogLevel::Info, "has key"));
}

TEST_F(AudioManagerTest, OnlyAStoredOneMutes) {
    // A 2 is neither of the values the manager writes. It has to count as unmuted, which a plain
    // test for non-zero would get wrong.
    store->SetInt("MutedMusic", 2);
    store->SetInt("MutedSFX", 1);
    Build();
    engine::LogCapture log;
    manager->Initialization();
    manager->Initialization();  // the second call does nothing
    EXPECT_FALSE(manager->MutedMusic());
    EXPECT_TRUE(manager->MutedSFX());
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "has key2"), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "has key1"), 1);
    EXPECT_FALSE(Layer(MusicID::TRACK_HOME_MENU, 0)->mute());
    EXPECT_TRUE(sources->m_SFX_Source[0]->mute());
    EXPECT_TRUE(sources->m_SFX_LoopSource[1]->mute());
}

TEST_F(AudioManagerTest, ToggleStoresWithoutNotifyingSetMuteNotifies) {
    Build();
    manager->Initialization();
    int told = 0;
    struct Counter {
        int* n;
        void On(bool) { ++*n; }
    } counter{&told};
    // The counter separates the two paths: ToggleMusicButton mutes and stores but leaves it at 0,
    // while SetMuteMusic raises it to 1.
    manager->OnMusicMute += {&counter, &Counter::On};
    EXPECT_TRUE(manager->ToggleMusicButton());
    EXPECT_EQ(store->GetInt("MutedMusic"), 1);
    EXPECT_TRUE(Layer(MusicID::TRACK_VICTORY, 1)->mute());
    EXPECT_EQ(told, 0);
    manager->SetMuteMusic(false);
    EXPECT_EQ(store->GetInt("MutedMusic"), 1 - 1);
    EXPECT_EQ(told, 1);
    manager->SetMuteSFX(true);
    EXPECT_EQ(store->GetInt("MutedSFX"), 1);
    EXPECT_TRUE(sources->m_SFX_Source[3]->mute());
}

TEST_F(AudioManagerTest, PlayMusicWithNoneLogsAndPlaysNothing) {
    Build();
    manager->m_AllowDebugOfTracksAndSounds = true;
    manager->Initialization();
    engine::LogCapture log;
    manager->PlayMusic(MusicID::None, false, false, false, 0, 1.f);
    // The debug switch adds the "Playing Music" line in front of the refusal, so exactly two lines
    // are due. The size is asserted because both are indexed next.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].msg, "Playing Music: None");
    EXPECT_EQ(log.Lines()[1].msg, "Can't play an undefined type of music!");
    EXPECT_TRUE(Reports("music").empty());
}

TEST_F(AudioManagerTest, FollowUpNoneLeavesTheTrackAsItIs) {
    Build();
    manager->Initialization();
    manager->PlayMusic(MusicID::TRACK_HOME_MENU, false, false, false, 0, 1.f);
    // Calls the end handler directly instead of waiting. The builder gives each track None as its
    // follow-up, so the looping track must go on.
    manager->MusicHasEnded(MusicID::TRACK_HOME_MENU);
    EXPECT_EQ(manager->GetCurrentMusicID(), MusicID::TRACK_HOME_MENU);
    EXPECT_TRUE(Layer(MusicID::TRACK_HOME_MENU, 0)->isPlaying());
}

TEST_F(AudioManagerTest, FollowUpWithFadeCrossfadesToIt) {
    Build(2, 2.f);
    auto& correct = TrackOf(MusicID::TRACK_GAMEPLAY_CORRECT);
    correct.m_IsLoop = false;
    correct.m_Rounds = 1;
    correct.m_ToPlayAtFinish = MusicID::TRACK_VICTORY;
    correct.m_FadeToNextTrack = true;
    correct.m_FadeDuration = 0.5f;
    correct.m_ApplyFadeToNewTrack = true;
    manager->Initialization();
    manager->PlayMusic(MusicID::TRACK_GAMEPLAY_CORRECT, false, false, false, 0, 1.f);
    // The follow-up is due 2 - 0.29 - 0.5 = 1.21 s after the start, with no extra rounds for
    // m_Rounds = 1. The added 0.02 s gives 1.23 s, rounded to 79 frames or 1.234 s: just past the
    // hand-over, and well inside the 0.5 s fade that the next line expects to find running.
    StepSeconds(2.0 - 0.29 - 0.5 + 0.02);
    EXPECT_TRUE(manager->GetCurrentMusicID() == MusicID::TRACK_VICTORY && sources->FadeInProgress());
    const auto music = Reports("music");
    EXPECT_EQ(music.back().id, "TRACK_VICTORY");
    EXPECT_EQ(music.back().swtch, "Crossfade_Standard");
}

// The music toggle switched on: music muted, 1 stored, element 1 shown, and the toggle's own
// change (the manager's event sets it again) ends without a second SetMuteMusic.
TEST_F(AudioManagerTest, MusicToggleMutesStoresAndShowsTheMutedObject) {
    Build();
    AudioUIToggleSubscriptor* sub = MakeToggle(true);
    manager->SetAudioToggles();  // before Initialization: it runs it first
    EXPECT_TRUE(manager->Initialized());
    EXPECT_TRUE(shownOn->activeSelf());
    EXPECT_FALSE(shownOff->activeSelf());
    // Drops the reports of the set-up, so the count at the end covers the press alone.
    reports.clear();
    toggle->Press();
    EXPECT_TRUE(manager->MutedMusic());
    EXPECT_EQ(store->GetInt("MutedMusic"), 1);
    EXPECT_TRUE(Layer(MusicID::TRACK_HOME_MENU, 0)->mute());
    EXPECT_FALSE(shownOn->activeSelf());
    EXPECT_TRUE(shownOff->activeSelf());
    EXPECT_EQ(Reports("mute").size(), 1u) << "one SetMuteMusic";
    (void)sub;
}

TEST_F(AudioManagerTest, TogglesShowTheStoredStateWhenSetUpBeforeTheAudioStarts) {
    store->SetInt("MutedSFX", 1);
    Build();
    MakeToggle(false);
    manager->SetAudioToggles();
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(shownOff->activeSelf());
    EXPECT_FALSE(shownOn->activeSelf());
}

TEST_F(AudioManagerTest, ButtonClicksPlayTheirSoundOnceWithinTheRandomPitchRange) {
    Build();
    manager->Initialization();
    auto* obj = engine::GameObject::Create("Button");
    auto* button = obj->AddComponent<engine::Button>();
    auto* click = obj->AddComponent<AudioSuscribeToUIButton>();
    click->m_SFXID = AudioCore::P_SfxID::UI_BUTTON_WRONG;
    click->m_RandomPitch = true;
    // One frame lets the world start the component, which subscribes it to the button. The
    // explicit Start below is therefore the second.
    Step();
    click->Start();  // a second subscription does not double the sound
    button->onClick();
    const auto sfx = Reports("sfx");
    ASSERT_EQ(sfx.size(), 1u);
    EXPECT_EQ(sfx[0].id, "UI_BUTTON_WRONG");
    EXPECT_GE(sfx[0].pitch, 0.9f);
    EXPECT_LE(sfx[0].pitch, 1.1f);
}

}  // namespace
}  // namespace quillo_test
