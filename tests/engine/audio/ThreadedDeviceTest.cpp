#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlDevice.h"
#include "engine/audio/ThreadedDevice.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "tests/engine/audio/AudioTestUtil.h"

namespace engine {
namespace {

constexpr float kDt = 1.f / 64;

// The test plays the audio thread: it calls RenderAudio itself, between frames.
class ThreadedDeviceTest : public testing::Test {
protected:
    ThreadedDeviceTest()
        : system(AudioSystem::Install(world, std::make_unique<ThreadedDevice>())),
          device(static_cast<ThreadedDevice&>(system->device())) {}

    AudioSource* Source(const char* name, int64_t frames = 48000) {
        auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
        s->SetClip(test::DcClip(frames));
        s->SetLoop(true);
        return s;
    }
    void Render(int frames) {
        out.resize(2 * static_cast<size_t>(frames));
        device.RenderAudio(out.data(), frames);
    }

    World world;
    std::shared_ptr<AudioSystem> system;
    ThreadedDevice& device;
    std::vector<float> out;
};

TEST_F(ThreadedDeviceTest, ChangesReadBackAtOnceAndReachTheAudioThreadAtTheEndOfTheFrame) {
    AudioSource* a = Source("a");
    a->Play();
    EXPECT_TRUE(a->isPlaying());
    Render(512);  // not handed over yet
    EXPECT_EQ(out[0], 0.f);
    world.Step(kDt);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(a->timeSamples(), 0);
    Render(512);
    EXPECT_EQ(out[0], 0.5f);
    world.Step(kDt);
    EXPECT_EQ(a->timeSamples(), 512);  // as published after the block
    a->Pause();
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(a->timeSamples(), 512);
}

// The game aligns b to a from positions published a while ago; by the time the audio
// thread applies it, a has moved on, and b is moved on by the same amount.
TEST_F(ThreadedDeviceTest, SeeksStayAlignedWithVoicesThatKeptPlaying) {
    AudioSource* a = Source("a");
    AudioSource* b = Source("b");
    AudioSource* c = Source("c");
    a->Play();
    world.Step(kDt);
    Render(700);
    world.Step(kDt);
    ASSERT_EQ(a->timeSamples(), 700);
    b->Play();
    b->SetTimeSamples(a->timeSamples());
    c->Play();
    c->SetTimeSamples(0);  // a fresh start stays a fresh start
    Render(300);           // the audio thread runs on before the frame ends
    world.Step(kDt);
    Render(256);
    world.Step(kDt);
    EXPECT_EQ(a->timeSamples(), 1256);
    EXPECT_EQ(b->timeSamples(), a->timeSamples());
    EXPECT_EQ(c->timeSamples(), 256);
}

TEST_F(ThreadedDeviceTest, StopReachesOneShotsAndClipsOutliveTheirLastUse) {
    AudioSource* s = Source("s");
    s->PlayOneShot(test::DcClip(100000));  // nothing else holds this clip
    world.Step(kDt);
    Render(64);
    world.Step(kDt);
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    s->SetClip(test::DcClip(10));  // the old clip is now held only until the audio thread lets go
    Render(64);
    world.Step(kDt);
    Render(64);
    world.Step(kDt);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(out[0], 0.f);
}

// A real audio thread against a busy game thread: sources come and go, clips are
// swapped and dropped, one-shots pile up. Run under the sanitizer build this catches a
// clip freed while the mixer still reads it.
TEST_F(ThreadedDeviceTest, AudioThreadAndGameThreadRunTogether) {
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> buf(2 * 256);
        while (!stop.load()) device.RenderAudio(buf.data(), 256);
    });
    std::vector<AudioSource*> sources;
    for (int frame = 0; frame < 300; ++frame) {
        if (sources.size() < 20) sources.push_back(Source("busy", 200 + frame));
        AudioSource* s = sources[static_cast<size_t>(frame) % sources.size()];
        switch (frame % 5) {
            case 0:
                s->Play();
                break;
            case 1:
                s->PlayOneShot(test::DcClip(300));
                break;
            case 2:
                s->SetClip(test::DcClip(50 + frame));
                break;
            case 3:
                s->SetTimeSamples(frame);
                break;
            case 4:
                Object::Destroy(&s->gameObject());
                sources.erase(sources.begin() + frame % static_cast<int>(sources.size()));
                break;
        }
        world.Step(kDt);
    }
    stop = true;
    audio.join();
    EXPECT_GT(system->channelsInUse(), 0u);
}

// SDL's dummy driver consumes output in real time, so this waits for the clip to end.
TEST(SdlDeviceTest, PlaysThroughSdlAndFallsBackToTheDummyDriver) {
    for (const char* driver : {"dummy", ""}) {
        SCOPED_TRACE(*driver ? driver : "default driver");
        World world;
        auto device = std::make_unique<SdlDevice>(SdlDevice::Options{48000, 512, driver});
        SdlDevice* sdl = device.get();
        auto sys = AudioSystem::Install(world, std::move(device));
        ASSERT_EQ(&sys->device(), sdl) << "the SDL device did not open";
        EXPECT_FALSE(sdl->driver().empty());
        auto* s = GameObject::Create("tone")->AddComponent<AudioSource>();
        s->SetClip(test::MakeClip("silence", 1, 48000, std::vector<float>(4800, 0.f)));
        s->Play();
        bool moved = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (s->isPlaying() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            world.Step(0.005f);
            moved = moved || s->timeSamples() > 0;
        }
        EXPECT_FALSE(s->isPlaying());
        EXPECT_TRUE(moved);
    }
}

}  // namespace
}  // namespace engine
