// Motion reactions while they animate: the cost of a frame with many moves, turns, pulses,
// wobbles, hops and looks running at once, against a plain per-frame loop doing the same
// interpolations, and the heap allocations per such frame (which must be none).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/CountingAllocator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/reactions/MathParabola.h"
#include "game/reactions/MotionReactions.h"

namespace {

using namespace engine;

// Six kinds of 64 make 384 reactions. The plain loop animates 6 * kEach transforms, also 384, so
// the items-per-second figures of the two benchmarks can be compared directly.
constexpr int kEach = 64;  // reactions of each kind
constexpr float kDt = 1.f / 64;

// A world with a hub (so the reactions subscribe as in a level) and kEach reactions of six
// kinds, all executed with durations far longer than the benchmark runs.
struct Stage {
    // Declared first, so it exists before the constructor body runs: the Create calls there are
    // not given a world.
    World world;
    std::vector<AnimationEventDelegate*> reactions;

    // The object stays inactive while the component is added and `setup` fills its fields, so
    // activation finds the reaction fully configured. `setup` also gets the object's own
    // transform, for kinds that must be told what to move.
    template <class T, class F>
    void Add(F setup) {
        GameObject* go = GameObject::Create("r");
        go->SetActive(false);
        T* r = go->AddComponent<T>();
        setup(*r, &go->transform());
        go->SetActive(true);
        reactions.push_back(r);
    }
    static Transform* Marker(Vector3 at) {
        Transform* t = &GameObject::Create("m")->transform();
        t->SetPosition(at);
        return t;
    }

    Stage() {
        // Made before the first reaction is activated, so the hub is already there when they
        // subscribe.
        GameObject::Create("Hub")->AddComponent<EventSubscriptionManager>();
        Transform* a = Marker({0, 0, 0});
        Transform* b = Marker({10, 2, 5});
        for (int i = 0; i < kEach; ++i) {
            Add<DelegateTranslate>([&](DelegateTranslate& r, Transform* self) {
                r.translatedObject = self;
                r.start = a;
                r.end = b;
                // At 1/64 s a step, 1e6 s lasts 64 million frames. A shorter time could let
                // reactions finish during the measurement, and later frames would then cost less.
                r.translateTime = 1e6f;
            });
            Add<DelegateRotate>([](DelegateRotate& r, Transform*) {
                r.yAxis = r.zAxis = true;
                r.endRotation = 720;
                r.duration = 1e6f;
            });
            Add<DelegateScaleFromTo>([](DelegateScaleFromTo& r, Transform* self) {
                r.scaledObject = self;
                r.initialScale = {1, 1, 1};
                r.finalScale = {2, 3, 4};
                r.time = 1e6f;
            });
            Add<DelegateSineWaveAnimation>([](DelegateSineWaveAnimation& r, Transform*) {
                r.moveInX = r.moveInY = true;
                r.frequencyX = r.frequencyY = 3;
                r.amplitudeX = r.amplitudeY = 0.5f;
                r.duration = 1e6f;
            });
            Add<DelegateParabolicMovement>([&](DelegateParabolicMovement& r, Transform* self) {
                r.objectToMove = self;
                r.start = a;
                r.end = b;
                r.height = 2;
                r.duration = 1e6f;
            });
            Add<DelegateLookAt>([&](DelegateLookAt& r, Transform* self) {
                r.looker = self;
                r.lookAtTarget = b;
                r.timer = 1e6f;
            });
        }
        // The objects get a frame before any Execute, so that their start-up work is over when the
        // animations begin.
        world.Step(kDt);  // first frames
        for (AnimationEventDelegate* r : reactions) r->Execute();
        // These 16 steps cover 0.25 s of game time. Growth of containers happens here and stays
        // out of both the timings and the allocation count.
        for (int i = 0; i < 16; ++i) world.Step(kDt);  // warm up the queues' capacity
    }
};

void BM_MotionReactionsFrame(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) stage.world.Step(kDt);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(stage.reactions.size()));
}
BENCHMARK(BM_MotionReactionsFrame);

// The same six interpolations written straight into transforms from one per-frame hook.
struct PlainAnimator : Behaviour {
    std::vector<Transform*> targets;
    Vector3 a{0, 0, 0}, b{10, 2, 5};
    float t = 0;
    void Update() override {
        t += Time::deltaTime();
        // Progress from 0 to 1 over the same 1e6 s as the reactions: after 64 frames t is 1 and u
        // is 0.000001.
        const float u = t / 1e6f;
        for (size_t i = 0; i < targets.size(); ++i) {
            Transform* tr = targets[i];
            // The index picks the kind, in the order Stage adds them, so 384 targets give 64 of
            // each. A target keeps its kind for the whole run.
            switch (i % 6) {
                case 0:
                    tr->SetPosition(Vector3::Lerp(a, b, u));
                    break;
                case 1:
                    tr->SetEulerAngles(Vector3{0, 720 * u, 720 * u});
                    break;
                case 2:
                    tr->SetLocalScale(Vector3::Slerp({1, 1, 1}, {2, 3, 4}, t));
                    break;
                case 3:
                    // A sine of frequency 3 and amplitude 0.5, as in Stage: at t = 0.5 both
                    // offsets are sin(1.5) * 0.5, about 0.499.
                    tr->SetLocalPosition(Vector3{std::sin(t * 3) * 0.5f, std::sin(t * 3) * 0.5f, 0});
                    break;
                case 4:
                    tr->SetPosition(MathParabola::Parabola(a, b, 2, u));
                    break;
                default:
                    tr->SetRotation(Quaternion::LookRotation(b - tr->position(), {0, 0, -1}));
                    break;
            }
        }
    }
};

void BM_PlainAnimatorFrame(benchmark::State& state) {
    World world;
    auto* plain = GameObject::Create("plain")->AddComponent<PlainAnimator>();
    // The target count must stay a multiple of six, or the kinds would no longer be equally
    // represented.
    for (int i = 0; i < 6 * kEach; ++i) plain->targets.push_back(&GameObject::Create("t")->transform());
    world.Step(kDt);
    for (auto _ : state) world.Step(kDt);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(plain->targets.size()));
}
BENCHMARK(BM_PlainAnimatorFrame);

void BM_MotionReactionsAllocations(benchmark::State& state) {
    Stage stage;
    // Cleared once, after the stage is built and warm. The loop then adds up over all frames, and
    // counting is on only around Step, so the benchmark library's own allocations are left out.
    g_Allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        g_CountAllocs = true;
        stage.world.Step(kDt);
        g_CountAllocs = false;
        ++frames;
    }
    // An average, so a rare allocation still shows: one in 1,000 frames gives 0.001. With no
    // frames run, it reports 0 rather than dividing by zero.
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(g_Allocs) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_MotionReactionsAllocations);

}  // namespace

BENCHMARK_MAIN();
