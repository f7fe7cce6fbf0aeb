// Content costs: instantiating and destroying a 1,000-object template against hand-written
// code that builds the same objects, heap allocations per object, and parsing and building a
// template file against a bare JSON parse of the same bytes. Feed the JSON output to ratios.py.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "engine/content/ContentFiles.h"
#include "engine/content/Instantiate.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/World.h"

#include "bench/CountingAllocator.h"

namespace {

using namespace engine;

// A typical level component: a few values, a text, a colour and a reference inside the level.
class BenchMover : public Behaviour {
public:
    // Hands the visitor each member beside its key. The keys are the ones TemplateText writes, so
    // a member renamed here has to be renamed there as well.
    template <class V>
    void Fields(V& v) {
        v("m_Speed", m_Speed);
        v("m_Count", m_Count);
        v("m_Flag", m_Flag);
        v("m_Axis", m_Axis);
        v("m_Tint", m_Tint);
        v("m_Label", m_Label);
        v("m_Target", m_Target);
    }
    // BuildByHand sets nothing on the root's component and only m_Speed on a group's, so these
    // initial values are what remains there. Changing one changes the content being built.
    float m_Speed = 1;
    int m_Count = 0;
    bool m_Flag = false;
    Vector3 m_Axis{0, 1, 0};
    Color m_Tint{1, 1, 1, 1};
    std::string m_Label;
    Ref<Transform> m_Target;
};

// The total is repeated as a literal 1000 in the Fixture check and in Instantiating. Changing
// either constant without the check makes the fixture abort.
constexpr int kGroups = 9;
constexpr int kItemsPerGroup = 110;  // 1 root + 9 groups + 990 items = 1,000 objects

// The template file: every object has a BenchMover; each item points at its group.
std::string TemplateText() {
    // This opening piece leaves three brackets open: the document object, the root object and its
    // children array. The last append closes them in reverse order.
    std::string s = R"({"type": "Template", "root": {"name": "Level", "components": [{"type": "BenchMover"}],
 "children": [)";
    for (int g = 0; g < kGroups; ++g) {
        // The separator goes before an element and is skipped for index 0, so no trailing comma is
        // left, which JSON would reject.
        s += g ? ",\n" : "\n";
        // The id is what the items refer to: group 3 gets "g3", and its items carry "#g3" as
        // m_Target.
        s +=
            R"({"name": "Group_)" + std::to_string(g) + R"(", "id": "g)" + std::to_string(g) +
            R"(", "position": [1, 0, 0], "components": [{"type": "BenchMover", "m_Speed": 2}], "children": [)";
        for (int i = 0; i < kItemsPerGroup; ++i) {
            s += i ? "," : "";
            // BuildByHand repeats these values in code. Change both together, or the two
            // benchmarks no longer build the same objects.
            s += R"({"name": "Item_)" + std::to_string(g) + "_" + std::to_string(i) +
                 R"(", "position": [0, 1, 2], "rotation": [0, 90, 0], "components": [{"type": "BenchMover",
 "m_Speed": 3.5, "m_Count": 4, "m_Flag": true, "m_Axis": [1, 0, 0], "m_Tint": "#FF8000",
 "m_Label": "item", "m_Target": "#g)" +
                 std::to_string(g) + R"("}]})";
        }
        s += "]}";
    }
    s += "]}}";
    return s;
}

// Input shared by the benchmarks: the JSON text and the template compiled from it. Types are
// registered first because the text names them by string.
struct Fixture {
    std::string text;
    std::filesystem::path dir;
    AssetRef<ObjectTemplate> tmpl;
    Fixture() {
        RegisterComponent<BenchMover>("BenchMover");
        RegisterAsset<ObjectTemplate>("Template");
        text = TemplateText();
        std::vector<Problem> problems;
        Json root;
        std::string pointer, message;
        detail::ParseJsonText(text, root, pointer, message);
        auto asset = detail::CompileTree(false, root, "bench", problems);
        // The static cast has no runtime check; it relies on the root's "Template" type having
        // been registered as ObjectTemplate. A null asset stays null and is caught below.
        tmpl = AssetRef<ObjectTemplate>(std::static_pointer_cast<const ObjectTemplate>(asset));
        // Ends the process instead of timing the wrong content: a null template, a reported
        // problem or a count other than 1 + 9 + 9 * 110 = 1000 all abort.
        if (!tmpl || !problems.empty() || tmpl->tree().objects().size() != 1000) std::abort();
    }
};

// Built on the first call and kept until exit, so registration and compiling happen once however
// many benchmarks run.
Fixture& F() {
    static Fixture f;
    return f;
}

// The same objects and fields written out in code.
GameObject* BuildByHand(World& w) {
    // Objects are created deferred and the root is activated once, after the whole tree and its
    // field values are in place.
    GameObject* root = w.CreateDeferred("Level", nullptr);
    root->AddComponent<BenchMover>();
    for (int g = 0; g < kGroups; ++g) {
        GameObject* group = w.CreateDeferred("Group_" + std::to_string(g), &root->transform());
        group->transform().SetLocalPosition({1, 0, 0});
        group->AddComponent<BenchMover>()->m_Speed = 2;
        // Computed once per group rather than once per item: 9 conversions from angles instead of
        // 990.
        const Quaternion turn = Quaternion::Euler(0, 90, 0);
        for (int i = 0; i < kItemsPerGroup; ++i) {
            GameObject* item =
                w.CreateDeferred("Item_" + std::to_string(g) + "_" + std::to_string(i), &group->transform());
            item->transform().SetLocalPosition({0, 1, 2});
            item->transform().SetLocalRotation(turn);
            auto* m = item->AddComponent<BenchMover>();
            m->m_Speed = 3.5f;
            m->m_Count = 4;
            m->m_Flag = true;
            m->m_Axis = {1, 0, 0};
            // The hand-written form of "#FF8000": FF is 255, giving 1; 80 is 128, giving 128 /
            // 255, about 0.502; 00 gives 0. Alpha is 1.
            m->m_Tint = Color(1, 128 / 255.f, 0, 1);
            m->m_Label = "item";
            // Takes the group's address directly, where the template has to resolve "#g" and the
            // group number.
            m->m_Target = &group->transform();
        }
    }
    w.Activate(root);
    return root;
}

// Times and counts construction alone. The build callable receives the world and returns the root,
// which is torn down before the next pass, so copies do not pile up.
template <class Build>
void Instantiating(benchmark::State& state, Build build) {
    World world;
    long allocs = 0, objects = 0;
    for (auto _ : state) {
        g_Allocs = 0;
        g_CountAllocs = true;
        GameObject* root = build(world);
        // Counting stops before the teardown, and the pass's count is added to a running total
        // because the counter is reset at the top of each pass.
        g_CountAllocs = false;
        allocs += g_Allocs;
        objects += 1000;
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        // The same two calls that Destroying times, here with the clock paused.
        Object::Destroy(root);
        world.Step(0);
        state.ResumeTiming();
    }
    // Averages over the passes: 3,000 allocations in 2 passes are 3,000 / 2,000 = 1.5 per object.
    // With no passes it reports 0 instead of dividing by zero.
    state.counters["allocs_per_object"] =
        objects ? static_cast<double>(allocs) / static_cast<double>(objects) : 0;
}

// The mirror image of Instantiating: building is paused and teardown is timed. The zero-length
// Step is inside the timed part, so its own cost is included.
template <class Build>
void Destroying(benchmark::State& state, Build build) {
    World world;
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* root = build(world);
        state.ResumeTiming();
        Object::Destroy(root);
        world.Step(0);
    }
}

void BM_InstantiateTemplate(benchmark::State& state) {
    Instantiating(state, [](World&) { return Instantiate(F().tmpl); });
}
void BM_InstantiateByHand(benchmark::State& state) { Instantiating(state, BuildByHand); }
void BM_DestroyTemplateCopy(benchmark::State& state) {
    Destroying(state, [](World&) { return Instantiate(F().tmpl); });
}
void BM_DestroyByHand(benchmark::State& state) { Destroying(state, BuildByHand); }

void BM_TemplateParseAndBuild(benchmark::State& state) {
    // Fetching the text before the loop makes the fixture's one-time setup happen outside the
    // timed part.
    const std::string& text = F().text;
    long allocs = 0;
    for (auto _ : state) {
        g_Allocs = 0;
        g_CountAllocs = true;
        // Declared inside the loop so each pass starts empty. They are destroyed at the end of the
        // body, so freeing the parsed tree and the asset is part of the measured time.
        std::vector<Problem> problems;
        Json root;
        std::string pointer, message;
        detail::ParseJsonText(text, root, pointer, message);
        auto asset = detail::CompileTree(false, root, "bench", problems);
        benchmark::DoNotOptimize(asset);
        g_CountAllocs = false;
        allocs += g_Allocs;
    }
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    // Passes times text length gives bytes per second, worked out as in BM_JsonParse so the two
    // rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_JsonParse(benchmark::State& state) {
    const std::string& text = F().text;
    long allocs = 0;
    for (auto _ : state) {
        g_Allocs = 0;
        g_CountAllocs = true;
        Json root = Json::parse(text);
        benchmark::DoNotOptimize(root);
        g_CountAllocs = false;
        allocs += g_Allocs;
    }
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The capped, position-tracking parse alone (the first half of parse-and-build).
void BM_JsonParseCapped(benchmark::State& state) {
    // Reports time only, with no allocation or byte counters. The gap between this and
    // BM_TemplateParseAndBuild is roughly what CompileTree costs.
    const std::string& text = F().text;
    for (auto _ : state) {
        Json root;
        std::string pointer, message;
        detail::ParseJsonText(text, root, pointer, message);
        benchmark::DoNotOptimize(root);
    }
}

BENCHMARK(BM_InstantiateTemplate);
BENCHMARK(BM_InstantiateByHand);
BENCHMARK(BM_DestroyTemplateCopy);
BENCHMARK(BM_DestroyByHand);
BENCHMARK(BM_TemplateParseAndBuild);
BENCHMARK(BM_JsonParse);
BENCHMARK(BM_JsonParseCapped);

}  // namespace

BENCHMARK_MAIN();
