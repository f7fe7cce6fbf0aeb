// The game's audio work with every music track's layers playing, four one-shots and the
// footsteps loop: the game thread's cost of a frame (a fade writing every track's sliders,
// the slot tick, the world's audio update) and the audio thread's cost of one 10 ms block,
// against a plain loop summing the same number of float buffers; allocations on both.
// Run with --benchmark_enable_random_interleaving=true and feed the JSON to ratios.py.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/CountingAllocator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ThreadedDevice.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioSources.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = kRate / 100;    // 10 ms
constexpr int kFrameOut = kRate / 64;  // output frames per 1/64 s game frame
constexpr int64_t kClipFrames = 4 * kRate;
constexpr int kLayers[7] = {3, 2, 4, 2, 2, 2, 3};  // as the bundled tracks
constexpr int kOneShots = 4;

int SourceCount() {
    int n = kOneShots + 1;
    for (int l : kLayers) n += l;
    return n;
}

std::vector<float> Samples(int k) {
    std::vector<float> s(static_cast<size_t>(2 * kClipFrames));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.01f * std::sin(0.001f * static_cast<float>(i + k));
    return s;
}

engine::AssetRef<engine::AudioClip> Clip(int k) {
    return engine::AssetRef<engine::AudioClip>(
        engine::AudioClip::Create("c" + std::to_string(k), 2, kRate, Samples(k)));
}

// A world with the game's audio on a threaded device whose audio thread the benchmark plays.
struct GameAudio {
    engine::World world;
    AudioSources* sources = nullptr;
    engine::ThreadedDevice* device = nullptr;
    std::vector<float> out = std::vector<float>(2 * kFrameOut);

    GameAudio() {
        RegisterGameTypes();
        engine::AudioSystem::Install(world, std::make_unique<engine::ThreadedDevice>(kRate));
        device = static_cast<engine::ThreadedDevice*>(&engine::AudioSystem::Current()->device());
        engine::GameObject* root = engine::GameObject::Create("Audio");
        sources = root->AddComponent<AudioSources>();
        auto* manager = root->AddComponent<AudioManager>();
        int k = 0;
        auto source = [&](bool loop) {
            auto* s = engine::GameObject::Create("s")->AddComponent<engine::AudioSource>();
            s->SetLoop(loop);
            return s;
        };
        for (int t = 0; t < 7; ++t) {
            AudioSources::AudioUnit unit;
            unit.m_MultipleClips = true;
            AudioSources::MusicTracks track;
            track.m_IsLoop = true;
            for (int l = 0; l < kLayers[t]; ++l) {
                unit.m_Clips.push_back(Clip(k++));
                track.m_MusicSource.emplace_back(source(true));
            }
            sources->m_Music.push_back(unit);
            sources->m_MusicTracks.push_back(track);
        }
        for (int i = 0; i < kOneShots; ++i) {
            sources->m_SFX_Source.emplace_back(source(false));
            AudioSources::AudioUnit unit;
            unit.m_Clip = Clip(k++);
            sources->m_Sfx.push_back(unit);
        }
        sources->m_SFX_LoopSource.emplace_back(source(true));
        AudioSources::AudioUnit steps;
        steps.m_Clip = Clip(k++);
        sources->m_SfxLoop.push_back(steps);
        manager->Initialization();
        // Every track with all its layers up, as in the middle of crossfades.
        for (auto& track : sources->m_MusicTracks) track.PlayFromLayer(track.LayerCount() - 1, false);
        for (int i = 0; i < kOneShots; ++i) sources->SfxPlay(static_cast<AudioCore::P_SfxID>(i % 3), 1.f);
        sources->LoopSfxPlay(AudioCore::P_LoopID::GP_STEPS);
        for (int i = 0; i < 8; ++i) Frame(0.5f);
    }

    // One game frame of audio work, then what the audio thread plays of it.
    void Frame(float v) {
        for (auto& track : sources->m_MusicTracks) track.SetVolumeSliders(v);
        sources->SfxOnTick();
        world.Step(1.f / 64);
    }
    void Play(int frames) { device->RenderAudio(out.data(), frames); }
};

// Manual time: only the measured calls count, not a timer pause around the untimed work, whose
// own cost would be of the same order as a frame's.
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void BM_GameAudioFrame(benchmark::State& state) {
    GameAudio a;
    long allocs = 0, frames = 0;
    float v = 0.5f;
    for (auto _ : state) {
        v = v > 0.9f ? 0.5f : v + 0.01f;
        g_Allocs = 0;
        g_CountAllocs = true;
        const Clock::time_point start = Clock::now();
        a.Frame(v);
        state.SetIterationTime(Seconds(start));
        g_CountAllocs = false;
        allocs += g_Allocs;
        ++frames;
        a.Play(kFrameOut);
        // The one-shots (4 s) start again before they end, untimed.
        if (frames % 200 == 0)
            for (int i = 0; i < kOneShots; ++i) a.sources->m_SFX_Source[i]->Play();
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_GameAudioFrame)->UseManualTime();

void BM_GameAudioMixBlock(benchmark::State& state) {
    GameAudio a;
    long allocs = 0, blocks = 0;
    int due = 0;
    float v = 0.5f;
    for (auto _ : state) {
        if (due <= 0) {
            // Game frames come about every 1.5 blocks; their work is the other benchmark's.
            v = v > 0.9f ? 0.5f : v + 0.01f;
            a.Frame(v);
            if (blocks % 300 == 0)
                for (int i = 0; i < kOneShots; ++i) a.sources->m_SFX_Source[i]->Play();
            due += kFrameOut;
        }
        g_Allocs = 0;
        g_CountAllocs = true;
        const Clock::time_point start = Clock::now();
        a.Play(kBlock);
        state.SetIterationTime(Seconds(start));
        g_CountAllocs = false;
        allocs += g_Allocs;
        due -= kBlock;
        ++blocks;
    }
    state.counters["allocs_per_block"] =
        blocks ? static_cast<double>(allocs) / static_cast<double>(blocks) : 0;
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_GameAudioMixBlock)->UseManualTime();

// Baseline: as many stereo float buffers summed into one 10 ms block.
void BM_GameAudioPlainSum(benchmark::State& state) {
    std::vector<std::vector<float>> clips;
    for (int k = 0; k < SourceCount(); ++k) clips.push_back(Samples(k));
    std::vector<float> out(2 * kBlock);
    size_t at = 0;
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.f);
        for (const auto& c : clips) {
            const float* s = c.data() + at;
            for (int i = 0; i < 2 * kBlock; ++i) out[static_cast<size_t>(i)] += s[i];
        }
        at = (at + 2 * kBlock) % (2 * static_cast<size_t>(kClipFrames - kBlock));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_GameAudioPlainSum);

}  // namespace

BENCHMARK_MAIN();
