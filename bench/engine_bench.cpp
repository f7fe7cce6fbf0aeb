// Engine core costs: handler-list raises, the update phase, routine scheduling, and heap
// allocations per steady frame. Run with --benchmark_enable_random_interleaving=true and
// feed the JSON to ratios.py for the table of ratios.
#include <benchmark/benchmark.h>

#include <boost/signals2/signal.hpp>
#include <cstdlib>
#include <memory>
#include <new>
#include <sigc++/sigc++.h>
#include <vector>

#include "engine/runtime/Multicast.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include "bench/CountingAllocator.h"

namespace {

using namespace engine;

// ---------------------------------------------------------------- raise

struct Counter : Behaviour {
    int64_t n = 0;
    // DoNotOptimize forces the new value to be produced on every call, so the compiler cannot
    // merge or drop the increments.
    void Hit() { benchmark::DoNotOptimize(++n); }
};

// Targets live in a world so the liveness check is the real one.
struct Targets {
    // Declared first so that it exists before the constructor body calls GameObject::Create, which
    // is given no world.
    World world;
    std::vector<Counter*> list;
    explicit Targets(int64_t count) {
        for (int64_t i = 0; i < count; ++i) list.push_back(GameObject::Create("t")->AddComponent<Counter>());
    }
};

void BM_RaiseMulticast(benchmark::State& state) {
    Targets t(state.range(0));
    AUX::VoidDelegate d;
    for (Counter* c : t.list) d += {c, &Counter::Hit};
    for (auto _ : state) d();
    // Counts handler calls, not raises: one pass with 64 targets is 64 items, so the runs with 1,
    // 8 and 64 targets compare per call.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RaiseMulticast)->Arg(1)->Arg(8)->Arg(64);

// Baseline: the same member calls through a plain array of (object, method) pairs.
void BM_RaisePlainLoop(benchmark::State& state) {
    Targets t(state.range(0));
    using Method = void (Counter::*)();
    struct Pair {
        Counter* c;
        Method m;
    };
    std::vector<Pair> pairs;
    for (Counter* c : t.list) pairs.push_back({c, &Counter::Hit});
    // Lets the array's address escape. Together with ClobberMemory in the loop, this makes the
    // compiler reload the pairs on each pass instead of calling a known function directly.
    benchmark::DoNotOptimize(pairs.data());
    for (auto _ : state) {
        for (const Pair& p : pairs) (p.c->*p.m)();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RaisePlainLoop)->Arg(1)->Arg(8)->Arg(64);

void BM_RaiseBoostSignals2(benchmark::State& state) {
    Targets t(state.range(0));
    boost::signals2::signal<void()> sig;
    // The lambda holds a bare pointer with no lifetime tracking. That works because the signal is
    // declared after the targets and so is destroyed before them.
    for (Counter* c : t.list) sig.connect([c] { c->Hit(); });
    for (auto _ : state) sig();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RaiseBoostSignals2)->Arg(1)->Arg(8)->Arg(64);

void BM_RaiseSigc(benchmark::State& state) {
    Targets t(state.range(0));
    sigc::signal<void()> sig;
    for (Counter* c : t.list) sig.connect(sigc::mem_fun(*c, &Counter::Hit));
    for (auto _ : state) sig.emit();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RaiseSigc)->Arg(1)->Arg(8)->Arg(64);

// ---------------------------------------------------------------- update phase

struct Ticker : Behaviour {
    int64_t n = 0;
    void Update() override { benchmark::DoNotOptimize(++n); }
};

constexpr int kBehaviours = 10000;

void BM_UpdatePhase(benchmark::State& state) {
    World world;
    std::vector<GameObject*> objs;
    for (int i = 0; i < kBehaviours; ++i) GameObject::Create("u")->AddComponent<Ticker>();
    world.Step(0.f);  // Start phase
    // 1/64 is exact in binary floating point, so the step itself carries no rounding error.
    for (auto _ : state) world.Step(1.f / 64);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_UpdatePhase);

// Baseline: a plain loop of virtual calls over the same components.
void BM_UpdatePlainVirtual(benchmark::State& state) {
    World world;
    std::vector<Component*> list;
    for (int i = 0; i < kBehaviours; ++i) list.push_back(GameObject::Create("u")->AddComponent<Ticker>());
    for (auto _ : state) {
        // The call goes through a Component pointer, so it is dispatched virtually. World::Step is
        // not involved, which leaves the bare cost of 10,000 such calls.
        for (Component* c : list) c->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_UpdatePlainVirtual);

// ---------------------------------------------------------------- routines

struct Looper : Behaviour {
    int64_t n = 0;
    // Suspends before the first increment, so n counts resumptions. The loop has no exit, so the
    // routine has work in every timed frame.
    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame{};
            benchmark::DoNotOptimize(++n);
        }
    }
    Routine Sleep() {
        // 1e9 seconds is 64 billion steps of 1/64, so no sleeper wakes during a run and the
        // benchmark shows what waiting routines cost.
        for (;;) co_await WaitSeconds{1e9};
    }
};

void BM_RoutinesNextFrame(benchmark::State& state) {
    World world;
    for (int i = 0; i < kBehaviours; ++i) {
        auto* l = GameObject::Create("r")->AddComponent<Looper>();
        // Calling the member creates the routine object, which StartRoutine then takes over; the
        // text is passed along as its name.
        l->StartRoutine(l->EveryFrame(), "EveryFrame");
    }
    world.Step(0.f);
    for (auto _ : state) world.Step(1.f / 64);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_RoutinesNextFrame);

void BM_RoutinesSleeping(benchmark::State& state) {
    World world;
    for (int i = 0; i < kBehaviours; ++i) {
        auto* l = GameObject::Create("r")->AddComponent<Looper>();
        l->StartRoutine(l->Sleep(), "Sleep");
    }
    world.Step(0.f);
    for (auto _ : state) world.Step(1.f / 64);
    // An item here is one sleeping routine for one frame, not a resumption.
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_RoutinesSleeping);

// ---------------------------------------------------------------- allocations per frame

struct Busy : Behaviour {
    // Must be set before the first Update, which dereferences it unchecked; the benchmark does so
    // right after AddComponent, before any Step.
    AUX::VoidDelegate* hub = nullptr;
    int64_t n = 0;
    void Hit() { ++n; }
    void Update() override {
        // Each of the 100 components raises the shared list of 100 handlers, so a frame makes
        // 10,000 Hit calls. The test skips an empty list.
        if (*hub) (*hub)();
    }
    // Goes through three kinds of wait in turn. The 0.01 s sleep is shorter than the 1/64 s
    // (0.0156 s) step.
    Routine Loop() {
        for (;;) {
            co_await NextFrame{};
            co_await WaitSeconds{0.01};
            co_await EndOfFrame{};
        }
    }
};

void BM_SteadyFrameAllocations(benchmark::State& state) {
    World world;
    AUX::VoidDelegate hub;
    std::vector<Busy*> busy;
    for (int i = 0; i < 100; ++i) {
        auto* b = GameObject::Create("b")->AddComponent<Busy>();
        b->hub = &hub;
        hub += {b, &Busy::Hit};
        b->StartRoutine(b->Loop(), "Loop");
        busy.push_back(b);
    }
    for (int i = 0; i < 16; ++i) world.Step(1.f / 64);  // warm up the queues' capacity
    // Reset once, after the warm-up, and then left to add up over the timed frames, unlike the
    // per-pass reset in the content benchmarks.
    g_Allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // Counting is on only around Step, which keeps the benchmark library's own allocations out
        // of the figure.
        g_CountAllocs = true;
        world.Step(1.f / 64);
        g_CountAllocs = false;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(g_Allocs) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_SteadyFrameAllocations);

}  // namespace

BENCHMARK_MAIN();
