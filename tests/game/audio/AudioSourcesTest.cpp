// Music tracks, crossfades, end checks and the effect pools of the audio sources.
#include <gtest/gtest.h>

#include <functional>

#include "engine/runtime/Log.h"
#include "tests/game/audio/AudioTestWorld.h"

namespace quillo_test {
namespace {

using AudioCore::MusicID;
using AudioCore::MusicSwitchType;
using AudioCore::P_LoopID;
using AudioCore::P_SfxID;

// Runs the audio sources in simulated time and compares their state with the traced reports and
// warnings. A test builds the audio object, changes its track and clip data, and then initializes
// it through the manager, with one direct Initialize at the end. Play requests follow, and
// stepping the world in frames of 1/64 s moves clips, fades, end checks and the slot tick forward.
// The timing tests share one rule: a follow-up comes in the first frame at or after its wait, so
// they look just before and just after it.
class AudioSourcesTest : public AudioWorld {};

// A non-looping 30 s track with R = 1, D = 2, O = 0.5 hands over 30 - 0.29 - 2 - 0.5 s after
// a hard switch, in the first frame at or after that time, and not before.
TEST_F(AudioSourcesTest, EndCheckOfAHardSwitchFiresAfterTheComputedWait) {
    Build(2, 30.f);
    auto& intro = TrackOf(MusicID::TRACK_GAMEPLAY_INTRO);
    intro.m_IsLoop = false;
    intro.m_Rounds = 1;
    intro.m_FadeDuration = 2.f;
    intro.m_FadeOffset = 0.5f;
    intro.m_ToPlayAtFinish = MusicID::TRACK_GAMEPLAY_PUZZLE;
    manager->Initialization();
    engine::LogCapture log;
    sources->MusicSourcesPlay(MusicID::TRACK_GAMEPLAY_INTRO, 0);
    EXPECT_NEAR(sources->GetTimeToWaitForMusicEnd(MusicID::TRACK_GAMEPLAY_INTRO, MusicSwitchType::None),
                27.21f, 1e-4);
    EXPECT_TRUE(log.Has(engine::LogLevel::Info,
                        "The track TRACK_GAMEPLAY_INTRO has a main clip length of 30, and does 1 with a fade "
                        "duration of 2 and an offset of 0.5"));
    // 27.21 s lies between frames 1741 (27.203125) and 1742 (27.21875).
    Step(1741);
    EXPECT_EQ(sources->GetCurrentMusicID(), MusicID::TRACK_GAMEPLAY_INTRO);
    Step(1);
    EXPECT_FALSE(sources->FadeInProgress()) << "a follow-up without m_FadeToNextTrack is a hard switch";
    EXPECT_EQ(sources->GetCurrentMusicID(), MusicID::TRACK_GAMEPLAY_PUZZLE);
    EXPECT_TRUE(Layer(MusicID::TRACK_GAMEPLAY_PUZZLE, 0)->isPlaying());
    EXPECT_FALSE(Layer(MusicID::TRACK_GAMEPLAY_INTRO, 0)->isPlaying());
}

// The wait of each switch type, for a target 8 s clip synced to t = 5 s (or 7.8 s: within the
// last 0.29 s, so the almost finished round does not count).
TEST_F(AudioSourcesTest, SyncedCrossfadePicksTheOffsetTypeByWhereTheTargetStarts) {
    struct Case {
        double outgoingAt;
        MusicSwitchType expected;
        float wait;  // R = 2, D = 0.5, O = 0.25
    };
    // With R = 2, a start at 5 s counts the rest of the running round as the first: 2.71 + 8 -
    // 0.75 = 9.96 s. A start at 7.8125 s is past 8 - 0.29 = 7.71 s, so two whole rounds are still
    // added to a remainder of -0.1025 s: -0.1025 + 16 - 0.75 = 15.1475 s. Both start times are
    // whole frames, 320 and 500.
    const Case cases[] = {
        {5.0, MusicSwitchType::Crossfade_Offset_Type1, (8 - 5.f - 0.29f) + 8 * 1 - 0.75f},
        {7.8125, MusicSwitchType::Crossfade_Offset_Type2, (8 - 7.8125f - 0.29f) + 8 * 2 - 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outgoingAt);
        // Each case needs fresh objects, and the reports live in the fixture, so they are cleared
        // by hand. Build then replaces the pointers to the destroyed objects.
        world.DestroyAll();
        reports.clear();
        Build(2, 8.f);
        auto& wrong = TrackOf(MusicID::TRACK_GAMEPLAY_WRONG);
        wrong.m_IsLoop = false;
        wrong.m_Rounds = 2;
        wrong.m_FadeDuration = 0.5f;
        wrong.m_FadeOffset = 0.25f;
        wrong.m_ToPlayAtFinish = MusicID::TRACK_GAMEPLAY_CONTINUE;
        manager->Initialization();
        sources->MusicSourcesPlay(MusicID::TRACK_HOME_MENU, 0);
        StepSeconds(c.outgoingAt);
        sources->MusicSourcesPlayFadeWithSync(MusicID::TRACK_GAMEPLAY_WRONG, true, true, 0, 0.5f);
        ASSERT_EQ(Reports("music").back().swtch, engine::EnumToName(c.expected));
        EXPECT_EQ(Layer(MusicID::TRACK_GAMEPLAY_WRONG, 1)->timeSamples(),
                  Layer(MusicID::TRACK_HOME_MENU, 0)->timeSamples())
            << "every layer starts at the outgoing track's position";
        // At 1 kHz, 7.8125 s is 7812.5 samples. The tolerance of two samples leaves room for a
        // start on a whole sample.
        EXPECT_NEAR(sources->GetTimeToWaitForMusicEnd(MusicID::TRACK_GAMEPLAY_WRONG, c.expected), c.wait,
                    2e-3);
        const double start = world.time();
        // Stops short of the due time and then steps across it. For 9.96 s, 637.44 frames are cut
        // to 637, so 636 frames (9.9375 s) are still early and 639 frames (9.984 s) are late
        // enough.
        Step(static_cast<int>(c.wait * 64) - 1);
        EXPECT_EQ(sources->GetCurrentMusicID(), MusicID::TRACK_GAMEPLAY_WRONG);
        Step(3);
        EXPECT_EQ(sources->GetCurrentMusicID(), MusicID::TRACK_GAMEPLAY_CONTINUE)
            << "follow-up due " << c.wait << " s after " << start;
    }
}

TEST_F(AudioSourcesTest, SyncedPositionPastTheNewClipWrapsIntoIt) {
    Build(2, 8.f);
    // Both layers of the puzzle track get 3 s clips while the home track keeps 8 s. At 5 s the
    // synced start is 5 - 3 = 2 s, or sample 2000.
    sources->m_Music[2].m_Clips = {Tone(3.f), Tone(3.f)};
    manager->Initialization();
    sources->MusicSourcesPlay(MusicID::TRACK_HOME_MENU, 0);
    StepSeconds(5.0);
    sources->MusicSourcesPlayFadeWithSync(MusicID::TRACK_GAMEPLAY_PUZZLE, true, true, 0, 0.5f);
    EXPECT_EQ(Layer(MusicID::TRACK_GAMEPLAY_PUZZLE, 0)->timeSamples(), 2 * kClipRate);
    Step();
    EXPECT_TRUE(Layer(MusicID::TRACK_GAMEPLAY_PUZZLE, 0)->isPlaying());
}

TEST_F(AudioSourcesTest, CrossfadeRequestedWhileAnotherRunsIsIgnored) {
    Build();
    manager->Initialization();
    sources->MusicSourcesPlay(MusicID::TRACK_HOME_MENU, 0);
    sources->MusicSourcesPlayFadeNoSync(MusicID::TRACK_GAMEPLAY_PUZZLE, true, true, 0, 1.f);
    // Eight frames are 0.125 s of the 1 s fade, so the incoming slider must be above 0 but still
    // below 0.2 when it is read further down.
    Step(8);
    sources->MusicSourcesPlayFadeWithSync(MusicID::TRACK_GAMEPLAY_WRONG, true, true, 0, 0.5f);
    sources->MusicSourcesPlayWithFade(MusicID::TRACK_VICTORY, 0);
    EXPECT_EQ(sources->GetCurrentMusicID(), MusicID::TRACK_GAMEPLAY_PUZZLE) << "the running fade's target";
    EXPECT_FALSE(Layer(MusicID::TRACK_GAMEPLAY_WRONG, 0)->isPlaying());
    EXPECT_FALSE(Layer(MusicID::TRACK_VICTORY, 0)->isPlaying());
    const auto music = Reports("music");
    // Refused requests are traced too: the hard switch and the first fade come first, then the two
    // refused ones, marked as ignored.
    ASSERT_EQ(music.size(), 4u);
    EXPECT_TRUE(music[2].ignored && music[3].ignored);
    // The outgoing track falls as the incoming one rises; then the new one is current.
    const float out = TrackOf(MusicID::TRACK_HOME_MENU).Slider(0);
    const float in = TrackOf(MusicID::TRACK_GAMEPLAY_PUZZLE).Slider(0);
    EXPECT_GT(in, 0.f);
    EXPECT_LT(in, 0.2f);
    EXPECT_FLOAT_EQ(out + in, 1.f);
    // Together with the eight frames above this makes 72 frames or 1.125 s, past the end of the 1
    // s fade.
    Step(64);
    EXPECT_FALSE(sources->FadeInProgress());
    EXPECT_EQ(sources->CurrentTrack(), MusicID::TRACK_GAMEPLAY_PUZZLE);
    EXPECT_FLOAT_EQ(Layer(MusicID::TRACK_GAMEPLAY_PUZZLE, 0)->volume(), 1.f);
    EXPECT_FLOAT_EQ(Layer(MusicID::TRACK_GAMEPLAY_PUZZLE, 1)->volume(), 0.f) << "layers above stay at zero";
    EXPECT_FLOAT_EQ(Layer(MusicID::TRACK_HOME_MENU, 0)->volume(), 0.f);
    EXPECT_TRUE(Layer(MusicID::TRACK_HOME_MENU, 0)->isPlaying()) << "silenced, not stopped";
}

TEST_F(AudioSourcesTest, NewPlayRequestCancelsThePendingEndCheck) {
    Build(2, 4.f);
    auto& intro = TrackOf(MusicID::TRACK_GAMEPLAY_INTRO);
    intro.m_IsLoop = false;
    intro.m_Rounds = 1;
    intro.m_ToPlayAtFinish = MusicID::TRACK_GAMEPLAY_PUZZLE;
    manager->Initialization();
    sources->MusicSourcesPlay(MusicID::TRACK_GAMEPLAY_INTRO, 0);
    const uint8_t token = sources->CoroutineToken();
    StepSeconds(1.0);
    sources->MusicSourcesPlay(MusicID::TRACK_VICTORY, 0);
    // The subtraction is done in int, so the cast back to uint8_t makes a wrap count as one step:
    // 0 - 255 is -255, which becomes 1.
    EXPECT_EQ(static_cast<uint8_t>(sources->CoroutineToken() - token), 1);
    // Seconds 1 to 7 reach well past the intro's single 4 s round. An end check that was still
    // pending would have switched to the puzzle track by then.
    StepSeconds(6.0);
    EXPECT_EQ(sources->GetCurrentMusicID(), MusicID::TRACK_VICTORY);
    EXPECT_FALSE(Layer(MusicID::TRACK_GAMEPLAY_PUZZLE, 0)->isPlaying());
}

// A hard switch during a crossfade ends that fade, so it never silences the new track and
// the track it was raising does not go on at a partial volume.
TEST_F(AudioSourcesTest, HardSwitchDuringACrossfadeEndsTheFade) {
    Build();
    manager->Initialization();
    sources->MusicSourcesPlay(MusicID::TRACK_HOME_MENU, 0);
    sources->MusicSourcesPlayFadeNoSync(MusicID::TRACK_GAMEPLAY_PUZZLE, true, true, 0, 1.f);
    // The switch below comes 0.25 s into a 1 s fade, so both the outgoing and the incoming track
    // are playing and both have to be stopped.
    Step(16);
    sources->MusicSourcesPlay(MusicID::TRACK_GAMEPLAY_WRONG, 0);
    EXPECT_FALSE(sources->FadeInProgress());
    // Two seconds are more than the 0.75 s the fade had left. If it still ran, it would have
    // changed the volumes or the current track by now.
    Step(128);
    EXPECT_EQ(sources->GetCurrentMusicID(), MusicID::TRACK_GAMEPLAY_WRONG);
    EXPECT_FLOAT_EQ(Layer(MusicID::TRACK_GAMEPLAY_WRONG, 0)->volume(), 1.f);
    EXPECT_FALSE(Layer(MusicID::TRACK_GAMEPLAY_PUZZLE, 0)->isPlaying());
    EXPECT_FALSE(Layer(MusicID::TRACK_HOME_MENU, 0)->isPlaying());
}

TEST_F(AudioSourcesTest, FadeOutLeavesNoTrackAndItsEndCheckNeverFires) {
    Build(2, 2.f);
    auto& intro = TrackOf(MusicID::TRACK_GAMEPLAY_INTRO);
    intro.m_IsLoop = false;
    intro.m_Rounds = 1;
    intro.m_ToPlayAtFinish = MusicID::TRACK_GAMEPLAY_PUZZLE;
    manager->Initialization();
    sources->MusicSourcesPlay(MusicID::TRACK_GAMEPLAY_INTRO, 0);
    sources->MusicSourcesStopWithFade(MusicID::TRACK_GAMEPLAY_INTRO);
    // Twice the clip length, so an end check left over from the play request would have come due
    // and started the puzzle track.
    StepSeconds(4.0);
    EXPECT_EQ(sources->GetCurrentMusicID(), MusicID::None);
    EXPECT_FALSE(Layer(MusicID::TRACK_GAMEPLAY_PUZZLE, 0)->isPlaying());
    // An end check or a caller naming None or a number past the tracks changes nothing.
    manager->MusicHasEnded(MusicID::None);
    manager->MusicHasEnded(static_cast<MusicID>(42));
    // With no current track there is no layer to raise, and the call must leave it at that.
    sources->MusicSourcesPlayNextLayer();
    EXPECT_EQ(sources->GetCurrentMusicID(), MusicID::None);
}

TEST_F(AudioSourcesTest, LayersGoUpAndDownWithinTheTrack) {
    Build(3);
    manager->Initialization();
    sources->MusicSourcesPlay(MusicID::TRACK_HOME_MENU, 0);
    sources->MusicSourcesReturnToPreviousLayer();
    EXPECT_EQ(TrackOf(MusicID::TRACK_HOME_MENU).m_CurrentLayer, 0);
    // Three steps up from layer 0 in a track of three: 1, 2, and then 2 again.
    for (int i = 0; i < 3; ++i) sources->MusicSourcesPlayNextLayer();
    EXPECT_EQ(TrackOf(MusicID::TRACK_HOME_MENU).m_CurrentLayer, 2) << "the top layer stays the top";
    EXPECT_FLOAT_EQ(Layer(MusicID::TRACK_HOME_MENU, 2)->volume(), 1.f);
    sources->MusicSourcesReturnToPreviousLayer();
    EXPECT_FLOAT_EQ(Layer(MusicID::TRACK_HOME_MENU, 2)->volume(), 0.f);
    EXPECT_EQ(TrackOf(MusicID::TRACK_HOME_MENU).m_CurrentLayer, 1);
}

// Five requests within one tick with four slots: the fifth is dropped although the first
// four have finished; the next tick frees them. A unique id is not doubled.
TEST_F(AudioSourcesTest, OneShotSlotsAreFreedOnlyByTheTick) {
    Build();
    sources->m_Sfx[1].m_UniqueID = true;
    manager->Initialization();  // the tick frees slots now and every 0.5 s
    for (int i = 0; i < 4; ++i) sources->SfxPlay(P_SfxID::UI_BUTTON_GENERIC, 1.f);
    Step(8);  // the 0.05 s clips have finished
    EXPECT_FALSE(sources->m_SFX_Source[0]->isPlaying());
    sources->SfxPlay(P_SfxID::UI_BUTTON_WRONG, 1.f);
    EXPECT_TRUE(Reports("sfx").back().dropped);
    EXPECT_EQ(sources->SfxSlot(3), P_SfxID::UI_BUTTON_GENERIC);
    // This brings the time to 0.625 s, past the tick at 0.5 s. The clips themselves ended long
    // before, so it is the tick that empties the slots.
    StepSeconds(0.5);
    EXPECT_EQ(sources->SfxSlot(0), P_SfxID::None);
    sources->SfxPlay(P_SfxID::UI_JINGLE_CORRECT, 1.2f);
    // Slot 0 still holds this id, so the repeat takes no second slot. The pitch check below shows
    // that it also leaves the first request's 1.2 in place.
    sources->SfxPlay(P_SfxID::UI_JINGLE_CORRECT, 1.f);
    EXPECT_EQ(sources->SfxSlot(0), P_SfxID::UI_JINGLE_CORRECT);
    EXPECT_EQ(sources->SfxSlot(1), P_SfxID::None) << "a unique id waits for its slot";
    EXPECT_FLOAT_EQ(sources->m_SFX_Source[0]->pitch(), 1.2f);
}

TEST_F(AudioSourcesTest, LoopingSlotsKeepTheirIdsUntilStoppedByName) {
    Build();
    manager->Initialization();
    sources->LoopSfxPlay(P_LoopID::GP_STEPS);
    sources->LoopSfxPlay(P_LoopID::GP_STEPS);
    // Two looping slots take the first two requests, even with the same id, and nothing is left
    // for the third.
    sources->LoopSfxPlay(P_LoopID::GP_STEPS);
    EXPECT_TRUE(Reports("loop").back().dropped);
    sources->LoopSFXStopAll();
    EXPECT_FALSE(sources->m_SFX_LoopSource[0]->isPlaying());
    EXPECT_EQ(sources->LoopSlot(0), P_LoopID::GP_STEPS) << "stopped, still held";
    sources->LoopSfxStop(P_LoopID::GP_STEPS);
    EXPECT_EQ(sources->LoopSlot(0), P_LoopID::None);
    EXPECT_EQ(sources->LoopSlot(1), P_LoopID::GP_STEPS) << "one slot per stop";
}

// Ids, layers and clip indices outside the authored arrays do nothing, with one warning each.
TEST_F(AudioSourcesTest, RequestsOutsideTheAuthoredArraysAreRefused) {
    Build();
    // One clip entry fewer than tracks costs the last track alone its start-up; the home track
    // still plays below. Too few sources, in contrast, keep the home track from starting as well,
    // as the next test shows.
    sources->m_Music.pop_back();                       // TRACK_VICTORY stays uninitialized
    // The unit still has its single m_Clip, but with this flag the pick is made from m_Clips,
    // which is empty.
    sources->m_Sfx[2].m_MultipleClips = true;          // ... with no clips to pick from
    sources->m_Music[0].m_Clips.push_back(Tone(1.f));  // three clips for two layer sources
    engine::LogCapture log;
    manager->Initialization();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "the extra clips are not played"), 1);
    sources->MusicSourcesPlay(MusicID::TRACK_HOME_MENU, 0);
    log.Clear();

    struct Request {
        const char* what;
        std::function<void()> call;
    };
    const Request requests[] = {
        {"uninitialized track", [&] { sources->MusicSourcesPlay(MusicID::TRACK_VICTORY, 0); }},
        {"negative track",
         [&] { sources->MusicSourcesPlayFadeNoSync(static_cast<MusicID>(-1), true, true, 0, 1); }},
        {"track past the end",
         [&] { sources->MusicSourcesPlayFadeWithSync(static_cast<MusicID>(9), true, true, 0, 1); }},
        {"layer past the top", [&] { sources->MusicSourcesPlay(MusicID::TRACK_GAMEPLAY_PUZZLE, 2); }},
        {"negative layer", [&] { sources->MusicSourcesPlayWithFade(MusicID::TRACK_GAMEPLAY_PUZZLE, -1); }},
        {"one-shot past the end", [&] { sources->SfxPlay(static_cast<P_SfxID>(7), 1); }},
        {"random pick without clips", [&] { sources->SfxPlay(P_SfxID::UI_BUTTON_WRONG, 1); }},
        {"loop None", [&] { sources->LoopSfxPlay(P_LoopID::None); }},
        {"loop stop None", [&] { sources->LoopSfxStop(P_LoopID::None); }},
        {"loop past the end", [&] { sources->LoopSfxStop(static_cast<P_LoopID>(5)); }},
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(r.what);
        // Cleared for each request, so that a count of 1 belongs to this request and one that
        // stays silent cannot hide behind an earlier warning.
        log.Clear();
        r.call();
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
        EXPECT_EQ(sources->GetCurrentMusicID(), MusicID::TRACK_HOME_MENU);
        EXPECT_FALSE(sources->FadeInProgress());
    }
    EXPECT_EQ(sources->SfxSlot(0), P_SfxID::None);
    EXPECT_EQ(sources->LoopSlot(0), P_LoopID::None);
    // None needs no warning where it means "no sound".
    log.Clear();
    sources->MusicSourcesPlay(MusicID::None, 0);
    sources->SfxPlay(P_SfxID::None, 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(AudioSourcesTest, InitializationWarnsAndLeavesTracksUninitialized) {
    Build();
    // Six sources entries stand against seven in m_Music. The mismatch stops the start-up for the
    // home track too, although that one has both its clips and its sources.
    sources->m_MusicTracks.resize(6);
    engine::LogCapture log;
    manager->Initialization();
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning,
                        "There must be the same number of sources as music tracks! Failure to initialize."));
    log.Clear();
    sources->MusicSourcesPlay(MusicID::TRACK_HOME_MENU, 0);
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "not initialized"));
    EXPECT_FALSE(Layer(MusicID::TRACK_HOME_MENU, 0)->isPlaying());

    // The second half needs a new audio object, because the first has been through its start-up.
    // Here Initialize is called directly, without the manager.
    world.DestroyAll();
    Build();
    sources->m_Music.clear();
    log.Clear();
    sources->Initialize();
    EXPECT_TRUE(
        log.Has(engine::LogLevel::Warning, "There are no clips on the Music array! Failure to initialize."));
}

}  // namespace
}  // namespace quillo_test
