// The browser front end: a WebGL 2 canvas, pointer and touch presses through the same path as
// the desktop's (so recordings replay the same), Web Audio fed by our own mixer, settings kept
// in the browser (IndexedDB under /data), and the animation frame as the clock with the
// game's fixed step. The page passes the command line in Module.arguments.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AdOverlay.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/InputScript.h"
#include "app/web/WebAudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"

// Writes the browser's copy of the data folder back to IndexedDB; a write asked for while
// one runs follows it.
// clang-format off
EM_JS(void, quillo_sync_data, (), {
    const sync = Module.quilloSync || (Module.quilloSync = {busy: false, again: false});
    const run = () => {
        sync.busy = true;
        FS.syncfs(false, (err) => {
            if (err) console.error("quillo: cannot save settings in the browser: " + err);
            sync.busy = false;
            if (sync.again) { sync.again = false; run(); }
            else if (Module.onQuilloSaved) Module.onQuilloSaved();
        });
    };
    if (sync.busy) sync.again = true; else run();
});

// Reads the saved data folder from IndexedDB into `dir`, then starts the game.
EM_JS(void, quillo_mount_data, (const char* dir), {
    const path = UTF8ToString(dir);
    FS.mkdirTree(path);
    FS.mount(IDBFS, {}, path);
    FS.syncfs(true, (err) => {
        if (err) console.error("quillo: cannot read the saved settings: " + err);
        Module._quillo_web_start();
    });
});

// Hands a screenshot written to the browser's file system to the page (a test saves it).
EM_JS(void, quillo_hand_over_shot, (const char* path, const char* name), {
    const bytes = FS.readFile(UTF8ToString(path));
    FS.unlink(UTF8ToString(path));
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    if (window.quilloSaveShot) window.quilloSaveShot(UTF8ToString(name), btoa(text));
});

// The time each animation frame took (steps and drawing), for the page's own measurements.
EM_JS(void, quillo_note_frame_ms, (double ms), {
    const times = Module.quilloFrameMs || (Module.quilloFrameMs = []);
    if (times.length < 100000) times.push(ms);
});

EM_JS(void, quillo_report_exit, (int code), {
    Module.quilloExit = code;
    if (Module.onQuilloExit) Module.onQuilloExit(code);
});

EM_JS(void, quillo_open_link, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});
// clang-format on

namespace quillo {
namespace {

constexpr const char* kDataDir = "/data";
constexpr double kWebFrameTime = 1.0 / 60.0;
constexpr int kMaxStepsPerAnimationFrame = 4;  // a slow device slows the game, never skips it
constexpr float kWheelUnitsPerPixel =
    0.9f;  // a 100-pixel wheel notch moves 90 canvas units, as on the desktop
constexpr int64_t kMouse = -1;

struct WebGame {
    Options options;
    double frameTime = kWebFrameTime;
    std::unique_ptr<GameSession> session;
    struct Renderer : engine::gl::GlRenderer {
        ~Renderer() { Shutdown(); }
    };
    std::unique_ptr<Renderer> renderer;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    engine::Ref<PointerInput> pointer;
    int width = 0, height = 0;  // drawing buffer, pixels
    double cssToPixels = 1;
    double lastNow = 0, owed = 0;
    int renderHook = 0;
    std::string dataStamp;  // sizes and times of the data folder's files at the last sync
    size_t nextShot = 0;
    bool finished = false;
};

WebGame* g_Game = nullptr;

int Fail(int code, const std::string& line) {
    std::fprintf(stderr, "quillo: %s\n", line.c_str());
    return code;
}

// Tells the page how the run ended (a test waits for it).
void ReportExit(int code) { quillo_report_exit(code); }

void Resize(WebGame& g) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    g.cssToPixels = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(cssW * g.cssToPixels + 0.5));
    const int h = std::max(1, static_cast<int>(cssH * g.cssToPixels + 0.5));
    if (w == g.width && h == g.height) return;
    g.width = w;
    g.height = h;
    emscripten_set_canvas_element_size("#canvas", w, h);
    engine::Canvas::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
}

// CSS pixels from the canvas's top-left corner to drawing-buffer pixels from its lower left.
engine::Vector2 ToScreen(const WebGame& g, double x, double y) {
    return {static_cast<float>(x * g.cssToPixels), static_cast<float>(g.height - y * g.cssToPixels)};
}

// The settings database changes on disk: the browser's copy follows within the frame.
std::string DataStamp() {
    std::string stamp;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kDataDir, ec)) {
        struct stat st {};
        if (stat(entry.path().c_str(), &st) != 0) continue;
        stamp += entry.path().filename().string() + ":" + std::to_string(st.st_size) + ":" +
                 std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ";";
    }
    return stamp;
}

void SyncData(WebGame& g) {
    std::string stamp = DataStamp();
    if (stamp == g.dataStamp) return;
    g.dataStamp = std::move(stamp);
    quillo_sync_data();
    // clang-format on
}

void Finish(WebGame& g, int code, bool cutShort = false) {
    if (g.finished) return;
    g.finished = true;
    emscripten_cancel_main_loop();
    const std::vector<Screenshot>& shots = g.options.screenshots;
    if (code == 0 && g.nextShot < shots.size())
        code = Fail(4, "the run ended at frame " + std::to_string(g.session->world().frameCount()) +
                           ", before screenshot frame " + std::to_string(shots[g.nextShot].frame));
    g.session->world().RemoveFrameHook(g.renderHook);
    code = g.session->Finish(code, "in the browser", cutShort);
    SyncData(g);
    ReportExit(code);
}

// --screenshot-at frames, as on the desktop: the frame just drawn goes to the page as a PNG.
// True once the last one is taken (the run then ends).
bool TakeScreenshots(WebGame& g) {
    const std::vector<Screenshot>& shots = g.options.screenshots;
    const long frame = static_cast<long>(g.session->world().frameCount());
    bool took = false;
    while (g.nextShot < shots.size() && shots[g.nextShot].frame <= frame) {
        const Screenshot& shot = shots[g.nextShot++];
        if (shot.frame < frame) continue;
        const std::vector<unsigned char> pixels = g.renderer->ReadPixels(g.width, g.height);
        const std::string path = "/tmp/screenshot.png";
        if (!engine::gl::WritePng(path, g.width, g.height, pixels)) {
            engine::Log::Error("cannot write the screenshot of frame " + std::to_string(frame));
            continue;
        }
        quillo_hand_over_shot(path.c_str(), shot.file.c_str());
        std::printf("quillo: frame %ld written to %s\n", frame, shot.file.c_str());
        took = true;
    }
    return took && g.nextShot == shots.size();
}

void Frame(void*) {
    WebGame& g = *g_Game;
    if (g.finished) return;
    Resize(g);
    const double now = emscripten_get_now() / 1000.0;
    g.owed += now - g.lastNow;
    g.lastNow = now;
    int steps = 0;
    while (g.owed >= g.frameTime * 0.999 && steps < kMaxStepsPerAnimationFrame) {
        g.owed -= g.frameTime;
        ++steps;
        if (std::optional<int> done = g.session->Step()) {
            Finish(g, *done);
            return;
        }
        if (TakeScreenshots(g)) {
            Finish(g, 0, true);
            return;
        }
    }
    if (steps == kMaxStepsPerAnimationFrame) g.owed = 0;  // fell behind: no catch-up
    SyncData(g);
    if (steps > 0) quillo_note_frame_ms((emscripten_get_now() / 1000.0 - now) * 1000.0 / steps);
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    WebGame& g = *g_Game;
    if (!g.pointer || e->button != 0) return EM_FALSE;
    const engine::Vector2 p = ToScreen(g, e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) g.pointer->Down(kMouse, p);
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) g.pointer->Up(kMouse, p);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && (e->buttons & 1)) g.pointer->Move(kMouse, p);
    return EM_TRUE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    WebGame& g = *g_Game;
    if (!g.pointer) return EM_FALSE;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const engine::Vector2 p = ToScreen(g, t.targetX, t.targetY);
        const int64_t id = t.identifier < 0 ? 0 : t.identifier;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) g.pointer->Down(id, p);
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) g.pointer->Move(id, p);
        if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) g.pointer->Up(id, p);
    }
    return EM_TRUE;  // no mouse copies of touches, no page scrolling
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
    WebGame& g = *g_Game;
    if (!g.pointer || e->deltaY == 0) return EM_FALSE;
    double pixels = e->deltaY;
    if (e->deltaMode == DOM_DELTA_LINE) pixels *= 40;
    if (e->deltaMode == DOM_DELTA_PAGE) pixels *= 400;
    g.pointer->QueueScroll(ToScreen(g, e->mouse.targetX, e->mouse.targetY),
                           -static_cast<float>(pixels) * kWheelUnitsPerPixel);
    return EM_TRUE;
}

int Start(WebGame& g) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_TRUE;  // the page and its tests may read a frame back
    g.context = emscripten_webgl_create_context("#canvas", &attrs);
    if (g.context <= 0) return Fail(4, "no WebGL 2 context on this browser");
    emscripten_webgl_make_context_current(g.context);

    g.renderer = std::make_unique<WebGame::Renderer>();
    std::string error;
    if (!g.renderer->Init(reinterpret_cast<engine::gl::GetProcFn>(&emscripten_webgl_get_proc_address), true,
                          &error))
        return Fail(4, "the renderer cannot start on WebGL 2: " + error);

    g.session = std::make_unique<GameSession>(g.options, g.frameTime);
    if (int code = g.session->Open()) return code;
    // Only a player at the page opens links; scripted and bot runs trace them.
    if (!g.options.autoplaySeed && g.options.inputFile.empty()) {
        g.session->SetSystemLinkOpener([](const std::string& url) {
            quillo_open_link(url.c_str());
            return true;
        });
    }
    engine::World& world = g.session->world();
    engine::AudioSystem::Install(world, std::make_unique<WebAudioDevice>());
    Resize(g);
    engine::GameObject* pointerObject = engine::GameObject::Create("Pointer");
    engine::DontDestroyOnLoad(pointerObject);
    g.pointer = pointerObject->AddComponent<PointerInput>();
    g.pointer->Configure(g.session->echo());
    AdOverlay::Create(g.session->echo());
    g.renderHook = world.AddFrameHook(engine::FramePhase::Render, [&g](float) {
        g.renderer->Render(g.session->world(), g.width, g.height);
    });
    if (int code = g.session->Start()) return code;

    emscripten_set_mousedown_callback("#canvas", nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback("#canvas", nullptr, EM_TRUE, OnMouse);
    emscripten_set_touchstart_callback("#canvas", nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback("#canvas", nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback("#canvas", nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback("#canvas", nullptr, EM_TRUE, OnTouch);
    emscripten_set_wheel_callback("#canvas", nullptr, EM_TRUE, OnWheel);

    g.dataStamp = DataStamp();
    g.lastNow = emscripten_get_now() / 1000.0;
    g.owed = g.frameTime;  // the first animation frame steps at once
    emscripten_set_main_loop_arg(Frame, nullptr, 0, EM_FALSE);
    return 0;
}

}  // namespace
}  // namespace quillo

// Called by the page once the browser's copy of the data folder is in place.
extern "C" EMSCRIPTEN_KEEPALIVE void quillo_web_start() {
    using namespace quillo;
    if (int code = Start(*g_Game)) ReportExit(code);
}

int main(int argc, char** argv) {
    using namespace quillo;
    std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "quillo: %s\n", parsed.error.c_str());
        ReportExit(2);
        return 2;
    }
    static WebGame game;
    g_Game = &game;
    game.options = parsed.options;
    if (game.options.dataDir.empty()) game.options.dataDir = kDataDir;
    game.frameTime = game.options.dt.value_or(kWebFrameTime);
    // The data folder lives in IndexedDB: read it in, then start.
    quillo_mount_data(kDataDir);
    return 0;
}
