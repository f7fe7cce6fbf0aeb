/*
 * Drives AudioSource through whole world steps and checks positions in exact sample frames. The
 * fixture's World supplies the clock: each Step moves time on, the audio device mixes the matching
 * number of output frames, and sources advance by that number scaled by pitch and clip rate. Tests
 * set a source up, call Play, step, then read timeSamples and isPlaying. Listener volume and pause
 * belong to the current World, so a nested World starts with fresh values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/VirtualDevice.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "tests/engine/audio/AudioTestUtil.h"

namespace engine {
namespace {

using test::DcClip;

// A power of two is exact in binary, so repeated steps add up without rounding error.
constexpr float kDt = 1.f / 64;  // 750 frames at 48 kHz

class AudioSourceTest : public testing::Test {
protected:
    // The clip goes in before any Play, since setting another clip on a playing source stops it.
    AudioSource* MakeSource(AssetRef<AudioClip> clip, bool loop = false, const char* name = "source") {
        auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        s->SetLoop(loop);
        return s;
    }
    void Steps(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }

    // GameObject::Create takes no world argument, so this one has to be alive before a test makes
    // its objects.
    World world;
};

// At 44100 Hz the first step covers 750 * 44100 / 48000 = 689.06 clip frames and reads as 689. At
// pitch 1.5 it covers 1125. The clips last four seconds, so none ends within the 100 steps.
TEST_F(AudioSourceTest, PositionFollowsFrameTime) {
    AudioSource* same = MakeSource(DcClip(48000 * 4));
    AudioSource* slower = MakeSource(DcClip(44100 * 4, 44100));
    AudioSource* fast = MakeSource(DcClip(48000 * 4));
    fast->SetPitch(1.5f);
    for (AudioSource* s : {same, slower, fast}) s->Play();
    for (int frame = 1; frame <= 100; ++frame) {
        world.Step(kDt);
        const int64_t out = 750 * frame;
        ASSERT_EQ(same->timeSamples(), out);
        ASSERT_EQ(slower->timeSamples(), out * 44100 / 48000);
        ASSERT_EQ(fast->timeSamples(), out * 3 / 2);
    }
    EXPECT_FLOAT_EQ(same->time(), 100 * kDt);
    // time() is the whole-frame position over the clip's own rate: 68906 / 44100 here, slightly
    // behind the world clock.
    EXPECT_FLOAT_EQ(slower->time(), static_cast<float>(int64_t{75000} * 44100 / 48000) / 44100.f);
}

// Float frame times that are not exact in binary still add up to round(time * rate) frames.
TEST_F(AudioSourceTest, VirtualDeviceMixesRoundTimeTimesRateFramesWithoutDrift) {
    // Looping is needed because the clip lasts 1/48 s and the run takes over a minute.
    AudioSource* s = MakeSource(DcClip(1000), true);
    s->Play();
    const float dts[] = {1.f / 60, 1.f / 30, 0.1f, 0.0123f, 1.f / 64};
    // No device was installed, so the cast relies on the virtual one being the default.
    auto& device = static_cast<VirtualDevice&>(AudioSystem::Current()->device());
    for (int i = 0; i < 2000; ++i) {
        world.Step(dts[i % 5]);
        // Compared with the total time on each step, so rounding in one step cannot pile up over
        // the run.
        ASSERT_EQ(device.framesMixed(), std::llround(world.time() * 48000)) << "frame " << i;
    }
    EXPECT_EQ(s->timeSamples(), device.framesMixed() % 1000);
}

TEST_F(AudioSourceTest, NonLoopingSourceStopsOnTheFirstFrameAtOrAfterItsEnd) {
    struct Case {
        float dt;
        // With steps of 0.3 s, step 3 is at 0.9 s and still plays, while step 4 is at 1.2 s, past
        // the end.
        int lastPlayingFrame;
    };
    // A one-second clip played at time 0.
    const Case cases[] = {{1.f / 64, 63}, {0.1f, 9}, {0.3f, 3}, {1.f / 60, 59}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt);
        // A new World for each case starts the clock at zero, and the source created next belongs
        // to it.
        World w;
        auto* s = GameObject::Create("one second")->AddComponent<AudioSource>();
        s->SetClip(DcClip(48000));
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        for (int f = 1; f <= c.lastPlayingFrame; ++f) {
            w.Step(c.dt);
            ASSERT_TRUE(s->isPlaying()) << "frame " << f << ", time " << w.time();
        }
        w.Step(c.dt);
        EXPECT_FALSE(s->isPlaying()) << "time " << w.time();
        // Running out rewinds the source, so a later Play begins at the start.
        EXPECT_EQ(s->timeSamples(), 0);
    }
}

TEST_F(AudioSourceTest, LoopingSourceWrapsSampleExactly) {
    AudioSource* s = MakeSource(DcClip(12000), true);  // a quarter second
    s->Play();
    Steps(64);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->timeSamples(), 0);  // four rounds, exactly
    // 17 steps make 12750 frames, one loop of 12000 and 750 more.
    Steps(17);
    EXPECT_EQ(s->timeSamples(), 17 * 750 - 12000);
}

// The clips at 48 and 96 kHz both last 0.625 s, so they wrap at the same moment and c stays at
// twice a's position. The 80 steps cover 60000 output frames, two full loops, so the wrap is
// tested too.
TEST_F(AudioSourceTest, TimesSetInTheSameFrameStayAligned) {
    AudioSource* a = MakeSource(DcClip(30000), true, "a");
    AudioSource* b = MakeSource(DcClip(30000), true, "b");
    AudioSource* c = MakeSource(DcClip(60000, 96000), true, "c");  // another rate: same samples, other speed
    a->Play();
    Steps(3);
    b->Play();
    Steps(5);
    c->Play();
    Steps(2);
    // By now a is at 7500, b at 5250 and c at 3000, so both seeks really move something.
    b->SetTimeSamples(a->timeSamples());
    c->SetTimeSamples(2 * a->timeSamples());
    EXPECT_EQ(b->timeSamples(), a->timeSamples());  // reads back at once
    for (int i = 0; i < 80; ++i) {
        world.Step(kDt);
        ASSERT_EQ(b->timeSamples(), a->timeSamples());
        ASSERT_EQ(c->timeSamples(), 2 * a->timeSamples());
    }
}

TEST_F(AudioSourceTest, PlayStopPauseAndSeeking) {
    AudioSource* s = MakeSource(DcClip(48000));
    s->SetTime(0.5f);  // set while stopped: playback begins there
    EXPECT_EQ(s->timeSamples(), 24000);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    Steps(4);
    // Four steps of 750 frames on top of the 24000 set before Play.
    EXPECT_EQ(s->timeSamples(), 27000);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    Steps(4);
    EXPECT_EQ(s->timeSamples(), 27000);
    // UnPause carries on from the held position, unlike Play, which restarts a playing source.
    s->UnPause();
    Steps(1);
    EXPECT_EQ(s->timeSamples(), 27750);
    s->Play();  // from the start
    EXPECT_EQ(s->timeSamples(), 0);
    s->SetTimeSamples(1'000'000);  // clamped to the clip
    EXPECT_EQ(s->timeSamples(), 47999);
    s->SetTime(-3.f);
    EXPECT_EQ(s->timeSamples(), 0);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    Steps(2);
    EXPECT_EQ(s->timeSamples(), 0);
}

TEST_F(AudioSourceTest, MutedSourceKeepsPlayingAndAdvancing) {
    AudioSource* s = MakeSource(DcClip(48000));
    s->SetMute(true);
    s->Play();
    Steps(10);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->timeSamples(), 7500);
}

TEST_F(AudioSourceTest, ListenerPauseHoldsSourcesThatDoNotIgnoreIt) {
    AudioSource* held = MakeSource(DcClip(48000), false, "held");
    AudioSource* free = MakeSource(DcClip(48000), false, "free");
    free->SetIgnoreListenerPause(true);
    held->Play();
    free->Play();
    Steps(2);
    AudioListener::SetPause(true);
    EXPECT_TRUE(AudioListener::pause());
    // Eight paused steps leave held at its 1500 frames, while free reaches 10 * 750 = 7500.
    Steps(8);
    EXPECT_EQ(held->timeSamples(), 1500);
    EXPECT_TRUE(held->isPlaying());  // held, not stopped
    EXPECT_EQ(free->timeSamples(), 7500);
    AudioSource* late = MakeSource(DcClip(48000), false, "late");
    late->Play();  // started under the pause: held too
    Steps(2);
    EXPECT_EQ(late->timeSamples(), 0);
    AudioListener::SetPause(false);
    Steps(2);
    EXPECT_EQ(held->timeSamples(), 3000);
    EXPECT_EQ(late->timeSamples(), 1500);
}

// The shots last two and four steps, so isPlaying stays true until the longer one ends, though
// Play was not called. The main position stays at 0 meanwhile.
TEST_F(AudioSourceTest, OneShotsOverlapAndCountAsPlaying) {
    AudioSource* s = MakeSource(DcClip(48000));
    s->PlayOneShot(DcClip(1500));
    s->PlayOneShot(DcClip(3000));
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->timeSamples(), 0);
    Steps(2);
    EXPECT_TRUE(s->isPlaying());
    Steps(2);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    s->PlayOneShot(DcClip(48000));
    s->Stop();  // stops the one-shot too
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, DisabledSourcesWarnAndChannelsComeBack) {
    LogCapture log;
    AudioSource* s = MakeSource(DcClip(48000), false, "Door");
    s->SetEnabled(false);
    s->Play();
    EXPECT_TRUE(log.Has(LogLevel::Warning, "'Door'"));
    EXPECT_FALSE(s->isPlaying());
    s->SetEnabled(true);
    s->Play();
    Steps(1);
    s->gameObject().SetActive(false);  // deactivating stops it
    EXPECT_FALSE(s->isPlaying());

    auto sys = AudioSystem::Current();
    // The inactive source still holds its channel here. Only destroying its object gives the
    // channel back, so the count is read again after a step.
    const size_t before = sys->channelsInUse();
    Object::Destroy(&s->gameObject());
    Steps(1);
    EXPECT_EQ(sys->channelsInUse(), before - 1);
}

TEST_F(AudioSourceTest, PlayOnAwakeAndClipChanges) {
    auto* go = GameObject::Create("auto");
    // Inactive while the component is added, so that the clip and the flag are in place before
    // activation starts playback.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(DcClip(48000));
    s->SetPlayOnAwake(true);
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    Steps(1);
    s->SetClip(DcClip(2000));  // another clip stops the old one
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    // Three steps are 2250 frames, enough to run past the new 2000-frame clip.
    Steps(3);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, EachWorldHasItsOwnListener) {
    AudioListener::SetVolume(0.25f);
    AudioListener::SetPause(true);
    {
        World other;
        EXPECT_FLOAT_EQ(AudioListener::volume(), 1.f);
        EXPECT_FALSE(AudioListener::pause());
    }
    // Destroying the inner World makes the outer one current again, with its settings as they
    // were.
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.25f);
    EXPECT_TRUE(AudioListener::pause());
}

}  // namespace
}  // namespace engine
