// A whole autoplay rendered headless to a WAV: the music is heard where a track plays, the
// game is silent while both mutes are on, and the correct jingle starts with the outcome.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/DiskDevice.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "nlohmann/json.hpp"

namespace {

constexpr int kRate = 48000;
// 480 samples per channel, used below as the tolerance for the jingle's start.
constexpr int kBlock = kRate / 100;  // one 10 ms audio block

// The left channel of a 16-bit stereo WAV, in [-1, 1].
std::vector<float> ReadLeft(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out;
    // Skips the 12-byte RIFF header. Chunks follow, each with a 4-byte id, a 4-byte size and its
    // data; those before "data" are stepped over.
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const std::string id(bytes.data() + pos, 4);
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + pos + 4, 4);
        if (id == "data") {
            // Limited to the bytes really there, so a size larger than the file does not read past
            // the buffer.
            const size_t end = std::min(bytes.size(), pos + 8 + size);
            // One frame is 4 bytes, two for the left sample and two for the right, which is
            // skipped.
            for (size_t i = pos + 8; i + 4 <= end; i += 4) {
                int16_t l = 0;
                std::memcpy(&l, bytes.data() + i, 2);
                // Dividing by 32768 maps -32768 to exactly -1, while 32767 stays just under 1.
                out.push_back(l / 32768.f);
            }
            break;
        }
        // RIFF pads chunks to an even length: one with 5 bytes of data takes 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    return out;
}

// Loudness between two times in seconds, cut to the samples that exist. An empty window gives 0,
// which counts as silence, so callers that expect silence must first make sure the window has
// samples.
double Rms(const std::vector<float>& s, double from, double to) {
    const auto a = static_cast<size_t>(std::max(0.0, from) * kRate);
    const auto b = std::min(s.size(), static_cast<size_t>(to * kRate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

struct Line {
    nlohmann::json j;
    double t;
};

class AudioOutTest : public testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("quillo-audio-out-" + std::to_string(::getpid()));
        // Process ids get reused, so a directory left by an earlier run is cleared first.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
};

// The jingle as the engine plays it alone: the same clip, volume and output rate.
std::vector<float> RenderJingle(const std::filesystem::path& wav, float volume) {
    {
        // The inner block ends this world before the WAV is read back below.
        engine::World world;
        engine::AudioSystem::Install(world, std::make_unique<engine::DiskDevice>(wav));
        std::string warning;
        auto clip = engine::AudioClip::Load(
            std::filesystem::path(QUILLO_SOURCE_DIR) / "content/Audio/Sfx/JingleCorrect.ogg", warning);
        EXPECT_TRUE(warning.empty()) << warning;
        auto* source = engine::GameObject::Create("Jingle")->AddComponent<engine::AudioSource>();
        source->SetClip(engine::AssetRef<engine::AudioClip>(clip));
        source->SetVolume(volume);
        source->Play();
        // 64 steps of 1/64 s render one second, so a longer clip would be cut off there.
        for (int i = 0; i < 64; ++i) world.Step(1.f / 64);
        world.DestroyAll();
    }
    std::vector<float> s = ReadLeft(wav);
    // Up to where it falls silent.
    while (!s.empty() && std::fabs(s.back()) < 1e-4f) s.pop_back();
    return s;
}

TEST_F(AudioOutTest, AutoplayMixIsHeardSilencedByTheMutesAndJingleOnTime) {
    const auto wav = dir / "run.wav";
    const auto trace = dir / "trace.jsonl";
    const std::string cmd = std::string(QUILLO_EXE) + " --headless --autoplay=1 --data-dir " +
                            (dir / "data").string() + " --trace " + trace.string() + " --audio-out " +
                            wav.string() + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    std::vector<Line> lines;
    std::ifstream in(trace);
    for (std::string text; std::getline(in, text);) {
        auto j = nlohmann::json::parse(text);
        lines.push_back({j, j["t"].get<double>()});
    }
    const std::vector<float> mix = ReadLeft(wav);
    ASSERT_GT(mix.size(), static_cast<size_t>(30 * kRate));
    // The last trace line gives the length of the run, which the audio must match within 0.1 s.
    EXPECT_NEAR(double(mix.size()) / kRate, lines.back().t, 0.1) << "the file covers the run";

    // Both mutes on, then both off (the bot's round in the settings).
    double mutedAt = -1, unmutedAt = -1;
    for (const Line& l : lines) {
        if (l.j.value("audio", "") != "mute") continue;
        // Takes the first switch on and the first switch off after it. A value left at -1 means
        // none was found and fails the assertions below.
        if (l.j["on"].get<bool>() && mutedAt < 0) mutedAt = l.t;
        if (!l.j["on"].get<bool>() && mutedAt >= 0 && unmutedAt < 0) unmutedAt = l.t;
    }
    ASSERT_GT(mutedAt, 0);
    ASSERT_GT(unmutedAt, mutedAt + 0.5);
    // 10 ms, one audio block, is left out at both ends, as the change may fall inside a block.
    EXPECT_LT(Rms(mix, mutedAt + 0.01, unmutedAt - 0.01), 1e-5) << "silent while both mutes are on";
    EXPECT_GT(Rms(mix, mutedAt - 0.5, mutedAt), 0.01) << "the home music before";

    // Every track switch that took: heard a moment later, outside the muted span.
    int checked = 0;
    for (const Line& l : lines) {
        if (l.j.value("audio", "") != "music" || l.j.value("ignored", false) || l.j.value("stop", false))
            continue;
        // Listens from 0.6 to 1.0 s after the switch; for one at 10.0 that is 10.6 to 11.0.
        const double from = l.t + 0.6, to = l.t + 1.0;
        // Two spans overlap when each starts before the other ends; such a window would hold
        // silence from the mute.
        if (to > mutedAt && from < unmutedAt) continue;
        if (to > lines.back().t) continue;
        EXPECT_GT(Rms(mix, from, to), 0.01) << l.j.dump();
        ++checked;
    }
    // The loop may skip windows, so this makes sure that enough of them were really measured.
    EXPECT_GE(checked, 6);

    // Pitches in range, written as the float's own short decimals (1.0404826, not 1.0404826402664185).
    for (const Line& l : lines) {
        if (l.j.value("audio", "") != "sfx") continue;
        const double pitch = l.j["pitch"].get<double>();
        EXPECT_TRUE(pitch >= 0.9 && pitch <= 1.1) << l.j.dump();
        // 1.0404826 has 9 characters and passes; the same float written as a full double has 18.
        EXPECT_LE(l.j["pitch"].dump().size(), 10u) << l.j.dump();
    }

    // The jingle: in the trace at the outcome's delay end, in the mix within one block of it.
    const std::vector<float> jingle = RenderJingle(dir / "jingle.wav", 0.8f);
    ASSERT_GT(jingle.size(), static_cast<size_t>(kRate / 10));
    double lastDelayEnd = -1;
    int jingles = 0;
    for (const Line& l : lines) {
        // Remembers the latest delay end, so the event has to come before its jingle in the trace.
        // The times are compared exactly, which holds only if both lines carry the same time.
        if (l.j.value("event", "") == "OnAnimationCorrectDelayEnd") lastDelayEnd = l.t;
        if (l.j.value("audio", "") != "sfx" || l.j.value("id", "") != "UI_JINGLE_CORRECT") continue;
        EXPECT_EQ(l.t, lastDelayEnd);
        const auto expected = static_cast<int64_t>(std::llround(l.t * kRate));
        // Looks 2400 samples, or 50 ms, to either side. That is wider than the one block allowed,
        // so a jingle that is somewhat late is found and reported by its offset.
        const int64_t span = 5 * kBlock;
        double best = -1;
        int64_t bestLag = 0;
        double energy = 0;
        for (float v : jingle) energy += double(v) * v;
        for (int64_t lag = -span; lag <= span; ++lag) {
            const int64_t at = expected + lag;
            // Skips offsets where the jingle would reach outside the recording.
            if (at < 0 || at + int64_t(jingle.size()) > int64_t(mix.size())) continue;
            double dot = 0, seg = 0;
            for (size_t i = 0; i < jingle.size(); ++i) {
                dot += double(jingle[i]) * mix[at + i];
                seg += double(mix[at + i]) * mix[at + i];
            }
            // Normalized correlation: 1 for the same shape at any loudness, near 0 for unrelated
            // sound. With unrelated music of equal energy on top, the score is about 1 / sqrt(2) =
            // 0.71, so 0.5 leaves room for the mix. The tiny constant prevents a division by zero
            // when both are silent.
            const double c = dot / std::sqrt(energy * seg + 1e-12);
            if (c > best) {
                best = c;
                bestLag = lag;
            }
        }
        EXPECT_LE(std::llabs(bestLag), kBlock) << "jingle at " << l.t;
        EXPECT_GT(best, 0.5) << "jingle at " << l.t;
        ++jingles;
    }
    EXPECT_GE(jingles, 3);
}

TEST_F(AudioOutTest, SameRunWritesTheSameFile) {
    // Each run gets its own data directory, named after its file, so the second does not start
    // from what the first saved. The whole file is returned, header included.
    auto run = [&](const std::string& name) {
        const auto wav = dir / name;
        const std::string cmd = std::string(QUILLO_EXE) + " --headless --frames 400 --data-dir " +
                                (dir / name).string() + ".data --audio-out " + wav.string() + " > /dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream f(wav, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    };
    const std::string a = run("a.wav");
    // 48000 / 64 = 750 samples a frame, times 400 frames and 4 bytes, is 1200000 bytes; the header
    // brings the file above that. It also keeps two empty files from passing as equal.
    EXPECT_GT(a.size(), 400u * 750 * 4);
    EXPECT_EQ(a, run("b.wav"));
}

// The parent directories do not exist, so the file cannot be created. The game must end with its
// own exit code 4, not run on without sound output.
TEST_F(AudioOutTest, UnwritableAudioFileStopsTheRunAtOnce) {
    const std::string cmd = std::string(QUILLO_EXE) + " --headless --frames 4 --data-dir " +
                            (dir / "d").string() + " --audio-out " + (dir / "no/such/dir/x.wav").string() +
                            " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
}

}  // namespace
