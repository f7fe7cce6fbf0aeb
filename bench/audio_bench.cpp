// Audio mixing costs: one second of 48 kHz stereo output from 32 playing sources, against
// a plain loop that sums the same buffers, and heap allocations on the audio-thread path.
// Run with --benchmark_enable_random_interleaving=true and feed the JSON to ratios.py.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/PcmBuffer.h"
#include "engine/audio/ThreadedDevice.h"

#include "bench/CountingAllocator.h"

namespace {

using namespace engine;

constexpr int kRate = 48000;
constexpr int kBlock = 1024;            // frames per audio-thread call
constexpr int64_t kClipFrames = 96000;  // two seconds: the second of output never wraps

// Distinct stereo buffers so both loops read the same amount of memory.
std::vector<PcmBuffer> Clips(int count, int rate) {
    std::vector<PcmBuffer> clips(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        PcmBuffer& b = clips[static_cast<size_t>(k)];
        b.channels = 2;
        b.frequency = rate;
        b.frames = kClipFrames;
        b.samples.resize(static_cast<size_t>(2 * kClipFrames));
        for (size_t i = 0; i < b.samples.size(); ++i)
            b.samples[i] = 0.01f * std::sin(0.001f * static_cast<float>(i + k));
    }
    return clips;
}

void StartAll(Mixer& m, const std::vector<PcmBuffer>& clips) {
    for (size_t k = 0; k < clips.size(); ++k) {
        MixerCommand c;
        c.channel = static_cast<uint32_t>(k);
        c.type = MixerCommand::Type::SetClip;
        c.clip = &clips[k];
        m.Apply(c);
        c.type = MixerCommand::Type::SetParams;
        c.volume = 0.8f;
        c.loop = true;
        m.Apply(c);
        c.type = MixerCommand::Type::Play;
        m.Apply(c);
    }
}

void Rewind(Mixer& m, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        MixerCommand c;
        c.channel = static_cast<uint32_t>(k);
        c.type = MixerCommand::Type::Seek;
        c.position = 0;
        m.Apply(c);
    }
}

void Report(benchmark::State& state, long allocs, long blocks) {
    state.counters["allocs_per_block"] =
        blocks ? static_cast<double>(allocs) / static_cast<double>(blocks) : 0;
    state.SetItemsProcessed(state.iterations() * kRate * state.range(0));
}

void MixOneSecond(benchmark::State& state, int clipRate) {
    const auto clips = Clips(static_cast<int>(state.range(0)), clipRate);
    Mixer m(MixerConfig{kRate, 64, 8});
    StartAll(m, clips);
    std::vector<float> out(2 * kBlock);
    long allocs = 0, blocks = 0;
    for (auto _ : state) {
        Rewind(m, clips.size());
        g_Allocs = 0;
        g_CountAllocs = true;
        for (int done = 0; done < kRate; done += kBlock) {
            m.Render(out.data(), std::min(kBlock, kRate - done));
            ++blocks;
        }
        g_CountAllocs = false;
        allocs += g_Allocs;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Report(state, allocs, blocks);
}

void BM_MixSources(benchmark::State& state) { MixOneSecond(state, kRate); }
BENCHMARK(BM_MixSources)->Arg(32);

// Clips at 44.1 kHz: every voice interpolates.
void BM_MixSourcesResampled(benchmark::State& state) { MixOneSecond(state, 44100); }
BENCHMARK(BM_MixSourcesResampled)->Arg(32);

// Baseline: the same buffers summed into the same blocks with nothing else.
void BM_PlainSum(benchmark::State& state) {
    const auto clips = Clips(static_cast<int>(state.range(0)), kRate);
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        for (int done = 0; done < kRate; done += kBlock) {
            const int n = std::min(kBlock, kRate - done);
            std::fill(out.begin(), out.begin() + 2 * n, 0.f);
            for (const PcmBuffer& c : clips) {
                const float* s = c.samples.data() + 2 * static_cast<size_t>(done);
                for (int i = 0; i < 2 * n; ++i) out[static_cast<size_t>(i)] += s[i];
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRate * state.range(0));
}
BENCHMARK(BM_PlainSum)->Arg(32);

// The whole audio-thread call of the desktop device: take the frame's commands, mix,
// publish positions. The game side changes every volume once per block. Like the plain sum,
// each iteration renders the first second of every clip (rewound first), and only the audio
// thread's calls are timed (manual time: no timer pause per block, whose own cost would count).
void BM_AudioThreadRender(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    const auto clips = Clips(static_cast<int>(count), kRate);
    ThreadedDevice device(kRate);
    device.Open(MixerConfig{kRate, 64, 8});
    double now = 0;
    for (size_t k = 0; k < count; ++k) {
        MixerCommand c;
        c.channel = static_cast<uint32_t>(k);
        c.type = MixerCommand::Type::SetClip;
        c.clip = &clips[k];
        device.Submit(c, now);
        c.type = MixerCommand::Type::SetParams;
        c.loop = true;
        device.Submit(c, now);
        c.type = MixerCommand::Type::Play;
        device.Submit(c, now);
    }
    std::vector<float> out(2 * kBlock);
    long allocs = 0, blocks = 0;
    float volume = 0.5f;
    for (auto _ : state) {
        for (size_t k = 0; k < count; ++k) {
            MixerCommand c;
            c.channel = static_cast<uint32_t>(k);
            c.type = MixerCommand::Type::Seek;
            c.position = 0;
            device.Submit(c, now);
        }
        double seconds = 0;
        for (int done = 0; done < kRate; done += kBlock) {
            // The game thread's side of the hand-over is not the audio thread's cost.
            volume = volume > 0.9f ? 0.5f : volume + 0.01f;
            for (size_t k = 0; k < count; ++k) {
                MixerCommand c;
                c.channel = static_cast<uint32_t>(k);
                c.type = MixerCommand::Type::SetParams;
                c.volume = volume;
                c.loop = true;
                device.Submit(c, now);
            }
            device.Update(now);
            g_Allocs = 0;
            g_CountAllocs = true;
            const auto t0 = std::chrono::steady_clock::now();
            device.RenderAudio(out.data(), std::min(kBlock, kRate - done));
            const auto t1 = std::chrono::steady_clock::now();
            g_CountAllocs = false;
            seconds += std::chrono::duration<double>(t1 - t0).count();
            allocs += g_Allocs;
            ++blocks;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        state.SetIterationTime(seconds);
    }
    Report(state, allocs, blocks);
}
BENCHMARK(BM_AudioThreadRender)->Arg(32)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
