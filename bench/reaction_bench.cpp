// Scene reactions: one hub event reaching 500 reactions of a level, 20 of them at the current
// stage (the raise, the stage filter and the 20 deferred Executes), against a plain loop over
// 500 stage comparisons plus 20 calls; and heap allocations per steady frame while reactions
// animate their timed restores.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/CountingAllocator.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/LevelManager.h"
#include "game/reactions/AnimationEventDelegate.h"
#include "game/reactions/VisualReactions.h"

namespace {

using ESM = EventSubscriptionManager;
constexpr float kDt = 1.f / 64;

struct Tally : AnimationEventDelegate {
    int64_t n = 0;
    void Execute() override { benchmark::DoNotOptimize(++n); }
};

// A gameplay world reduced to what a raise needs: the hub and the level manager (stage 0).
struct Staged {
    engine::World world;
    std::vector<Tally*> reactions;
    explicit Staged(int count, int matching) {
        RegisterGameTypes();
        engine::RegisterComponent<Tally, AnimationEventDelegate>("BenchTally");
        engine::GameObject::Create("Hub")->AddComponent<ESM>();
        engine::GameObject::Create("Level")->AddComponent<LevelManager>();
        for (int i = 0; i < count; ++i) {
            engine::GameObject* go = engine::GameObject::Create("Prop");
            go->SetActive(false);
            auto* r = go->AddComponent<Tally>();
            r->puzzleNumber = i < matching ? 0 : 1 + i % 7;  // the others wait for later stages
            go->SetActive(true);
            reactions.push_back(r);
        }
        for (int i = 0; i < 4; ++i) world.Step(kDt);  // first frames and queue capacity
    }
};

// The raise and the frame that runs the 20 Executes.
void BM_ReactionRaise(benchmark::State& state) {
    Staged s(500, 20);
    for (auto _ : state) {
        ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
        s.world.Step(kDt);
    }
    int64_t executed = 0;
    for (const Tally* r : s.reactions) executed += r->n;
    state.counters["executes_per_raise"] =
        benchmark::Counter(static_cast<double>(executed) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ReactionRaise);

// The same world's frame without a raise: what the frame costs by itself.
void BM_ReactionFrameOnly(benchmark::State& state) {
    Staged s(500, 20);
    for (auto _ : state) s.world.Step(kDt);
}
BENCHMARK(BM_ReactionFrameOnly);

// Baseline: 500 stage comparisons, then 20 calls through a pointer.
void BM_ReactionPlainLoop(benchmark::State& state) {
    Staged s(500, 20);
    std::vector<int32_t> stages;
    std::vector<Tally*> targets;
    for (Tally* r : s.reactions) stages.push_back(r->puzzleNumber);
    const int32_t current = 0;
    benchmark::DoNotOptimize(stages.data());
    for (auto _ : state) {
        targets.clear();
        for (size_t i = 0; i < stages.size(); ++i)
            if (stages[i] == current) targets.push_back(s.reactions[i]);
        for (Tally* t : targets) t->Execute();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReactionPlainLoop);

// Frames while 100 toggles, 50 light and sky restores and 50 particle stops count down.
void BM_ReactionSteadyFrameAllocations(benchmark::State& state) {
    Staged s(0, 0);
    engine::GameObject* sun = engine::GameObject::Create("Sun");
    sun->SetTag("MainLight");
    sun->AddComponent<engine::Light>();
    std::vector<AnimationEventDelegate*> all;
    auto add = [&](auto* r) {
        r->puzzleNumber = 0;
        all.push_back(r);
        return r;
    };
    for (int i = 0; i < 100; ++i) {
        engine::GameObject* go = engine::GameObject::Create("Toggle");
        auto* t = add(go->AddComponent<DelegateToggleObject>());
        t->findWithTag = false;
        t->toggledObject = engine::GameObject::Create("Lamp");
        t->toggledTime = 1e6f;
    }
    for (int i = 0; i < 50; ++i) {
        engine::GameObject* go = engine::GameObject::Create("Light");
        add(go->AddComponent<DelegateLightColor>())->activeTime = 1e6f;
        go->AddComponent<engine::ParticleSystem>();
        add(go->AddComponent<DelegatePlayParticles>())->playTime = 1e6f;
    }
    for (int i = 0; i < 4; ++i) s.world.Step(kDt);
    for (AnimationEventDelegate* r : all) r->StartLevel();
    ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
    for (int i = 0; i < 16; ++i) s.world.Step(kDt);  // every routine counting, queues warm
    g_Allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        g_CountAllocs = true;
        s.world.Step(kDt);
        g_CountAllocs = false;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(g_Allocs) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_ReactionSteadyFrameAllocations);

}  // namespace

BENCHMARK_MAIN();
