/*
 * Tests the Mixer alone, with no world or device: commands go in through Apply, time passes
 * through Render or Advance, and the tests read the output samples and each channel's state.
 * Render writes interleaved stereo and moves positions, while Advance moves them by the same
 * amount without output. Clips are small buffers with known values, so each expected sample can be
 * worked out by hand. A voice needs its clip set before Play has any effect, which is why Start
 * sends its commands in a fixed order.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/audio/Mixer.h"

namespace engine {
namespace {

using Type = MixerCommand::Type;

// The frame count is taken before the samples are moved out: six samples on two channels are three
// frames. The channel count must not be zero.
PcmBuffer Buffer(int channels, int rate, std::vector<float> samples) {
    PcmBuffer b;
    b.channels = channels;
    b.frequency = rate;
    b.frames = static_cast<int64_t>(samples.size()) / channels;
    b.samples = std::move(samples);
    return b;
}

// Mono clip whose frame i holds (i + 1) / 1000, so every output sample says where it came from.
PcmBuffer Ramp(int64_t frames, int rate = 48000) {
    // Values start at 0.001 and not at 0, so the first frame can be told from silence.
    std::vector<float> s;
    for (int64_t i = 0; i < frames; ++i) s.push_back(static_cast<float>(i + 1) / 1000.f);
    return Buffer(1, rate, std::move(s));
}

MixerCommand Cmd(Type type, uint32_t channel = 0) {
    MixerCommand c;
    c.type = type;
    c.channel = channel;
    return c;
}

// One SetParams command carries the whole set, so sending it again also replaces values the caller
// leaves at their defaults.
MixerCommand Params(uint32_t channel, float pitch, bool loop, float volume = 1.f, bool mute = false,
                    bool ignorePause = false) {
    MixerCommand c = Cmd(Type::SetParams, channel);
    c.pitch = pitch;
    c.loop = loop;
    c.volume = volume;
    c.mute = mute;
    c.ignoreListenerPause = ignorePause;
    return c;
}

// The clip comes first because Play on a channel without one leaves it stopped. The command holds
// only the buffer's address, so the caller has to keep the buffer alive while the mixer uses it.
void Start(Mixer& m, uint32_t channel, const PcmBuffer& clip, float pitch = 1.f, bool loop = false) {
    MixerCommand set = Cmd(Type::SetClip, channel);
    set.clip = &clip;
    m.Apply(set);
    m.Apply(Params(channel, pitch, loop));
    m.Apply(Cmd(Type::Play, channel));
}

// Two floats per frame: frame i has its left sample at 2 * i and its right one at 2 * i + 1.
std::vector<float> RenderFrames(Mixer& m, int frames) {
    std::vector<float> out(2 * static_cast<size_t>(frames));
    m.Render(out.data(), frames);
    return out;
}

struct RateCase {
    int clipRate;
    float pitch;
};

// The position after n output frames is floor(n * pitch * clipRate / deviceRate) in whole
// numbers, whether rendered in odd blocks or advanced in one go; ten minutes show no drift.
TEST(MixerTest, PositionsAdvanceExactlyByPitchAndRate) {
    const RateCase cases[] = {{48000, 1.f},  {44100, 1.f},  {22050, 1.f}, {96000, 1.f},
                              {48000, 0.5f}, {44100, 1.5f}, {32000, 2.f}, {48000, 0.75f}};
    constexpr int64_t kClipFrames = 1000;
    for (const RateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clipRate << " Hz, pitch " << c.pitch);
        const PcmBuffer clip = Ramp(kClipFrames, c.clipRate);
        Mixer rendered(MixerConfig{48000, 4, 4});
        // Same setup as the other mixer, but moved only by Advance, so any difference comes from
        // how the frames were passed.
        Mixer advanced(MixerConfig{48000, 4, 4});
        Start(rendered, 0, clip, c.pitch, true);
        Start(advanced, 0, clip, c.pitch, true);
        std::mt19937 rng(7);
        int64_t total = 0;
        for (int i = 0; i < 50; ++i) {
            // Blocks of 1 to 3000 frames, from a fixed seed. Fifty of them stay far below ten
            // minutes, so the remainder advanced later is positive.
            const int n = 1 + static_cast<int>(rng() % 3000);
            RenderFrames(rendered, n);
            advanced.Advance(n);
            total += n;
            ASSERT_EQ(rendered.channel(0).timeSamples, advanced.channel(0).timeSamples) << "after " << total;
        }
        const int64_t tenMinutes = int64_t{48000} * 600;
        advanced.Advance(tenMinutes - total);
        // Keeps the sum in whole numbers: pitch 1.5 becomes 6. With a 44100 Hz clip, ten minutes
        // cover 39690000 clip frames, exactly 39690 loops, so the position must be 0, and a drift
        // of one frame would show.
        const auto num = static_cast<int64_t>(c.pitch * 4) * c.clipRate;  // pitch is a multiple of 1/4
        const int64_t expected = (tenMinutes * num / (48000 * 4)) % kClipFrames;
        EXPECT_EQ(advanced.channel(0).timeSamples, expected);
        EXPECT_TRUE(advanced.channel(0).playing);
    }
}

// A non-looping voice is heard for exactly the output frames its clip covers, then stops
// with its position back at 0.
TEST(MixerTest, NonLoopingVoiceEndsOnTheFirstFramePastItsClip) {
    struct Case {
        int clipRate;
        float pitch;
        // At 24 kHz each output frame moves half a clip frame, so the 100 frames last for 200.
        int audibleFrames;
    };
    // 100 clip frames: at 48 kHz 100 output frames; at 24 kHz 200; at pitch 2 50.
    const Case cases[] = {{48000, 1.f, 100}, {24000, 1.f, 200}, {48000, 2.f, 50}, {96000, 1.f, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clipRate << " Hz, pitch " << c.pitch);
        const PcmBuffer clip = Buffer(1, c.clipRate, std::vector<float>(100, 0.5f));
        Mixer m(MixerConfig{48000, 2, 2});
        Start(m, 0, clip, c.pitch);
        // Twice the longest case, so a voice that failed to stop would raise the count.
        const std::vector<float> out = RenderFrames(m, 400);
        int audible = 0;
        for (int i = 0; i < 400; ++i) audible += out[2 * i] != 0.f ? 1 : 0;
        EXPECT_EQ(audible, c.audibleFrames);
        // In the 24 kHz case, frame 199 sits halfway between the last clip frame and silence, so
        // it is quieter but not zero.
        EXPECT_NE(out[2 * (c.audibleFrames - 1)], 0.f);
        EXPECT_FALSE(m.channel(0).playing);
        EXPECT_EQ(m.channel(0).timeSamples, 0);
    }
}

TEST(MixerTest, LoopingVoiceWrapsWithoutLosingASample) {
    const PcmBuffer clip = Ramp(7);
    Mixer m(MixerConfig{48000, 2, 2});
    Start(m, 0, clip, 1.f, true);
    std::vector<float> out;
    // Block sizes both shorter and longer than the seven-frame clip: some blocks end between
    // wraps, others wrap several times. Together they make 50 frames, which leaves the position at
    // 1.
    for (int block : {3, 5, 1, 11, 30}) {
        const auto part = RenderFrames(m, block);
        out.insert(out.end(), part.begin(), part.end());
    }
    for (size_t i = 0; i < out.size() / 2; ++i) {
        ASSERT_FLOAT_EQ(out[2 * i], static_cast<float>(i % 7 + 1) / 1000.f) << "frame " << i;
        ASSERT_EQ(out[2 * i], out[2 * i + 1]);
    }
    EXPECT_EQ(m.channel(0).timeSamples, 50 % 7);
}

TEST(MixerTest, HalfSpeedInterpolatesBetweenFramesAndKeepsStereoApart) {
    // Three stereo frames, left 0, 0.5, 1 and right 1, -1, 0. At half the device rate each second
    // output frame falls midway: the second is 0.25 on the left and 0 on the right.
    const PcmBuffer clip = Buffer(2, 24000, {0.f, 1.f, 0.5f, -1.f, 1.f, 0.f});
    Mixer m(MixerConfig{48000, 2, 2});
    Start(m, 0, clip);
    const auto out = RenderFrames(m, 6);
    const float left[] = {0.f, 0.25f, 0.5f, 0.75f, 1.f, 0.5f};  // the last half step fades to silence
    const float right[] = {1.f, 0.f, -1.f, -0.5f, 0.f, 0.f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i], left[i]) << i;
        EXPECT_FLOAT_EQ(out[2 * i + 1], right[i]) << i;
    }
}

// Volume, mute, pause and the listener: what is heard, and whether the position moves.
TEST(MixerTest, GainsPausesAndMuteDecideWhatIsHeardAndWhatAdvances) {
    struct Case {
        const char* name;
        float volume;
        bool mute, pause, listenerPause, ignoreListenerPause;
        float listenerVolume;
        float heard;       // output level of a 0.5 DC clip
        int64_t position;  // after 100 frames
    };
    const Case cases[] = {
        {"plain", 1.f, false, false, false, false, 1.f, 0.5f, 100},
        {"volume and listener volume multiply", 0.5f, false, false, false, false, 0.5f, 0.125f, 100},
        {"muted plays on silently", 1.f, true, false, false, false, 1.f, 0.f, 100},
        {"paused holds", 1.f, false, true, false, false, 1.f, 0.f, 0},
        {"listener pause holds", 1.f, false, false, true, false, 1.f, 0.f, 0},
        {"ignoring the listener pause plays", 1.f, false, false, true, true, 1.f, 0.5f, 100},
        {"own pause holds even when ignoring the listener", 1.f, false, true, true, true, 1.f, 0.f, 0},
    };
    // Ten times longer than the rendered stretch, so no case reaches the end of the clip.
    const PcmBuffer clip = Buffer(1, 48000, std::vector<float>(1000, 0.5f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer m(MixerConfig{48000, 2, 2});
        Start(m, 0, clip);
        // Replaces the neutral settings that Start sent, before anything is rendered.
        m.Apply(Params(0, 1.f, false, c.volume, c.mute, c.ignoreListenerPause));
        if (c.pause) m.Apply(Cmd(Type::Pause));
        MixerCommand listener = Cmd(Type::SetListener);
        listener.volume = c.listenerVolume;
        listener.paused = c.listenerPause;
        m.Apply(listener);
        const auto out = RenderFrames(m, 100);
        // Index 0 is the left sample of the first frame and 199 the right one of the last, so the
        // gain must hold from the start to the end and on both sides.
        EXPECT_FLOAT_EQ(out[0], c.heard);
        EXPECT_FLOAT_EQ(out[199], c.heard);
        EXPECT_EQ(m.channel(0).timeSamples, c.position);
        // Pausing is kept apart from playing: a held voice still counts as playing.
        EXPECT_TRUE(m.channel(0).playing);
        EXPECT_EQ(m.channel(0).paused, c.pause);
    }
}

TEST(MixerTest, OneShotsOverlapTheMainClipAndStopWithTheirChannel) {
    const PcmBuffer main = Buffer(1, 48000, std::vector<float>(1000, 0.25f));
    const PcmBuffer shot = Buffer(1, 48000, std::vector<float>(10, 0.5f));
    Mixer m(MixerConfig{48000, 2, 4});
    Start(m, 0, main);
    m.Apply(Params(0, 1.f, false, 0.5f));
    // Separate slots let the two shots sound together on one channel, each with its own volume.
    for (uint32_t slot : {0u, 1u}) {
        MixerCommand c = Cmd(Type::PlayOneShot, 0);
        c.slot = slot;
        c.clip = &shot;
        c.volume = slot == 0 ? 1.f : 0.5f;
        m.Apply(c);
    }
    auto out = RenderFrames(m, 20);
    // The sum is 0.25 from the main clip, 0.5 from the first shot and 0.25 from the second at half
    // volume, all halved by the channel to 0.5.
    EXPECT_FLOAT_EQ(out[0], 0.5f * (0.25f + 0.5f + 0.25f));  // channel volume over all three
    EXPECT_FLOAT_EQ(out[2 * 10], 0.5f * 0.25f);              // the one-shots ended after 10 frames
    EXPECT_FALSE(m.oneShotActive(0));
    EXPECT_EQ(m.channel(0).timeSamples, 20);  // one-shots do not move the main clip

    // Started again so that Stop has a live one-shot to end along with the main clip.
    MixerCommand again = Cmd(Type::PlayOneShot, 0);
    again.clip = &shot;
    m.Apply(again);
    m.Apply(Cmd(Type::Stop));
    EXPECT_FALSE(m.oneShotActive(0));
    EXPECT_FALSE(m.channel(0).playing);
    out = RenderFrames(m, 4);
    EXPECT_EQ(out[0], 0.f);
}

TEST(MixerTest, PlayStartsFromTheStartOrFromAPositionSetWhileStopped) {
    const PcmBuffer clip = Ramp(1000);
    Mixer m(MixerConfig{48000, 2, 2});
    Start(m, 0, clip);
    m.Advance(300);
    m.Apply(Cmd(Type::Play));  // restarts a playing voice
    EXPECT_EQ(m.channel(0).timeSamples, 0);
    m.Apply(Cmd(Type::Stop));
    MixerCommand seek = Cmd(Type::Seek);
    seek.position = 5000;  // clamped to the last frame
    m.Apply(seek);
    EXPECT_EQ(m.channel(0).timeSamples, 999);
    // A position set while stopped is kept for the next Play, whereas Play on a running voice goes
    // back to 0.
    seek.position = 400;
    m.Apply(seek);
    m.Apply(Cmd(Type::Play));
    EXPECT_EQ(m.channel(0).timeSamples, 400);
    // Ramp holds 401 / 1000 in frame 400, which proves that the sound, and not just the counter,
    // starts there.
    EXPECT_FLOAT_EQ(RenderFrames(m, 1)[0], 401.f / 1000.f);
}

// A seek computed from positions the game read `late` frames ago lands where the voice
// would be now; a seek to where a just-started voice already is changes nothing.
TEST(MixerTest, SeekOnARunningVoiceMakesUpForLateness) {
    const PcmBuffer clip = Ramp(10000);
    Mixer m(MixerConfig{48000, 4, 2});
    Start(m, 0, clip, 1.f, true);
    Start(m, 1, clip, 1.f, true);
    m.Advance(500);
    MixerCommand seek = Cmd(Type::Seek, 1);
    seek.position = 200;
    // The lateness is added to the target: 200 + 300 = 500, level with channel 0.
    m.Apply(seek, 300);
    EXPECT_EQ(m.channel(1).timeSamples, 500);

    // Restarted at 0, the voice has not run for 300 frames, so the seek below must not push it
    // forward.
    m.Apply(Cmd(Type::Play, 1));
    seek.position = 0;
    m.Apply(seek, 300);
    EXPECT_EQ(m.channel(1).timeSamples, 0);

    m.Apply(Cmd(Type::Pause, 0));
    seek.channel = 0;
    seek.position = 100;
    m.Apply(seek, 300);  // a paused voice did not move meanwhile
    EXPECT_EQ(m.channel(0).timeSamples, 100);
}

TEST(MixerTest, EmptyClipsAndBadCommandsAreHarmless) {
    // A looping clip without frames has nothing to wrap around, so the voice must end instead of
    // searching for a next frame.
    const PcmBuffer empty;
    Mixer m(MixerConfig{48000, 2, 1});
    Start(m, 0, empty, 1.f, true);
    EXPECT_TRUE(m.channel(0).playing);  // until the next frame
    const auto out = RenderFrames(m, 8);
    EXPECT_EQ(out[0], 0.f);
    EXPECT_FALSE(m.channel(0).playing);

    // Channel 99 and slot 5 lie outside what this mixer was set up with, and such commands must do
    // nothing harmful.
    MixerCommand bad = Cmd(Type::Play, 99);
    m.Apply(bad);
    bad = Cmd(Type::PlayOneShot, 0);
    bad.slot = 5;
    m.Apply(bad);
    // A NaN pitch or volume has no expected output here; the mixer only has to get through the
    // command.
    MixerCommand nan =
        Params(0, std::numeric_limits<float>::quiet_NaN(), false, std::numeric_limits<float>::quiet_NaN());
    m.Apply(nan);
    m.Apply(Cmd(Type::Play, 1));  // no clip: stays stopped
    EXPECT_FALSE(m.channel(1).playing);
    // Reading a channel number out of range gives a state at position 0.
    EXPECT_EQ(m.channel(99).timeSamples, 0);
}

}  // namespace
}  // namespace engine
