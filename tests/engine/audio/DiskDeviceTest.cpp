/*
 * Runs the audio system on a device that writes its mix to a file, and checks both the file and
 * the clips that feed it. The game clock is stepped by hand, so the amount of sound played follows
 * from the step lengths and not from real time. One test reads the finished WAV back and compares
 * its level with theory. The others watch when clips lose their encoded data and what happens when
 * the output cannot be opened.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/DiskDevice.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "tests/engine/audio/AudioTestUtil.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

// What the game played, as written to disk: a 441 Hz tone of amplitude 0.5 for one second.
TEST(DiskDeviceTest, WavOfAKnownToneHasTheExpectedLengthAndRms) {
    struct Case {
        const char* name;
        int clipRate;
        float volume;
        float listenerVolume;
        bool mute;
        double rms;
    };
    // A sine's RMS is its amplitude over the square root of 2, here about 0.3536. The volume
    // factors scale it linearly, so a listener at 0.25 gives about 0.0884.
    const double full = 0.5 / std::sqrt(2.0);
    const Case cases[] = {
        {"tone", 48000, 1.f, 1.f, false, full},
        {"resampled from 44.1 kHz", 44100, 1.f, 1.f, false, full},
        {"half volume", 48000, 0.5f, 1.f, false, full / 2},
        {"listener at a quarter", 48000, 1.f, 0.25f, false, full / 4},
        {"muted", 48000, 1.f, 1.f, true, 0.0},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.Path() / "mix.wav";
        {
            World world;
            auto sys = AudioSystem::Install(world, std::make_unique<DiskDevice>(file));
            auto* s = GameObject::Create("tone")->AddComponent<AudioSource>();
            // Two seconds of tone outlast the one second played, so the clip's end cannot lower
            // the measured level.
            s->SetClip(
                test::MakeClip("tone", 1, c.clipRate, test::Sine(2 * c.clipRate, 1, c.clipRate, 441, 0.5f)));
            s->SetVolume(c.volume);
            s->SetMute(c.mute);
            AudioListener::SetVolume(c.listenerVolume);
            s->Play();
            // 1/64 is exact in binary, so 64 steps make exactly one second: 750 frames each at
            // 48000 Hz, 48000 in all.
            for (int i = 0; i < 64; ++i) world.Step(1.f / 64);
            // The device is closed before the file is loaded below, so that the load sees a
            // finished WAV.
            static_cast<DiskDevice&>(sys->device()).Close();
        }
        std::string warning;
        const auto heard = AudioClip::Load(file, warning);
        ASSERT_TRUE(warning.empty()) << warning;
        EXPECT_EQ(heard->channels(), 2);
        EXPECT_EQ(heard->frequency(), 48000);
        EXPECT_EQ(heard->samples(), 48000);
        EXPECT_NEAR(test::Rms(*heard, 0), c.rms, 2e-3);
        EXPECT_NEAR(test::Rms(*heard, 1), c.rms, 2e-3);
    }
}

// A clip from a file is decoded once it can be heard: not while its source is at volume 0,
// not on the plain virtual device, which reads no samples.
TEST(DiskDeviceTest, ClipsFromFilesAreDecodedOnceTheyCanBeHeard) {
    const auto tone = std::filesystem::path(QUILLO_SOURCE_DIR) / "tests/engine/audio/data/tone441_stereo_22k.ogg";
    test::TempDir dir;
    for (const bool disk : {true, false}) {
        SCOPED_TRACE(disk ? "disk device" : "plain virtual device");
        std::string warning;
        // Both clips are loaded anew on each pass, so decoding done in the disk pass cannot affect
        // the virtual one.
        const AssetRef<AudioClip> layer(AudioClip::Load(tone, warning));
        const AssetRef<AudioClip> shot(AudioClip::Load(tone, warning));
        ASSERT_EQ(warning, "");
        World world;
        if (disk) AudioSystem::Install(world, std::make_unique<DiskDevice>(dir.Path() / "mix.wav"));
        auto* s = GameObject::Create("layer")->AddComponent<AudioSource>();
        s->SetClip(layer);
        s->SetLoop(true);
        s->SetVolume(0.f);
        s->Play();
        for (int i = 0; i < 8; ++i) world.Step(1.f / 64);
        EXPECT_NE(layer->pcm()->encoded, nullptr);
        s->SetVolume(0.5f);
        s->PlayOneShot(shot);
        // No step runs between the two calls above and these checks, so on the disk device the
        // decoding must already have happened inside those calls. On the virtual device both clips
        // must still be encoded.
        EXPECT_EQ(layer->pcm()->encoded == nullptr, disk);
        EXPECT_EQ(shot->pcm()->encoded == nullptr, disk);
        for (int i = 0; i < 8; ++i) world.Step(1.f / 64);
        EXPECT_TRUE(s->isPlaying());
    }
}

TEST(DiskDeviceTest, UnwritableFileLogsAndTheGameGoesOn) {
    LogCapture log;
    World world;
    AudioSystem::Install(world, std::make_unique<DiskDevice>("/nonexistent-folder/mix.wav"));
    EXPECT_TRUE(log.Has(LogLevel::Error, "/nonexistent-folder/mix.wav"));
    auto* s = GameObject::Create("tone")->AddComponent<AudioSource>();
    s->SetClip(test::DcClip(48000));
    s->Play();
    // Half a second at 48000 Hz is 24000 frames, so the play position advances even though no file
    // could be opened.
    world.Step(0.5f);
    EXPECT_EQ(s->timeSamples(), 24000);
}

}  // namespace
}  // namespace engine
