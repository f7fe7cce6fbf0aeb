// Whole-game costs: steady frames of the real game headless (the main menu with the level grid,
// a puzzle offered, a walk) and their heap allocations; how start-up, the level grid's build, a
// level switch and a steady frame grow with content of 10, 100 and 1,000 levels (generated from
// the bundled content); each bundled level's load, warm and cold; and the game process itself:
// start to first frame, and the bot's autoplay of every level against real time. Feed the JSON output to ratios.py.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/GameSession.h"
#include "bench/CountingAllocator.h"
#include "engine/scene/World.h"
#include "engine/content/Resources.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/LevelManager.h"
#include "game/ui/LevelSelect.h"

namespace {

namespace fs = std::filesystem;
using ESM = EventSubscriptionManager;

// On a memory-backed file system where there is one: the settings store's synchronous writes
// would otherwise time the disk, which is the same at every level count.
fs::path TempRoot() {
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec)) return "/dev/shm";
    return fs::temp_directory_path();
}

fs::path TempDir(const std::string& tag, bool onDisk = false) {
    static int n = 0;
    fs::path dir = (onDisk ? fs::temp_directory_path() : TempRoot()) /
                   ("quillo-bench-" + std::to_string(::getpid()) + "-" + tag + "-" + std::to_string(n++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A copy of the bundled content whose level list names `levels` levels (the bundled ones
// over and over).
fs::path ContentWithLevels(int levels) {
    static std::map<int, fs::path> made;
    if (auto it = made.find(levels); it != made.end()) return it->second;
    const fs::path dir = TempDir("content" + std::to_string(levels));
    fs::copy(QUILLO_BENCH_CONTENT, dir, fs::copy_options::recursive);
    nlohmann::json project;
    std::ifstream(dir / "project.json") >> project;
    project["settings"]["levelCount"] = levels;
    std::ofstream(dir / "project.json") << project.dump(2);
    nlohmann::json loader;
    std::ifstream(dir / "Scenes/Loader.json") >> loader;
    for (auto& obj : loader["objects"]) {
        for (auto& c : obj["components"]) {
            if (c.value("type", "") != "LevelNameAndTuningAux") continue;
            const nlohmann::json bundled = c["m_Levels"];
            nlohmann::json list = nlohmann::json::array();
            for (int i = 0; i < levels; ++i) list.push_back(bundled[static_cast<size_t>(i) % bundled.size()]);
            c["m_Levels"] = list;
        }
    }
    std::ofstream(dir / "Scenes/Loader.json") << loader.dump(2);
    made[levels] = dir;
    return dir;
}

// One headless run of the game on `content` with a fresh data folder and an optional script.
struct Run {
    std::unique_ptr<quillo::GameSession> session;
    // `heard`: the mix is written to a WAV file in the data folder, so every sound that can be
    // heard is decoded and mixed, as for a player.
    explicit Run(const fs::path& content, const std::string& script = {}, bool heard = false) {
        quillo::Options o;
        o.headless = true;
        o.contentDir = content.string();
        o.dataDir = TempDir("data").string();
        if (heard) o.audioOut = (fs::path(o.dataDir) / "mix.wav").string();
        if (!script.empty()) {
            o.inputFile = (fs::path(o.dataDir) / "script.txt").string();
            std::ofstream(o.inputFile) << script;
        }
        session = std::make_unique<quillo::GameSession>(o, quillo::kHeadlessFrameTime);
        if (session->Open() != 0 || session->Start() != 0) std::abort();
    }
    engine::World& world() { return session->world(); }
    void StepUntil(double time) {
        while (world().time() < time) world().Step(static_cast<float>(quillo::kHeadlessFrameTime));
    }
};

// Steady frames from `at` seconds of game time on: time per frame and allocations per frame.
void SteadyFrames(benchmark::State& state, Run& run, double at, int warmUp = 64) {
    run.StepUntil(at);
    for (int i = 0; i < warmUp; ++i) run.world().Step(static_cast<float>(quillo::kHeadlessFrameTime));
    long frames = 0;
    g_Allocs = 0;
    for (auto _ : state) {
        g_CountAllocs = true;
        run.world().Step(static_cast<float>(quillo::kHeadlessFrameTime));
        g_CountAllocs = false;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(g_Allocs) / static_cast<double>(frames) : 0;
}

// The bundled game; times come from a trace of the same script.
constexpr const char* kPlayScript = "1.0 press UI/MainMenu/Play\n";
constexpr double kWalkAt = 1.6;    // the hero walks to the first puzzle (1.5 s to 3.5 s)
constexpr double kPuzzleAt = 5.0;  // the first choice waits for an answer

void BM_GameFrameMenu(benchmark::State& state) {
    Run run(QUILLO_BENCH_CONTENT);
    SteadyFrames(state, run, 3.0);
}
BENCHMARK(BM_GameFrameMenu);

void BM_GameFrameWalk(benchmark::State& state) {
    Run run(QUILLO_BENCH_CONTENT, kPlayScript);
    // A walk lasts two seconds: a short warm-up and a fixed number of frames stay inside it.
    SteadyFrames(state, run, kWalkAt, 8);
}
BENCHMARK(BM_GameFrameWalk)->Iterations(64);

void BM_GameFramePuzzle(benchmark::State& state) {
    Run run(QUILLO_BENCH_CONTENT, kPlayScript);
    SteadyFrames(state, run, kPuzzleAt);
}
BENCHMARK(BM_GameFramePuzzle);

// ---------------------------------------------------------------- growth with the level count

// Open and start the game and step its first frame.
void BM_GrowthStartup(benchmark::State& state) {
    const fs::path content = ContentWithLevels(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Run run(content);
        run.world().Step(static_cast<float>(quillo::kHeadlessFrameTime));
        state.PauseTiming();
        run.session.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GrowthStartup)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Reads the populator's two fields off the game's grid and writes them into a copy.
struct GridFields {
    engine::Ref<engine::RectTransform> content;
    engine::AssetRef<engine::ObjectTemplate> button;
    bool write = false;
    template <class T>
    void operator()(const char*, T& field) {
        if constexpr (std::is_same_v<T, engine::Ref<engine::RectTransform>>) {
            if (write)
                field = content;
            else
                content = field;
        } else if constexpr (std::is_same_v<T, engine::AssetRef<engine::ObjectTemplate>>) {
            if (write)
                field = button;
            else
                button = field;
        }
    }
};

// The level grid built again: a copy of the game's populator fills a fresh area beside the
// game's grid with one button per level, and the frame after starts every button. Each build
// runs in a fresh game, as the grid is built once per run.
void BM_GrowthGridBuild(benchmark::State& state) {
    const fs::path content = ContentWithLevels(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<Run>(content);
        run->StepUntil(1.0);
        UILevelSelectPopulator* grid = run->world().FindObjectOfType<UILevelSelectPopulator>(true);
        if (!grid) std::abort();
        GridFields fields;
        grid->Fields(fields);
        engine::RectTransform* area = fields.content.Get();
        if (!area || !fields.button) std::abort();
        engine::GameObject* copyArea = engine::GameObject::Create("GridCopy", area->transform().parent());
        fields.content = copyArea->AddComponent<engine::RectTransform>();
        auto* copy = copyArea->AddComponent<UILevelSelectPopulator>();
        fields.write = true;
        copy->Fields(fields);
        state.ResumeTiming();
        copy->PopulateLevelSelection();
        run->world().Step(static_cast<float>(quillo::kHeadlessFrameTime));
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GrowthGridBuild)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(30);

// A level switch as the conductor makes it (next level), with the frame that carries it out.
void BM_GrowthLevelSwitch(benchmark::State& state) {
    const fs::path content = ContentWithLevels(static_cast<int>(state.range(0)));
    Run run(content, kPlayScript);
    run.StepUntil(kPuzzleAt);
    long allocs = 0, switches = 0;
    for (auto _ : state) {
        g_Allocs = 0;
        g_CountAllocs = true;
        ESM::Raise(&ESM::OnNextLevel);
        ESM::Raise(&ESM::OnLevelPreload);
        ESM::Raise(&ESM::OnLevelLoad);
        ESM::Raise(&ESM::OnLevelPostload);
        ESM::Raise(&ESM::OnPlayLevel);
        run.world().Step(static_cast<float>(quillo::kHeadlessFrameTime));
        g_CountAllocs = false;
        allocs += g_Allocs;
        ++switches;
    }
    state.counters["allocs"] = switches ? static_cast<double>(allocs) / static_cast<double>(switches) : 0;
}
BENCHMARK(BM_GrowthLevelSwitch)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- each bundled level

// Loading bundled level N (0-based) as the level manager does it, then the postload and play
// handlers and the frame that enables and starts its objects. Warm: its files already read (the
// level played again); cold: every unused asset dropped first, so its template, data, props and
// textures are read and compiled again, as at a level's first load in a run.
void LevelLoad(benchmark::State& state, bool cold, bool heard = false) {
    const int level = static_cast<int>(state.range(0));
    Run run(QUILLO_BENCH_CONTENT, {}, heard);
    run.StepUntil(1.0);
    LevelManager* lm = LevelManager::Instance();
    if (!lm || level >= lm->GetMaxLevels()) std::abort();
    const int other = level == 0 ? 1 : 0;
    for (auto _ : state) {
        state.PauseTiming();
        lm->LoadLevel(other);
        run.world().Step(static_cast<float>(quillo::kHeadlessFrameTime));
        if (cold) {
            lm->LoadLevel(other);  // the level's own assets are unused now
            engine::Resources::UnloadUnusedAssets();
        }
        state.ResumeTiming();
        lm->LoadLevel(level);
        ESM::Raise(&ESM::OnLevelPostload);
        ESM::Raise(&ESM::OnPlayLevel);
        run.world().Step(static_cast<float>(quillo::kHeadlessFrameTime));
    }
    state.SetLabel(lm->CurrentLevelInstance() ? lm->CurrentLevelInstance()->name() : "?");
}
void BM_LevelLoadWarm(benchmark::State& state) { LevelLoad(state, false); }
void BM_LevelLoadCold(benchmark::State& state) { LevelLoad(state, true); }
BENCHMARK(BM_LevelLoadWarm)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelLoadCold)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);
// Cold, with the mix written out: the sounds the level starts are decoded too.
void BM_LevelLoadColdHeard(benchmark::State& state) { LevelLoad(state, true, true); }
BENCHMARK(BM_LevelLoadColdHeard)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

void BM_GrowthSteadyFrame(benchmark::State& state) {
    Run run(ContentWithLevels(static_cast<int>(state.range(0))));
    SteadyFrames(state, run, 3.0);
}
BENCHMARK(BM_GrowthSteadyFrame)->Arg(10)->Arg(100)->Arg(1000);

// ---------------------------------------------------------------- the process

// Runs the game binary with `args`; the wall time in seconds, -1 on failure. `cpu` gets the
// child's user and system time.
double RunProcess(const std::vector<std::string>& args, double* cpu = nullptr,
                  const char* out = "/dev/null") {
    std::vector<char*> argv;
    // QUILLO_BENCH_GAME names another build of the game, to set two builds side by side.
    const char* other = std::getenv("QUILLO_BENCH_GAME");
    std::string exe = other && *other ? other : QUILLO_BENCH_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!std::freopen(out, "w", stdout) || !std::freopen("/dev/null", "w", stderr)) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    const auto t1 = std::chrono::steady_clock::now();
    if (cpu) {
        const auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
        };
        *cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(t1 - t0).count();
}

// Keeps the disk busy while it lives: 1 MiB writes that bypass the page cache (O_DIRECT, where
// the file system has it), 64 MiB over and over, like `dd oflag=direct` in a loop. Its thread
// may run on any core, so a benchmark pinned to one core still has that core to itself.
class BusyDisk {
public:
    explicit BusyDisk(fs::path file) : m_File(std::move(file)) {
        m_Thread = std::thread([this] { Run(); });
    }
    ~BusyDisk() {
        m_Stop = true;
        m_Thread.join();
        std::error_code ec;
        fs::remove(m_File, ec);
    }
    BusyDisk(const BusyDisk&) = delete;
    BusyDisk& operator=(const BusyDisk&) = delete;

private:
    void Run() {
        cpu_set_t all;
        CPU_ZERO(&all);
        for (int i = 0; i < CPU_SETSIZE; ++i) CPU_SET(i, &all);
        pthread_setaffinity_np(pthread_self(), sizeof all, &all);
        bool direct = true;
        int fd = ::open(m_File.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_DIRECT, 0600);
        if (fd < 0) {
            direct = false;
            fd = ::open(m_File.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        if (fd < 0) return;
        constexpr size_t kBlock = 1 << 20;
        void* block = nullptr;
        if (::posix_memalign(&block, 4096, kBlock) != 0) {
            ::close(fd);
            return;
        }
        std::memset(block, 0, kBlock);
        while (!m_Stop) {
            for (int i = 0; i < 64 && !m_Stop; ++i) {
                if (::pwrite(fd, block, kBlock, static_cast<off_t>(i) * kBlock) < 0) m_Stop = true;
                if (!direct) ::fdatasync(fd);
            }
            if (::ftruncate(fd, 0) != 0) break;
        }
        std::free(block);
        ::close(fd);
    }

    fs::path m_File;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

// Process start to the end of a one-frame headless run (wall time; its CPU time as a counter,
// which a busy machine inflates less).
void BM_ProcessFirstFrame(benchmark::State& state) {
    const std::string data = TempDir("proc").string();
    double cpuTotal = 0;
    long runs = 0;
    for (auto _ : state) {
        double cpu = 0;
        const double s = RunProcess({"--headless", "--frames=1", "--data-dir", data}, &cpu);
        if (s < 0) {
            state.SkipWithError("the game did not run");
            return;
        }
        state.SetIterationTime(s);
        cpuTotal += cpu;
        ++runs;
    }
    state.counters["cpu_ms"] = runs ? 1e3 * cpuTotal / static_cast<double>(runs) : 0;
}
BENCHMARK(BM_ProcessFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The bot plays the bundled levels: game time over wall time, start-up included; its settings on
// the disk, as a player's are.
// Heard: the mix is written too (to memory where /dev/shm is), so every sound that can be heard
// is decoded and mixed.
void ProcessAutoplay(benchmark::State& state, bool heard, bool busyDisk = false) {
    double game = 0, wall = 0, cpuTotal = 0;
    std::optional<BusyDisk> busy;
    if (busyDisk) busy.emplace(TempDir("busy", true) / "fill");
    for (auto _ : state) {
        const std::string data = TempDir("auto", true).string();
        const std::string summary = data + "/summary.txt";
        std::vector<std::string> args = {"--headless", "--autoplay=3", "--data-dir", data};
        const fs::path mix = heard ? TempDir("mix") : fs::path();
        if (heard) {
            args.push_back("--audio-out");
            args.push_back((mix / "mix.wav").string());
        }
        double cpu = 0;
        const double s = RunProcess(args, &cpu, summary.c_str());
        if (heard) fs::remove_all(mix);  // some 60 MB
        if (s < 0) {
            state.SkipWithError("the autoplay failed");
            return;
        }
        // "autoplay: 12 of 12 levels finished in 294.219 s of game time; ..."
        std::ifstream in(summary);
        std::string line;
        double seconds = 0;
        while (std::getline(in, line)) {
            const auto at = line.find(" levels finished in ");
            if (at != std::string::npos) seconds = std::atof(line.c_str() + at + 20);
        }
        game += seconds;
        wall += s;
        cpuTotal += cpu;
        state.SetIterationTime(s);
    }
    state.counters["times_real_time"] = wall > 0 ? game / wall : 0;
    state.counters["times_real_time_cpu"] = cpuTotal > 0 ? game / cpuTotal : 0;
}
void BM_ProcessAutoplay(benchmark::State& state) { ProcessAutoplay(state, false); }
void BM_ProcessAutoplayHeard(benchmark::State& state) { ProcessAutoplay(state, true); }
// Another program writes to the same disk meanwhile, as a download or a copy would.
void BM_ProcessAutoplayBusyDisk(benchmark::State& state) { ProcessAutoplay(state, false, true); }
BENCHMARK(BM_ProcessAutoplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProcessAutoplayHeard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProcessAutoplayBusyDisk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
