// The GL renderer on a synthetic portrait frame (540 x 960): a lit scene of ~150 primitives, a
// preview camera drawn into a raw image, particles, a band, and a screen canvas of images and
// rich-text labels. Times a whole frame (step, render, glFinish) and counts heap allocations of
// steady frames. Needs a GL context: by default SDL's offscreen driver and Mesa's software
// rasteriser (set SDL_VIDEODRIVER / LIBGL_ALWAYS_SOFTWARE to choose otherwise).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/CountingAllocator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/OffscreenContext.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;

constexpr int kW = 540, kH = 960;
constexpr int kWarmUpFrames = 64;  // glyphs, textures, buffers and shader variants settle
constexpr float kDt = 1.0f / 64;

// One hidden context and renderer for the whole run; software contexts are slow to make.
struct GlSetup {
    gl::OffscreenContext context{kW, kH, false};  // a caller may pick a real driver
    gl::GlRenderer renderer;
    void (*finish)() = nullptr;
    std::string failure;

    GlSetup() {
        if (!context.ok()) {
            failure = context.failure();
            return;
        }
        // Pointers to functions and to objects share one representation where we run.
        finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        std::string error;
        if (!finish) {
            failure = "glFinish not available";
        } else if (!renderer.Init(SDL_GL_GetProcAddress, context.isGles(), &error)) {
            failure = "renderer: " + error;
        }
    }
    ~GlSetup() {
        if (context.ok()) renderer.Shutdown();
    }
    bool ok() const { return failure.empty(); }
};

// Null, after one line on stderr, when no context could be made.
GlSetup* Gl() {
    static GlSetup setup;
    static bool reported = false;
    if (setup.ok()) return &setup;
    if (!reported)
        std::fprintf(stderr, "bench_render: no OpenGL context, skipped (%s)\n", setup.failure.c_str());
    reported = true;
    return nullptr;
}

AssetRef<Material> MakeMaterial(const Color& color, const char* shader = "Lit") {
    auto m = std::make_shared<Material>();
    m->SetShader(shader);
    m->AddColor("_BaseColor", color);
    return AssetRef<Material>(std::shared_ptr<const Material>(m));
}

// A square texture with a soft round spot, like an icon sprite.
AssetRef<Texture> MakeSprite(Color32 inner, Color32 outer) {
    constexpr int kSize = 64;
    std::vector<Color32> px(static_cast<size_t>(kSize * kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int dx = x - kSize / 2, dy = y - kSize / 2;
            px[static_cast<size_t>(y * kSize + x)] = dx * dx + dy * dy < 24 * 24 ? inner : outer;
        }
    return AssetRef<Texture>(std::make_shared<const Texture>(kSize, kSize, std::move(px)));
}

// A child rectangle at (x, y, w, h) from its parent's lower-left corner.
GameObject* MakeRect(Transform& parent, float x, float y, float w, float h) {
    GameObject* go = GameObject::Create("Rect", &parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition({x, y});
    rt->SetSizeDelta({w, h});
    return go;
}

// Keeps the frame moving: a few meshes turn and the radial fills sweep.
struct Animator : Behaviour {
    std::vector<Transform*> spinning;
    std::vector<Image*> fills;
    float t = 0;
    void Update() override {
        t += kDt;
        for (size_t i = 0; i < spinning.size(); ++i)
            spinning[i]->SetEulerAngles({t * 40, t * 60 + static_cast<float>(i) * 10, 0});
        for (size_t i = 0; i < fills.size(); ++i) {
            const float f = t * 0.25f + static_cast<float>(i) * 0.1f;
            fills[i]->SetFillAmount(f - static_cast<float>(static_cast<int>(f)));
        }
    }
};

void BuildScene(Animator& anim) {
    // Sky camera over a field of shapes.
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->transform().SetPosition({0, 6, -14});
    camGo->transform().LookAt({0, 0, 4});
    Camera* main = camGo->AddComponent<Camera>();
    main->SetBackgroundColor({0.45f, 0.7f, 0.95f, 1});
    const int previewLayer = Layers::Define("Preview");
    main->SetCullingMask(~(1u << previewLayer));

    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>()->SetIntensity(1.1f);

    const AssetRef<Material> materials[] = {
        MakeMaterial({0.9f, 0.4f, 0.3f, 1}), MakeMaterial({0.3f, 0.7f, 0.4f, 1}),
        MakeMaterial({0.95f, 0.85f, 0.4f, 1}), MakeMaterial({0.5f, 0.5f, 0.9f, 1}),
        MakeMaterial({0.8f, 0.8f, 0.85f, 0.6f})};  // one see-through
    const PrimitiveType shapes[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Cylinder,
                                    PrimitiveType::Cube, PrimitiveType::Quad};
    constexpr int kCols = 10, kRows = 15;  // 150 meshes
    for (int i = 0; i < kCols * kRows; ++i) {
        GameObject* go = GameObject::Create("Prop");
        const int col = i % kCols, row = i / kCols;
        go->transform().SetPosition(
            {(static_cast<float>(col) - 4.5f) * 1.6f, 0, static_cast<float>(row) * 1.6f});
        go->transform().SetLocalScale({0.8f, 0.8f, 0.8f});
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->SetMeshType(shapes[i % 5]);
        mr->SetSharedMaterial(materials[(i / 3) % 5]);
        if (i % 15 == 0) anim.spinning.push_back(&go->transform());
    }
    GameObject* ground = GameObject::Create("Ground");
    ground->transform().SetPosition({0, -0.5f, 10});
    ground->transform().SetLocalScale({2, 1, 3});
    auto* groundMr = ground->AddComponent<MeshRenderer>();
    groundMr->SetMeshType(PrimitiveType::Plane);
    groundMr->SetSharedMaterial(materials[1]);

    // Preview: its own camera and object on a layer the main camera skips.
    GameObject* previewGo = GameObject::Create("Preview Camera");
    previewGo->transform().SetPosition({100, 0, -3});
    Camera* preview = previewGo->AddComponent<Camera>();
    preview->SetDepth(-1);
    preview->SetCullingMask(1u << previewLayer);
    preview->SetBackgroundColor({0.1f, 0.1f, 0.2f, 1});
    preview->SetTargetTexture(AssetRef<RenderTexture>(std::make_shared<const RenderTexture>(256, 256)));
    GameObject* hero = GameObject::Create("Preview Hero");
    hero->SetLayer(previewLayer);
    hero->transform().SetPosition({100, 0, 0});
    auto* heroMr = hero->AddComponent<MeshRenderer>();
    heroMr->SetMeshType(PrimitiveType::Sphere);
    heroMr->SetSharedMaterial(materials[2]);
    anim.spinning.push_back(&hero->transform());

    // Sparkles rising over the field, emitting continuously.
    GameObject* fx = GameObject::Create("Sparkles");
    fx->transform().SetPosition({0, 1, 6});
    fx->transform().SetEulerAngles({-90, 0, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->SetRateOverTime(60);
    ps->SetStartLifetime(2);
    ps->SetStartSpeed(2);
    ps->SetStartSize(0.3f);
    ps->SetStartColor({1, 0.9f, 0.5f, 1});

    // A trail band weaving through the field.
    auto* line = GameObject::Create("Trail")->AddComponent<LineRenderer>();
    constexpr int kPoints = 24;
    line->SetPositionCount(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const float x = static_cast<float>(i) * 0.6f - 7;
        line->SetPosition(i, {x, 1.5f + 0.5f * static_cast<float>((i % 4) - 2) * 0.5f, 3});
    }
    line->SetWidth(0.25f);
    line->SetStartColor({1, 1, 1, 1});
    line->SetEndColor({1, 0.3f, 0.8f, 0.5f});
}

// The HUD, authored for 1080 x 1920: ~60 images (some radially filled), a raw image of the
// preview, and ~20 rich-text labels with inline sprites, CJK and Cyrillic.
void BuildCanvas(Animator& anim, Camera* preview) {
    GameObject* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<RectTransform>();
    Canvas* canvas = canvasGo->AddComponent<Canvas>();
    canvas->SetScaleMode(Canvas::ScaleMode::ScaleWithScreenSize);
    canvas->SetReferenceResolution({1080, 1920});
    Transform& root = canvas->transform();

    const AssetRef<Texture> sprites[] = {MakeSprite({255, 210, 60, 255}, {200, 120, 20, 255}),
                                         MakeSprite({90, 200, 255, 255}, {20, 60, 140, 200})};
    // Top bar and bottom panel backgrounds.
    MakeRect(root, 0, 1760, 1080, 160)->AddComponent<Image>()->SetColor({0.1f, 0.1f, 0.15f, 0.8f});
    MakeRect(root, 0, 0, 1080, 360)->AddComponent<Image>()->SetColor({0.1f, 0.1f, 0.15f, 0.8f});
    // A grid of buttons: backing, icon sprite, and every fourth a radial cooldown on top.
    for (int i = 0; i < 16; ++i) {
        const float x = 40 + static_cast<float>(i % 8) * 128, y = 40 + static_cast<float>(i / 8) * 150;
        Image* back = MakeRect(root, x, y, 112, 112)->AddComponent<Image>();
        back->SetColor({0.25f, 0.25f, 0.35f, 1});
        Image* icon = MakeRect(back->transform(), 12, 12, 88, 88)->AddComponent<Image>();
        icon->SetSprite(sprites[i % 2]);
        icon->SetPreserveAspect(true);
        if (i % 4 == 0) {
            Image* fill = MakeRect(back->transform(), 0, 0, 112, 112)->AddComponent<Image>();
            fill->SetColor({0, 0, 0, 0.5f});
            fill->SetType(Image::Type::Filled);
            fill->SetFillMethod(Image::FillMethod::Radial360);
            fill->SetFillOrigin(static_cast<int>(Image::Origin360::Top));
            anim.fills.push_back(fill);
        }
    }
    // Board tiles over the middle of the screen.
    for (int i = 0; i < 12; ++i) {
        const float x = 60 + static_cast<float>(i % 6) * 160, y = 600 + static_cast<float>(i / 6) * 160;
        Image* tile = MakeRect(root, x, y, 150, 150)->AddComponent<Image>();
        if (i % 3 == 0) {
            tile->SetSprite(sprites[(i / 3) % 2]);
        } else {
            tile->SetColor({0.9f, 0.9f, 1, 0.35f});
        }
    }
    // Progress bar (horizontal fill) and star meters (radial).
    MakeRect(root, 140, 1790, 800, 40)->AddComponent<Image>()->SetColor({0, 0, 0, 0.6f});
    Image* bar = MakeRect(root, 140, 1790, 800, 40)->AddComponent<Image>();
    bar->SetColor({0.3f, 0.9f, 0.4f, 1});
    bar->SetType(Image::Type::Filled);
    bar->SetFillMethod(Image::FillMethod::Horizontal);
    bar->SetFillAmount(0.65f);
    for (int i = 0; i < 3; ++i) {
        Image* star =
            MakeRect(root, 380 + static_cast<float>(i) * 120, 1620, 100, 100)->AddComponent<Image>();
        star->SetSprite(sprites[0]);
        star->SetType(Image::Type::Filled);
        star->SetFillMethod(Image::FillMethod::Radial360);
        star->SetFillClockwise(i % 2 == 0);
        anim.fills.push_back(star);
    }
    // Coins and hearts along the top bar.
    for (int i = 0; i < 5; ++i)
        MakeRect(root, 20 + static_cast<float>(i) * 70, 1850, 56, 56)
            ->AddComponent<Image>()
            ->SetSprite(sprites[i % 2]);
    // The preview shown through a raw image, framed.
    MakeRect(root, 700, 1120, 340, 340)->AddComponent<Image>()->SetColor({1, 1, 1, 0.9f});
    MakeRect(root, 710, 1130, 320, 320)->AddComponent<RawImage>()->SetSourceCamera(preview);

    const char* labels[] = {
        "Level 27",
        "<b>Moves</b> 18",
        "<color=#FFD23F>+250</color> <sprite=0>",
        "<sprite=0> 12 480",
        "<i>Tap two tiles to swap them</i>",
        "Score <b><color=#7CFC00>98 765</color></b>",
        "每日奖励：连续登录七天",
        "Ежедневная награда за вход",
        "Booster ready!",
        "<color=#FF6060>3</color> lives left",
        "Best 120 340",
        "<b>Shop</b>",
        "Settings",
        "Free spin in 04:59",
        "<sprite=0><sprite=0><sprite=0> Triple bonus",
        "Collect 20 <color=#60C0FF>blue</color> gems and 12 <color=#FFD23F>gold</color> coins",
        "x2",
        "<i>Combo!</i>",
        "Friends 8/10",
        "New record: <b>42</b> in a row",
    };
    constexpr int kLabels = static_cast<int>(std::size(labels));
    for (int i = 0; i < kLabels; ++i) {
        const float x = 40 + static_cast<float>(i % 2) * 520, y = 380 + static_cast<float>(i / 2) * 130;
        Text* t = MakeRect(root, x, y, 480, 110)->AddComponent<Text>();
        t->SetText(labels[i]);
        t->SetFontSize(i % 3 == 0 ? 48 : 36);
        t->SetColor(Color::white);
        t->SetAlignment(i % 2 ? TextAlignment::Center : TextAlignment::Left);
        if (i % 4 == 2) t->SetSprites({sprites[0]});  // the rest draw the built-in coin
    }
}

Camera* FindPreview() {
    for (Camera* c : Camera::allCameras())
        if (c->targetTexture()) return c;
    return nullptr;
}

// Runs warm-up frames, then the timed frames with heap allocations counted.
void RunFrames(benchmark::State& state, World& world, GlSetup& gl) {
    world.Step(0);  // start phase
    for (int i = 0; i < kWarmUpFrames; ++i) {
        world.Step(kDt);
        gl.renderer.Render(world, kW, kH);
        gl.finish();
    }
    g_Allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        g_CountAllocs = true;
        world.Step(kDt);
        gl.renderer.Render(world, kW, kH);
        gl.finish();
        g_CountAllocs = false;
        ++frames;
    }
    state.SetItemsProcessed(frames);
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(g_Allocs) / static_cast<double>(frames) : 0;
    const gl::RenderStats& s = gl.renderer.Stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["ui_elements"] = s.uiElements;
}

void BM_RenderFrame(benchmark::State& state) {
    GlSetup* gl = Gl();
    if (!gl) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    World world;
    auto* anim = GameObject::Create("Animator")->AddComponent<Animator>();
    BuildScene(*anim);
    BuildCanvas(*anim, FindPreview());
    RunFrames(state, world, *gl);
}
BENCHMARK(BM_RenderFrame);

// The same canvas over a plain camera: what the UI alone costs.
void BM_RenderUiOnly(benchmark::State& state) {
    GlSetup* gl = Gl();
    if (!gl) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    World world;
    auto* anim = GameObject::Create("Animator")->AddComponent<Animator>();
    Camera* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
    cam->SetBackgroundColor({0.45f, 0.7f, 0.95f, 1});
    BuildCanvas(*anim, nullptr);
    RunFrames(state, world, *gl);
}
BENCHMARK(BM_RenderUiOnly);

}  // namespace

BENCHMARK_MAIN();
