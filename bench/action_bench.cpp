// Action lists: a level of 40 puzzle subscribers with 6 lists of 10 entries each, one event
// raised, then the frames while the one list of the current stage runs to its end. Compared
// with the same world driving the same entries from a hand-written per-frame loop, with a bare
// loop without a world, and counted for heap allocations per steady frame.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/CountingAllocator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/actions/AnimEventSubscriptor.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/LevelManager.h"

namespace {

using ESM = EventSubscriptionManager;

constexpr int kSubscribers = 40;
constexpr int kEntries = 10;
constexpr float kDt = 1.f / 64;
constexpr int kFrames = 60;  // the list's last delay is 0.9 s: it has ended by then

struct CountAction : n_AnimAction {
    int64_t n = 0;
    void Execute() override { benchmark::DoNotOptimize(++n); }
};

constexpr GameEventType kTypes[] = {GameEventType::CorrectStart,    GameEventType::PremiumStart,
                                    GameEventType::CorrectDelayEnd, GameEventType::CorrectFinish,
                                    GameEventType::IncorrectStart,  GameEventType::IncorrectConclusion};

// The hub, a level manager at level 0 stage 0, and the subscribers of stages 0..39.
struct Level {
    engine::World world;
    std::vector<n_AnimEventSubscriptor*> subscribers;
    std::vector<CountAction*> actions;

    Level() {
        engine::GameObject::Create("Hub")->AddComponent<ESM>();
        engine::GameObject::Create("Level")->AddComponent<LevelManager>();
        for (int s = 0; s < kSubscribers; ++s) {
            engine::GameObject* go = engine::GameObject::Create("Puzzle");
            go->SetActive(false);
            auto* sub = go->AddComponent<n_AnimEventSubscriptor>();
            sub->levelPuzzle = {0, s};
            for (GameEventType type : kTypes) {
                n_AnimEvent list;
                list.eventType = type;
                for (int e = 0; e < kEntries; ++e) {
                    auto* a = go->AddComponent<CountAction>();
                    actions.push_back(a);
                    // Authored out of order, so the sort has work to do.
                    list.subscribedActions.push_back({a, 0.1f * static_cast<float>((e * 7) % kEntries)});
                }
                sub->events.push_back(std::move(list));
            }
            go->SetActive(true);
            subscribers.push_back(sub);
        }
        for (int i = 0; i < 4; ++i) world.Step(kDt);
    }
};

void BM_ActionListFrames(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
        for (int f = 0; f < kFrames; ++f) level.world.Step(kDt);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ActionListFrames);

// The same world; a plain component does the work by hand: the 40 stage comparisons at the
// event, then each frame a loop over the remaining entries of the one list.
struct HandLoop : engine::Behaviour {
    const std::vector<n_AnimEventSubscriptor*>* subscribers = nullptr;
    const n_AnimEvent* running = nullptr;
    size_t next = 0;
    float elapsed = 0;

    void Raise() {
        running = nullptr;
        for (n_AnimEventSubscriptor* s : *subscribers) {
            if (s->levelPuzzle.first == 0 && s->levelPuzzle.second == 0) {
                running = &s->events[2];
                next = 0;
                elapsed = 0;
            }
        }
    }
    void Update() override {
        if (!running) return;
        elapsed += engine::Time::deltaTime();
        const auto& entries = running->subscribedActions;
        while (next < entries.size() && !(entries[next].delay > elapsed)) entries[next++].action->Execute();
        if (next >= entries.size()) running = nullptr;
    }
};

void BM_ActionListHandLoop(benchmark::State& state) {
    Level level;
    // Unsubscribed, so the event reaches only the hand loop.
    for (n_AnimEventSubscriptor* s : level.subscribers) s->SetEnabled(false);
    auto* hand = engine::GameObject::Create("Hand")->AddComponent<HandLoop>();
    hand->subscribers = &level.subscribers;
    level.world.Step(kDt);
    for (auto _ : state) {
        hand->Raise();
        for (int f = 0; f < kFrames; ++f) level.world.Step(kDt);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ActionListHandLoop);

// Only the work itself, without a world: what the frames of the two above add to it.
void BM_ActionListPlainLoop(benchmark::State& state) {
    std::array<int32_t, kSubscribers> stages{};
    for (int s = 0; s < kSubscribers; ++s) stages[static_cast<size_t>(s)] = s;
    std::array<float, kEntries> delays{};
    for (int e = 0; e < kEntries; ++e) delays[static_cast<size_t>(e)] = 0.1f * static_cast<float>(e);
    CountAction action;
    n_AnimAction* target = &action;
    for (auto _ : state) {
        int current = -1;
        for (int s = 0; s < kSubscribers; ++s)
            if (stages[static_cast<size_t>(s)] == 0) current = s;
        benchmark::DoNotOptimize(current);
        size_t next = 0;
        float elapsed = 0;
        for (int f = 0; f < kFrames; ++f) {
            elapsed += kDt;
            while (next < delays.size() && !(delays[next] > elapsed)) {
                target->Execute();
                ++next;
            }
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ActionListPlainLoop);

// Heap allocations per frame while a list runs (the raise itself starts 40 routines from the pool).
void BM_ActionListSteadyAllocations(benchmark::State& state) {
    Level level;
    for (int i = 0; i < 2; ++i) {  // warm the routine pool and the queues
        ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
        for (int f = 0; f < kFrames; ++f) level.world.Step(kDt);
    }
    g_Allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        ESM::Raise(&ESM::OnAnimationCorrectDelayEnd);
        g_CountAllocs = true;
        for (int f = 0; f < kFrames; ++f) level.world.Step(kDt);
        g_CountAllocs = false;
        frames += kFrames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(g_Allocs) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_ActionListSteadyAllocations);

}  // namespace

BENCHMARK_MAIN();
