#include "app/Desktop.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/AdOverlay.h"
#include "app/Game.h"
#include "app/GameSession.h"
#include "app/InputScript.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/DiskDevice.h"
#include "engine/audio/SdlDevice.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIInput.h"

namespace quillo {

namespace {

using Clock = std::chrono::steady_clock;

// Hands the code back so that a caller can report and return in one statement.
int Fail(int code, const std::string& line) {
    std::fprintf(stderr, "quillo: %s\n", line.c_str());
    return code;
}

constexpr const char* kWanted = "OpenGL ES 3.0 (or OpenGL 3.3 core)";
constexpr uint32_t kGlVersion = 0x1F02;  // GL_VERSION

// The window and its context; closed in the right order whatever way the run ends.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoUp = false;
    // Any part may be missing when a run ends early, so each is tested. The context goes before
    // its window, and both before SDL shuts down.
    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        // All of SDL, so what it started on its own (the D-Bus connection) goes too.
        if (videoUp) SDL_Quit();
    }
};

// An empty text means that no version string could be read; 0.0 with a text means that its numbers
// could not be parsed.
struct GlVersion {
    bool gles = false;
    int major = 0;
    int minor = 0;
    std::string text;
};

// Reads the current context's version string ("OpenGL ES 3.2 Mesa ..." or "4.5 (Core Profile) Mesa ...").
GlVersion QueryVersion() {
    GlVersion v;
    using GetString = const unsigned char* (*)(uint32_t);
    // Needs a current context; without the function or its string, the result stays empty.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* s = getString ? getString(kGlVersion) : nullptr;
    if (!s) return v;
    v.text = reinterpret_cast<const char*>(s);
    std::string_view rest = v.text;
    constexpr std::string_view es = "OpenGL ES ";
    if (rest.starts_with(es)) {
        v.gles = true;
        // "OpenGL ES 3.2 Mesa" becomes "3.2 Mesa", so one number format serves both kinds.
        rest.remove_prefix(es.size());
    }
    // A string with just one number would leave major set and minor at 0, so anything short of two
    // numbers resets both.
    if (std::sscanf(std::string(rest).c_str(), "%d.%d", &v.major, &v.minor) != 2) v.major = v.minor = 0;
    return v;
}

void SetAttributes(bool gles) {
    // Drops what an earlier attempt requested. Attributes have to be set before the window is
    // created, since SDL chooses its pixel format from them.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Colours are written as authored; an sRGB framebuffer would also break software renderers.
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
}

// Opens the window with a context of one kind; the error in `why` otherwise.
bool TryContext(Window& w, const Options& opt, bool gles, std::string& why) {
    SetAttributes(gles);
    w.window = SDL_CreateWindow("Quillo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt.windowWidth,
                                opt.windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!w.window) {
        why = std::string("no window: ") + SDL_GetError();
        return false;
    }
    w.context = SDL_GL_CreateContext(w.window);
    if (!w.context) {
        why = SDL_GetError();
        // The window is closed and its pointer cleared, so the next attempt starts empty and the
        // destructor does not free it twice.
        SDL_DestroyWindow(w.window);
        w.window = nullptr;
        return false;
    }
    const GlVersion v = QueryVersion();
    // A driver may hand out another kind or version than requested. For core, 4.5 and 3.3 pass and
    // 3.2 does not; for ES, 3.0 is enough.
    const bool enough = v.gles == gles && (v.major > 3 || (v.major == 3 && v.minor >= (gles ? 0 : 3)));
    if (!enough) {
        why = v.text.empty() ? "a context without a version" : v.text;
        SDL_GL_DeleteContext(w.context);
        SDL_DestroyWindow(w.window);
        w.context = nullptr;
        w.window = nullptr;
        return false;
    }
    return true;
}

// What the system gives when asked for no particular version of one kind, for the error line.
std::string OfferedVersion(bool gles) {
    // The reset removes the 3.x request, so an older driver can answer with the version it really
    // has.
    SDL_GL_ResetAttributes();
    if (gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    SDL_Window* window = SDL_CreateWindow("Quillo", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return "nothing";
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // The text is copied while the context exists, as the driver's string may not outlive it.
    std::string offered = context ? QueryVersion().text : std::string("nothing");
    if (context) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return offered.empty() ? "a context without a version" : offered;
}

// Pixels of the drawable and the factor from window coordinates (mouse) to them.
struct Screen {
    // On a high density display a 540x960 window can have a 1080x1920 drawable, which makes both
    // factors 2.
    int width = 0;
    int height = 0;
    float pointScaleX = 1;
    float pointScaleY = 1;
};

Screen QueryScreen(SDL_Window* window) {
    Screen s;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &s.width, &s.height);
    // A window without area keeps the factors at 1 instead of dividing by zero.
    if (ww > 0 && wh > 0) {
        s.pointScaleX = static_cast<float>(s.width) / static_cast<float>(ww);
        s.pointScaleY = static_cast<float>(s.height) / static_cast<float>(wh);
    }
    return s;
}

// Frame statistics on F3: smoothed so the numbers can be read.
struct FrameStats {
    bool shown = false;
    double stepMs = 0;
    double renderMs = 0;
    double frameMs = 0;
    // Moves a tenth of the way toward the new sample: an average of 10 and a sample of 20 give 11.
    // An average of 0 means no sample yet, so the first is taken whole.
    void Add(double& avg, double sample) { avg = avg == 0 ? sample : avg * 0.9 + sample * 0.1; }
    std::string Text(const engine::World& world, const engine::gl::RenderStats& r, double frameTime) const {
        char buf[512];
        // Longer text is cut at the buffer's end, and the rate reads 0 until a first frame has
        // been timed.
        std::snprintf(buf, sizeof buf,
                      "frame %llu  game time %.2f s (%.2f ms per frame)\n"
                      "work %.2f ms (render %.2f)  frame %.2f ms, %.0f fps\n"
                      "draw calls %d  triangles %d  cameras %d  UI elements %d",
                      static_cast<unsigned long long>(world.frameCount()), world.time(), frameTime * 1000.0,
                      stepMs, renderMs, frameMs, frameMs > 0 ? 1000.0 / frameMs : 0.0, r.drawCalls,
                      r.triangles, r.cameras, r.uiElements);
        return buf;
    }
};

// Why there is no display to open a window on, or empty when there may be one. SDL falls back
// to its offscreen driver where nothing else works; only an explicit SDL_VIDEODRIVER gets it.
std::string NoDisplayReason() {
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    if (forced && *forced) return {};
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as unset.
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return {};
}

// True when a sound server or an ALSA card may be there; otherwise SDL's dummy driver is asked for
// at once, which keeps the sound libraries' complaints off the terminal.
bool MayHaveSoundOutput() {
    // With a driver named explicitly, the choice is left to SDL.
    const char* forced = std::getenv("SDL_AUDIODRIVER");
    if (forced && *forced) return true;
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        // With an error code, exists() reports trouble as false instead of throwing, so an
        // unreadable folder counts as no sound server.
        std::error_code ec;
        const std::filesystem::path dir(runtime);
        if (std::filesystem::exists(dir / "pulse/native", ec) ||
            std::filesystem::exists(dir / "pipewire-0", ec))
            return true;
    }
    std::error_code ec;
    return std::filesystem::exists("/dev/snd", ec);
}

// The disk device, also heard through SDL: the file follows game time exactly, and what was
// written is queued to the sound card (where there is one), so a tester hears what is recorded.
class HeardDiskDevice : public engine::DiskDevice {
public:
    HeardDiskDevice(std::filesystem::path path, bool soundCard)
        : DiskDevice(std::move(path)), m_SoundCard(soundCard) {}
    ~HeardDiskDevice() override {
        if (m_Sdl != 0) SDL_CloseAudioDevice(m_Sdl);
        if (m_SubsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(const engine::MixerConfig& config) override {
        const bool ok = DiskDevice::Open(config);
        if (!m_SoundCard || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return ok;
        m_SubsystemUp = true;
        SDL_AudioSpec want{};
        want.freq = sampleRate();
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        m_Sdl = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (m_Sdl != 0) SDL_PauseAudioDevice(m_Sdl, 0);
        return ok;
    }

protected:
    void Consume(const float* stereo, int frames) override {
        DiskDevice::Consume(stereo, frames);
        // Half a second queued at most: a run faster than real time is not heard in full.
        constexpr Uint32 kMaxQueued = 48000 / 2 * 2 * sizeof(float);
        if (m_Sdl != 0 && SDL_GetQueuedAudioSize(m_Sdl) < kMaxQueued)
            SDL_QueueAudio(m_Sdl, stereo, static_cast<Uint32>(frames) * 2 * sizeof(float));
    }

private:
    bool m_SoundCard;
    bool m_SubsystemUp = false;
    SDL_AudioDeviceID m_Sdl = 0;
};

constexpr float kWheelStep = 90;  // canvas units per wheel notch

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

double DesktopFrameTime(int refreshRateHz) {
    // Rates outside 30 to 240 Hz, including the 0 of an unknown display, fall back to 1/60 s; 144
    // Hz gives about 6.9 ms.
    return refreshRateHz >= 30 && refreshRateHz <= 240 ? 1.0 / refreshRateHz : 1.0 / 60.0;
}

int RunDesktop(const Options& opt) {
    Window w;
    std::string noDisplay = NoDisplayReason();
    if (noDisplay.empty()) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            noDisplay = std::string("no display: ") + SDL_GetError();
        } else {
            w.videoUp = true;
            const char* driver = SDL_GetCurrentVideoDriver();
            const char* forced = std::getenv("SDL_VIDEODRIVER");
            const bool stub =
                driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
            if (stub && !(forced && *forced))
                noDisplay = std::string("no display: SDL found only its ") + driver + " driver";
        }
    }
    if (!noDisplay.empty()) {
        if (!opt.screenshots.empty()) return Fail(4, noDisplay + ", so no screenshots");
        Options headless = opt;
        headless.headless = true;
        const bool addBot = !opt.autoplaySeed && opt.inputFile.empty();
        if (addBot) headless.autoplaySeed = 1;
        std::fprintf(stderr, "quillo: %s; running headless%s\n", noDisplay.c_str(),
                     addBot ? " with the autoplay bot" : "");
        return RunHeadless(headless);
    }

    std::string whyEs, whyCore;
    bool gles = true;
    if (!TryContext(w, opt, true, whyEs)) {
        gles = false;
        if (!TryContext(w, opt, false, whyCore)) {
            return Fail(4, std::string("no OpenGL context: asked for ") + kWanted + ", offered " +
                               OfferedVersion(true) + " and " + OfferedVersion(false) + " (" + whyEs + "; " +
                               whyCore + ")");
        }
    }

    engine::Log::Info("OpenGL: " + QueryVersion().text + " on " + SDL_GetCurrentVideoDriver());
    // Frees its GL objects while the context is still current, however the run ends.
    struct Renderer : engine::gl::GlRenderer {
        ~Renderer() { Shutdown(); }
    } renderer;
    std::string error;
    if (!renderer.Init(reinterpret_cast<engine::gl::GetProcFn>(&SDL_GL_GetProcAddress), gles, &error))
        return Fail(4, "the renderer cannot start on " + QueryVersion().text + ": " + error);

    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(w.window);
    const int refresh =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    const double frameTime = opt.dt.value_or(DesktopFrameTime(refresh));
    // Vsync paces a normal run; --fast draws as fast as it can (game time per frame is the same).
    SDL_GL_SetSwapInterval(opt.fast ? 0 : 1);

    int code = 0;
    {
        GameSession session(opt, frameTime);
        if ((code = session.Open()) != 0) return code;
        // Only a player at the controls sends links to the browser; scripted and bot runs record them.
        if (!opt.autoplaySeed && opt.inputFile.empty())
            session.SetSystemLinkOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
        engine::World& world = session.world();
        // Before the scene's audio sources exist, so they play on the sound card.
        if (opt.audioOut.empty()) {
            engine::SdlDevice::Options audio;
            if (!MayHaveSoundOutput()) audio.driver = "dummy";
            engine::AudioSystem::Install(world, std::make_unique<engine::SdlDevice>(audio));
        } else {
            // Mixed on game time like headless, so the file is the same for the same run.
            engine::AudioSystem::Install(
                world, std::make_unique<HeardDiskDevice>(opt.audioOut, MayHaveSoundOutput()));
        }

        Screen screen = QueryScreen(w.window);
        engine::Canvas::SetScreenSize({static_cast<float>(screen.width), static_cast<float>(screen.height)});

        engine::GameObject* pointerObject = engine::GameObject::Create("Pointer");
        engine::DontDestroyOnLoad(pointerObject);
        engine::Ref<PointerInput> pointer = pointerObject->AddComponent<PointerInput>();
        pointer->Configure(session.echo());
        AdOverlay::Create(session.echo());

        FrameStats stats;
        const int renderHook = world.AddFrameHook(engine::FramePhase::Render, [&](float) {
            const Clock::time_point t0 = Clock::now();
            renderer.Render(world, screen.width, screen.height);
            if (stats.shown)
                renderer.DrawStatsOverlay(stats.Text(world, renderer.Stats(), frameTime), screen.width,
                                          screen.height);
            stats.Add(stats.renderMs, Ms(Clock::now() - t0));
        });

        if ((code = session.Start()) != 0) {
            world.RemoveFrameHook(renderHook);
            return code;
        }

        auto toScreen = [&](float x, float y) {
            return engine::Vector2{x * screen.pointScaleX,
                                   static_cast<float>(screen.height) - y * screen.pointScaleY};
        };
        auto fingerPoint = [&](const SDL_TouchFingerEvent& f) {
            return engine::Vector2{f.x * static_cast<float>(screen.width),
                                   (1.0f - f.y) * static_cast<float>(screen.height)};
        };
        auto fingerId = [](const SDL_TouchFingerEvent& f) -> int64_t {
            return f.fingerId < 0 ? 0 : f.fingerId;
        };
        constexpr int64_t kMouse = -1;

        size_t nextShot = 0;
        std::optional<int> done;
        bool cutShort = false;  // the window closed or the last screenshot was taken
        Clock::time_point deadline = Clock::now();
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameTime));
        while (!done) {
            const Clock::time_point frameStart = Clock::now();
            for (SDL_Event e; SDL_PollEvent(&e);) {
                switch (e.type) {
                    case SDL_QUIT:
                        done = 0;
                        cutShort = true;
                        break;
                    case SDL_WINDOWEVENT:
                        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                            screen = QueryScreen(w.window);
                            engine::Canvas::SetScreenSize(
                                {static_cast<float>(screen.width), static_cast<float>(screen.height)});
                        }
                        break;
                    case SDL_KEYDOWN:
                        if (e.key.keysym.sym == SDLK_F3 && !e.key.repeat) stats.shown = !stats.shown;
                        break;
                    // Touch arrives as finger events; SDL's mouse copies of them are skipped.
                    case SDL_MOUSEBUTTONDOWN:
                    case SDL_MOUSEBUTTONUP:
                        if (pointer && e.button.button == SDL_BUTTON_LEFT &&
                            e.button.which != SDL_TOUCH_MOUSEID) {
                            const engine::Vector2 p =
                                toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                            if (e.type == SDL_MOUSEBUTTONDOWN)
                                pointer->Down(kMouse, p);
                            else
                                pointer->Up(kMouse, p);
                        }
                        break;
                    case SDL_MOUSEMOTION:
                        if (pointer && (e.motion.state & SDL_BUTTON_LMASK) &&
                            e.motion.which != SDL_TOUCH_MOUSEID)
                            pointer->Move(kMouse, toScreen(static_cast<float>(e.motion.x),
                                                           static_cast<float>(e.motion.y)));
                        break;
                    case SDL_MOUSEWHEEL: {
                        // A notch moves half a row of the level grid; up shows what is above.
                        int mx = 0, my = 0;
                        SDL_GetMouseState(&mx, &my);
                        const float notches =
                            e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
                        const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
                        if (pointer && notches != 0)
                            pointer->QueueScroll(toScreen(static_cast<float>(mx), static_cast<float>(my)),
                                                 -sign * notches * kWheelStep);
                        break;
                    }
                    case SDL_FINGERDOWN:
                        if (pointer) pointer->Down(fingerId(e.tfinger), fingerPoint(e.tfinger));
                        break;
                    case SDL_FINGERMOTION:
                        if (pointer) pointer->Move(fingerId(e.tfinger), fingerPoint(e.tfinger));
                        break;
                    case SDL_FINGERUP:
                        if (pointer) pointer->Up(fingerId(e.tfinger), fingerPoint(e.tfinger));
                        break;
                    default:
                        break;
                }
            }
            if (done) break;

            done = session.Step();
            stats.Add(stats.stepMs, Ms(Clock::now() - frameStart));
            const long frame = static_cast<long>(world.frameCount());
            while (nextShot < opt.screenshots.size() && opt.screenshots[nextShot].frame <= frame) {
                const Screenshot& shot = opt.screenshots[nextShot++];
                if (shot.frame < frame) continue;  // cannot happen: frames step one by one
                const std::vector<unsigned char> pixels = renderer.ReadPixels(screen.width, screen.height);
                if (!engine::gl::WritePng(shot.file, screen.width, screen.height, pixels)) {
                    done = Fail(4, "cannot write the screenshot " + shot.file);
                    break;
                }
                std::printf("quillo: frame %ld written to %s\n", frame, shot.file.c_str());
                if (nextShot == opt.screenshots.size() && !done) {
                    done = 0;
                    cutShort = true;
                }
            }
            SDL_GL_SwapWindow(w.window);

            if (!opt.fast) {
                // Vsync usually waits already; this keeps game time at wall-clock pace where it does not.
                deadline += period;
                const Clock::time_point now = Clock::now();
                if (deadline > now)
                    std::this_thread::sleep_until(deadline);
                else if (now - deadline > std::chrono::milliseconds(250))
                    deadline = now;  // fell behind: no catch-up
            }
            stats.Add(stats.frameMs, Ms(Clock::now() - frameStart));
        }
        code = *done;
        if (code == 0 && nextShot < opt.screenshots.size()) {
            code =
                Fail(4, "the run ended at frame " + std::to_string(world.frameCount()) +
                            ", before screenshot frame " + std::to_string(opt.screenshots[nextShot].frame));
        }
        world.RemoveFrameHook(renderHook);
        code = session.Finish(code, "in the window", cutShort);
    }
    return code;
}

}  // namespace quillo
