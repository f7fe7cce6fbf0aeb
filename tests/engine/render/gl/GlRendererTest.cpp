// The GL renderer against a real (software) context: what lands in the framebuffer for cameras,
// meshes, UI images, fills, canvas groups, masks, text in every script, previews and layer culling.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/OffscreenContext.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiScene.h"

using namespace engine;

namespace {

// The hidden context, the render size and the read-back all use these, so one canvas unit stays
// one pixel in every probe below.
constexpr int kW = 160, kH = 160;

// Channels are ints from 0 to 255, which gtest prints as numbers rather than characters.
struct Rgba {
    int r, g, b, a;
};

// Canvases and rectangles come from the UI tests' scene builder (one canvas unit per pixel).
class GlRendererTest : public test::UiScene {
protected:
    // Failures are only recorded here and SetUp reports them for each test. A missing context
    // skips the tests, while a renderer that fails to start on a working context fails them.
    static void SetUpTestSuite() {
        // One hidden context for the whole suite: contexts are slow to make in software.
        s_Context = new gl::OffscreenContext(kW, kH, true);
        if (!s_Context->ok()) return;
        s_Renderer = new gl::GlRenderer();
        std::string error;
        // The context has to exist first, because Init looks up the GL functions through SDL and
        // is told which GL flavour the context has.
        if (!s_Renderer->Init(SDL_GL_GetProcAddress, s_Context->isGles(), &error)) {
            s_RendererFailure = "renderer: " + error;
            delete s_Renderer;
            s_Renderer = nullptr;
        }
    }
    static void TearDownTestSuite() {
        // The renderer goes before the context, since its GL objects can only be released while
        // that context is there. The pointer is null if the context or Init failed.
        if (s_Renderer) s_Renderer->Shutdown();
        delete s_Renderer;
        s_Renderer = nullptr;
        delete s_Context;
        s_Context = nullptr;
    }
    void SetUp() override {
        // Checked before the renderer, which is also null when there is no context; the other
        // order would turn a skip into a failure.
        if (!s_Context->ok()) GTEST_SKIP() << "no OpenGL ES 3.0 or GL 3.3 context: " << s_Context->failure();
        ASSERT_NE(s_Renderer, nullptr) << s_RendererFailure;
    }
    // Rendering sets the UI's screen size; other suites expect the default.
    void TearDown() override { Canvas::SetScreenSize(m_Screen); }

    // A camera at (0, 0, -5) looking along +z.
    Camera* MakeCamera(const Color& background, float depth = 0) {
        GameObject* go = GameObject::Create("Camera");
        go->transform().SetPosition({0, 0, -5});
        Camera* cam = go->AddComponent<Camera>();
        cam->SetBackgroundColor(background);
        cam->SetDepth(depth);
        return cam;
    }
    static AssetRef<Material> MakeMaterial(const Color& color, const char* shader) {
        auto m = std::make_shared<Material>();
        m->SetShader(shader);
        // The property has to be added by name, because a new material starts without this colour.
        m->AddColor("_BaseColor", color);
        return AssetRef<Material>(std::shared_ptr<const Material>(m));
    }
    MeshRenderer* MakeMesh(PrimitiveType type, const Color& color, const char* shader = "Unlit") {
        GameObject* go = GameObject::Create("Mesh");
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->SetMeshType(type);
        mr->SetSharedMaterial(MakeMaterial(color, shader));
        return mr;
    }
    // The position is relative to the parent's lower-left corner, so a child at 20 inside a parent
    // at 90 starts at pixel 110.
    Image* MakeImage(Transform& parent, float x, float y, float w, float h, const Color& color) {
        Image* img = MakeRect("Rect", parent, x, y, w, h)->AddComponent<Image>();
        img->SetColor(color);
        return img;
    }

    // Renders the fixture's world and keeps a copy of the framebuffer for At and CountDiffering.
    // Call it again after changing the scene, as the probes read the copy and not the live frame.
    void Draw() {
        s_Renderer->Render(m_World, kW, kH);
        m_Pixels = s_Renderer->ReadPixels(kW, kH);
        // At indexes the buffer without a bounds check, so its size is settled here: 160 * 160 * 4
        // = 102400 bytes.
        ASSERT_EQ(m_Pixels.size(), size_t{kW * kH * 4});
    }
    // The pixel at column x, row y counted from the bottom (as the UI counts).
    Rgba At(int x, int y) const {
        // The buffer starts with the top row, so the row is flipped. For (0, 0) that is row 159,
        // byte 159 * 160 * 4 = 101760; for (0, 159) it is byte 0.
        const size_t i = (static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 4;
        return {m_Pixels[i], m_Pixels[i + 1], m_Pixels[i + 2], m_Pixels[i + 3]};
    }
    static void ExpectNear(const Rgba& got, const Color& want, const std::string& where) {
        // Compares in 8-bit steps with room for rounding in blending and conversion. Alpha is left
        // out; tests that care about it check it themselves.
        const Color32 w = want.ToColor32();
        EXPECT_NEAR(got.r, w.r, 3) << where;
        EXPECT_NEAR(got.g, w.g, 3) << where;
        EXPECT_NEAR(got.b, w.b, 3) << where;
    }
    // Pixels in the rectangle that differ from `background` by more than a little.
    int CountDiffering(int x0, int y0, int w, int h, const Color& background) const {
        const Color32 b = background.ToColor32();
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const Rgba p = At(x, y);
                // The limit applies to the sum over the three channels: over black, a grey of (10,
                // 10, 10) adds up to 30 and is not counted, while (11, 10, 10) is.
                if (std::abs(p.r - b.r) + std::abs(p.g - b.g) + std::abs(p.b - b.b) > 30) ++n;
            }
        return n;
    }

    // Shared by the tests of the suite and owned by it: made in SetUpTestSuite, deleted in
    // TearDownTestSuite. A test must leave the renderer usable for the next one.
    static inline gl::OffscreenContext* s_Context = nullptr;
    static inline std::string s_RendererFailure;
    static inline gl::GlRenderer* s_Renderer = nullptr;
    // Read when the fixture is constructed, before the test draws, so TearDown can put back the
    // size that Render replaces.
    const Vector2 m_Screen = Canvas::ScreenSize();
    // The last frame read back, four bytes per pixel, top row first.
    std::vector<unsigned char> m_Pixels;
};

// Three different channel values, so a swapped or missing channel in the clear colour shows up.
const Color kSky{0.2f, 0.4f, 0.6f, 1};
const Color kBlack{0, 0, 0, 1};

TEST_F(GlRendererTest, CameraClearsToItsBackgroundAndACubeShowsItsMaterialColour) {
    MakeCamera(kSky);
    const Color orange{1, 0.5f, 0, 1};
    MakeMesh(PrimitiveType::Cube, orange);
    Draw();
    ExpectNear(At(0, 0), kSky, "corner");
    ExpectNear(At(kW - 1, kH - 1), kSky, "opposite corner");
    ExpectNear(At(kW / 2, kH / 2), orange, "centre");
    // ExpectNear ignores alpha, so the opaque result is checked apart.
    EXPECT_EQ(At(kW / 2, kH / 2).a, 255);
    EXPECT_EQ(s_Renderer->Stats().cameras, 1);
    EXPECT_GE(s_Renderer->Stats().drawCalls, 1);
    // Six faces of two triangles each. The exact count also shows that nothing else was drawn as
    // geometry.
    EXPECT_EQ(s_Renderer->Stats().triangles, 12);
}

TEST_F(GlRendererTest, DirectionalLightBrightensTheFacesItShinesOn) {
    MakeCamera(kBlack);
    // The default "Unlit" shader shows the material colour as it is, so the light needs "Lit". Mid
    // grey leaves room for the result to get brighter or darker.
    MakeMesh(PrimitiveType::Cube, Color{0.5f, 0.5f, 0.5f, 1}, "Lit");
    GameObject* sun = GameObject::Create("Sun");
    sun->AddComponent<Light>()->SetIntensity(1);
    // Shining along +z falls straight on the face the camera sees.
    Draw();
    const Rgba lit = At(kW / 2, kH / 2);
    // Half a turn about y makes the light shine along -z, from behind the cube as the camera sees
    // it. The visible face then gets no direct light.
    sun->transform().SetEulerAngles({0, 180, 0});
    Draw();
    const Rgba away = At(kW / 2, kH / 2);
    // Compares two frames with a margin instead of fixed shades, so the test does not depend on
    // the exact lighting formula.
    EXPECT_GT(lit.r, away.r + 60);
    EXPECT_GT(away.r, 10) << "the ambient light still shows the face";
}

TEST_F(GlRendererTest, ImagesFillTheirRectanglesOnly) {
    MakeCamera(kBlack);
    Transform& canvas = MakeCanvas("Canvas")->transform();
    const Color red{1, 0, 0, 1};
    // Covers columns 10 to 50 and rows 10 to 40. The probes sit two pixels inside or outside these
    // edges, so rounding at an edge cannot decide the result.
    MakeImage(canvas, 10, 10, 40, 30, red);
    Draw();
    ExpectNear(At(12, 12), red, "inside, near the lower-left corner");
    ExpectNear(At(48, 38), red, "inside, near the upper-right corner");
    ExpectNear(At(52, 20), kBlack, "right of it");
    ExpectNear(At(20, 42), kBlack, "above it");
    ExpectNear(At(20, 8), kBlack, "below it");
    EXPECT_EQ(s_Renderer->Stats().uiElements, 1);
}

TEST_F(GlRendererTest, SpritesAndMaterialTexturesKeepTheirRowsTheRightWayUp) {
    // Rows bottom to top: blue below, red above.
    auto texture =
        std::make_shared<const Texture>(1, 2, std::vector<Color32>{{0, 0, 255, 255}, {255, 0, 0, 255}});
    MakeCamera(kBlack);
    MeshRenderer* quad = MakeMesh(PrimitiveType::Quad, Color::white);
    // Moved left so that the image at columns 110 to 150 does not cover it; both paths are then
    // checked in one frame.
    quad->transform().SetPosition({-0.6f, 0, 0});
    auto material = std::make_shared<Material>();
    material->SetShader("Unlit");
    material->AddTexture("_BaseMap", AssetRef<Texture>(texture));
    quad->SetSharedMaterial(AssetRef<Material>(std::shared_ptr<const Material>(material)));
    // Rows 40 to 120, so the two texels meet at row 80. The probes at 110 and 50 stay well away
    // from the blend between them.
    Image* img = MakeImage(MakeCanvas("Canvas")->transform(), 110, 40, 40, 80, Color::white);
    img->SetSprite(AssetRef<Texture>(texture));
    Draw();
    ExpectNear(At(130, 110), Color::red, "sprite top");
    ExpectNear(At(130, 50), Color::blue, "sprite bottom");
    const Camera* cam = Camera::allCameras().front();
    // Projects points in the upper and lower half of the quad through the camera itself. Viewport
    // coordinates run from 0 to 1 and count y from the bottom, as At does, so scaling by the size
    // gives the pixel.
    const Vector3 top = cam->WorldToViewportPoint({-0.6f, 0.35f, 0});
    const Vector3 bottom = cam->WorldToViewportPoint({-0.6f, -0.35f, 0});
    ExpectNear(At(static_cast<int>(top.x * kW), static_cast<int>(top.y * kH)), Color::red, "quad top");
    ExpectNear(At(static_cast<int>(bottom.x * kW), static_cast<int>(bottom.y * kH)), Color::blue,
               "quad bottom");
}

TEST_F(GlRendererTest, StatsOverlayDrawsOverTheTopLeftCorner) {
    MakeCamera(kBlack);
    // Draw is not used here, because the overlay has to come between rendering and reading back.
    s_Renderer->Render(m_World, kW, kH);
    s_Renderer->DrawStatsOverlay("draws 3\ntris 12", kW, kH);
    m_Pixels = s_Renderer->ReadPixels(kW, kH);
    EXPECT_GT(CountDiffering(0, kH - 50, 80, 50, kBlack), 20);
    // Text is expected in rows 110 to 159 and ruled out in rows 0 to 99; the ten rows between are
    // left open.
    EXPECT_EQ(CountDiffering(0, 0, kW, kH - 60, kBlack), 0);
}

// Every sampled point of a filled image is drawn exactly where Image::FillCovers says.
TEST_F(GlRendererTest, FilledImagesShowTheFilledPartOnly) {
    struct Case {
        Image::FillMethod method;
        int origin;
        bool clockwise;
        float amount;
    };
    // Mixes both methods with different origins, directions and amounts, so a mistake in one
    // combination is not hidden by a symmetric one such as a half fill.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, true, 0.5f}, {Image::FillMethod::Horizontal, 1, true, 0.3f},
        {Image::FillMethod::Radial360, 0, true, 0.5f},  {Image::FillMethod::Radial360, 2, false, 0.25f},
        {Image::FillMethod::Radial360, 1, true, 0.8f},  {Image::FillMethod::Radial360, 3, false, 0.6f}};
    MakeCamera(kBlack);
    Transform& canvas = MakeCanvas("Canvas")->transform();
    const Color green{0, 1, 0, 1};
    std::vector<Image*> images;
    constexpr float kSize = 48;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Three cells to a row, 52 apart, with a gap of 4 between images of 48. Case 4 is in
        // column 1 of row 1 and so starts at (56, 56).
        const float x = 4 + static_cast<float>(i % 3) * 52, y = 4 + static_cast<float>(i / 3) * 52;
        Image* img = MakeImage(canvas, x, y, kSize, kSize, green);
        img->SetType(Image::Type::Filled);
        img->SetFillMethod(cases[i].method);
        img->SetFillOrigin(cases[i].origin);
        img->SetFillClockwise(cases[i].clockwise);
        img->SetFillAmount(cases[i].amount);
        images.push_back(img);
    }
    Draw();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int x0 = 4 + static_cast<int>(i % 3) * 52, y0 = 4 + static_cast<int>(i / 3) * 52;
        int filled = 0;
        for (int sy = 0; sy < 12; ++sy) {
            for (int sx = 0; sx < 12; ++sx) {
                // Samples the centres of a 12 x 12 grid. For sx = 1 the u is 1.5 / 12 = 0.125,
                // which is 6 pixels into the image.
                const Vector2 uv{(static_cast<float>(sx) + 0.5f) / 12, (static_cast<float>(sy) + 0.5f) / 12};
                // Points on an edge of the filled part could go either way.
                const float d = 0.05f;
                const bool covered = images[i]->FillCovers(uv);
                // The offset of 0.05 is 2.4 pixels. With a horizontal fill of 0.5, the sample at u
                // = 0.458 is skipped because its neighbour at 0.508 lies across the edge.
                if (images[i]->FillCovers({uv.x + d, uv.y}) != covered ||
                    images[i]->FillCovers({uv.x - d, uv.y}) != covered ||
                    images[i]->FillCovers({uv.x, uv.y + d}) != covered ||
                    images[i]->FillCovers({uv.x, uv.y - d}) != covered)
                    continue;
                const Rgba p = At(x0 + static_cast<int>(uv.x * kSize), y0 + static_cast<int>(uv.y * kSize));
                // The picture is either pure green or black here, so half brightness separates the
                // two.
                EXPECT_EQ(p.g > 128, covered) << "case " << i << " at uv " << uv.x << ", " << uv.y;
                // Counts only covered samples that were really compared, since skipped ones never
                // get here.
                filled += covered;
            }
        }
        // Without this, a case whose image covered no sample at all would pass.
        EXPECT_GT(filled, 0) << "case " << i;
    }
}

TEST_F(GlRendererTest, CanvasGroupAlphaMultipliesDownTheTree) {
    MakeCamera(kBlack);
    Transform& canvas = MakeCanvas("Canvas")->transform();
    GameObject* outer = MakeRect("Rect", canvas, 0, 0, kW, kH);
    outer->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    MakeImage(outer->transform(), 10, 10, 40, 40, Color::white);
    // Sits inside the outer group, so its pixels start at column 60 and its content is faded
    // twice.
    GameObject* inner = MakeRect("Rect", outer->transform(), 60, 10, 40, 40);
    inner->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    MakeImage(inner->transform(), 0, 0, 40, 40, Color::white);
    GameObject* hidden = MakeRect("Rect", canvas, 110, 10, 40, 40);
    hidden->AddComponent<Image>()->SetColor(Color::white);
    hidden->SetActive(false);
    Draw();
    EXPECT_NEAR(At(30, 30).r, 128, 3) << "half";
    // White over black gives 255 * 0.5 * 0.5, about 64. Applying only the nearest group would give
    // 128.
    EXPECT_NEAR(At(80, 30).r, 64, 3) << "a quarter under both groups";
    EXPECT_EQ(At(130, 30).r, 0) << "inactive object";
    // Three images exist but the inactive one is not counted, and neither are the groups.
    EXPECT_EQ(s_Renderer->Stats().uiElements, 2);
}

TEST_F(GlRendererTest, RectMasksClipTheirSubtreesNestedMasksIntersectAndTheNextClearIsWhole) {
    Camera* cam = MakeCamera(kSky);
    Transform& canvas = MakeCanvas("Canvas")->transform();
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, yellow{1, 1, 0, 1}, magenta{1, 0, 1, 1};
    // Half-pixel edges: rounding outward keeps columns and rows 20 and 60.
    GameObject* panel = MakeRect("Rect", canvas, 20.5f, 20.5f, 40, 40);
    panel->AddComponent<RectMask2D>();
    // Reaches far past the mask on all sides, so the edges seen are those of the mask and not of
    // the image.
    MakeImage(panel->transform(), -30, -30, 100, 100, red);
    // Screen 90..130 holding a mask at 110..150 (shown 110..130), a sibling drawn after it that
    // must be clipped by the outer mask again, and a mask wholly outside the outer one.
    GameObject* outer = MakeRect("Rect", canvas, 90, 90, 40, 40);
    outer->AddComponent<RectMask2D>();
    GameObject* inner = MakeRect("Rect", outer->transform(), 20, 20, 40, 40);
    inner->AddComponent<RectMask2D>();
    // Large enough to cover the whole screen, so what stays visible is exactly the overlap of the
    // two masks, 110 to 130 both ways.
    MakeImage(inner->transform(), -200, -200, 400, 400, green);
    // Columns 90 to 105 and rows 90 to 160, cut at 130 by the outer mask. It must be made after
    // the inner mask's object, because it checks that the outer clip is restored when the inner
    // one ends.
    MakeImage(outer->transform(), 0, 0, 15, 70, blue);
    // Starts at column 140 while the outer mask ends at 130, so the overlap is empty. An empty
    // overlap must hide the content, not switch clipping off.
    GameObject* away = MakeRect("Rect", outer->transform(), 50, 0, 20, 20);
    away->AddComponent<RectMask2D>();
    MakeImage(away->transform(), -200, -200, 400, 400, magenta);
    // A disabled mask clips nothing; nor does anything after the masks.
    GameObject* off = MakeRect("Rect", canvas, 70, 0, 15, 15);
    // The image below it is 160 high against a mask of 15, so the probe at row 150 is yellow only
    // if the disabled mask is ignored.
    off->AddComponent<RectMask2D>()->SetEnabled(false);
    MakeImage(off->transform(), 0, 0, 15, 160, yellow);
    Draw();

    ExpectNear(At(40, 40), red, "inside the mask");
    ExpectNear(At(20, 20), red, "the lower-left pixel the mask half covers");
    ExpectNear(At(60, 60), red, "the upper-right pixel the mask half covers");
    // All of these lie within the red image, which spans about -9 to 90, so only the mask keeps
    // them sky-coloured. Four of them are the first pixel beyond each edge.
    for (const auto& [x, y] : {std::pair{19, 40}, {61, 40}, {40, 19}, {40, 61}, {5, 5}, {87, 87}})
        ExpectNear(At(x, y), kSky,
                   "child outside the mask at " + std::to_string(x) + ", " + std::to_string(y));
    ExpectNear(At(120, 120), green, "inside both masks");
    ExpectNear(At(140, 120), kSky, "inside the inner mask only");
    ExpectNear(At(120, 140), kSky, "above the outer mask");
    ExpectNear(At(120, 100), kSky, "inside the outer mask only");
    ExpectNear(At(95, 125), blue, "sibling inside the outer mask");
    ExpectNear(At(95, 135), kSky, "sibling clipped by the outer mask after the inner one ended");
    // Every pixel has to differ from magenta, which rules it out over the whole frame and not just
    // at a few probes.
    EXPECT_EQ(CountDiffering(0, 0, kW, kH, magenta), kW * kH)
        << "the mask outside the outer one shows nothing";
    ExpectNear(At(77, 150), yellow, "disabled mask");

    // Clears obey the scissor: the next frame's camera clear must reach every corner.
    const Color dusk{0.6f, 0.3f, 0.1f, 1};
    // A new colour tells a fresh clear from pixels left over from the first frame.
    cam->SetBackgroundColor(dusk);
    Draw();
    for (const auto& [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}})
        ExpectNear(At(x, y), dusk, "second frame at " + std::to_string(x) + ", " + std::to_string(y));
}

TEST_F(GlRendererTest, TextShowsRealGlyphsInEveryScriptWithTagsAndTheCoin) {
    struct Case {
        const char* text;
        Color want;  // some pixel must come close to this
    };
    const Case cases[] = {
        {"Hello", Color::white},
        {"Привет", Color::white},
        {"你好世界", Color::white},
        {"こんにちは", Color::white},
        {"Tiếng Việt", Color::white},
        {"¡Olá, ça va!", Color::white},
        {"<color=#FF0000>Red</color>", Color::red},
        {"<sprite=0>", Color{1.0f, 0.82f, 0.22f, 1}},
    };
    // Opened before the loop so that the check after it covers all the cases.
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case has its own world, so no text or camera from the previous case is in the
        // picture. Draw would render the fixture's world, so Render is called with this one.
        World world;
        MakeCamera(kBlack);
        Transform& canvas = MakeCanvas("Canvas")->transform();
        Text* text = MakeRect("Rect", canvas, 10, 60, 140, 40)->AddComponent<Text>();
        text->SetText(c.text);
        text->SetFontSize(24);
        text->SetColor(Color::white);
        s_Renderer->Render(world, kW, kH);
        m_Pixels = s_Renderer->ReadPixels(kW, kH);
        EXPECT_GT(CountDiffering(10, 60, 140, 40, kBlack), 20) << "text drawn";
        // Stops five rows short of the rectangle, which starts at row 60.
        EXPECT_EQ(CountDiffering(0, 0, kW, 55, kBlack), 0) << "nothing below the rectangle";
        const Color32 w = c.want.ToColor32();
        bool found = false;
        for (int y = 60; y < 100 && !found; ++y)
            for (int x = 10; x < 150 && !found; ++x) {
                const Rgba p = At(x, y);
                // Smoothed glyph edges are mixed with the black background, so one pixel close to
                // the wanted colour is enough. For the coin that is about (255, 209, 56).
                found = std::abs(p.r - w.r) < 24 && std::abs(p.g - w.g) < 24 && std::abs(p.b - w.b) < 24;
            }
        EXPECT_TRUE(found) << "a pixel in the expected colour";
    }
    EXPECT_FALSE(log.Has(LogLevel::Warning, "no font")) << "every character came from a font";
}

TEST_F(GlRendererTest, PreviewCameraDrawsItsLayerIntoARawImageAndTheMainCameraSkipsIt) {
    const int optionA = Layers::Define("OptionA");
    // The layer number is used as a shift count below, so a negative one has to end the test here.
    ASSERT_GE(optionA, 0);
    Camera* main = MakeCamera(kSky);
    // Every layer but this one. If the layer were 8, the preview's mask would be 0x100 and this
    // one all the other bits.
    main->SetCullingMask(~(1u << optionA));
    const Color previewBg{1, 0, 0, 1};
    Camera* preview = MakeCamera(previewBg, -1);
    preview->SetCullingMask(1u << optionA);
    // Sends the preview into its own 64 x 64 texture, so its red background does not reach the
    // screen directly.
    preview->SetTargetTexture(AssetRef<RenderTexture>(std::make_shared<const RenderTexture>(64, 64)));
    // A quad facing both cameras, on the preview's layer only.
    const Color green{0, 1, 0, 1};
    MeshRenderer* quad = MakeMesh(PrimitiveType::Quad, green);
    quad->gameObject().SetLayer(optionA);
    // Big enough to fill the middle of the preview, small enough to leave background at its
    // corners, where the probe at (2, 2) looks.
    quad->transform().SetLocalScale({3, 3, 1});

    Transform& canvas = MakeCanvas("Canvas")->transform();
    RawImage* raw = MakeRect("Rect", canvas, 0, 0, 50, 50)->AddComponent<RawImage>();
    // The image takes its picture from the camera and not from a texture of its own.
    raw->SetSourceCamera(preview);
    Draw();
    // Both cameras stand at the same place, so the quad would be right here if the main camera's
    // mask were ignored.
    ExpectNear(At(kW / 2, kH / 2), kSky, "the main camera does not see the preview layer");
    ExpectNear(At(25, 25), green, "the raw image shows the quad");
    ExpectNear(At(2, 2), previewBg, "and the preview's background round it");
    // The preview camera counts too, although it draws into a texture.
    EXPECT_EQ(s_Renderer->Stats().cameras, 2);
}

TEST_F(GlRendererTest, BandsParticlesAndWorldCanvasesDrawInTheScene) {
    MakeCamera(kBlack);
    // A band across the upper part of the view.
    auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetPosition(0, {-3, 1.2f, 0});
    line->SetPosition(1, {3, 1.2f, 0});
    // The band covers heights 1.0 to 1.4 in the world, and the probe at 1.2 runs along its middle.
    line->SetWidth(0.4f);
    line->SetColor(Color::red);
    // Particles held at the lower left.
    GameObject* fx = GameObject::Create("Fx");
    fx->transform().SetPosition({-1.2f, -1.2f, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    // Only the three particles from Emit should exist. With no speed and no shape radius they stay
    // at the emitter, so projecting its position finds them.
    ps->SetPlayOnAwake(false);
    ps->SetStartSpeed(0);
    ps->SetStartSize(1);
    ps->SetShapeRadius(0);
    ps->SetStartColor(Color::blue);
    ps->Emit(3);
    // A speech-bubble panel: a world-space canvas with a yellow image at the centre.
    GameObject* panel = GameObject::Create("Bubble");
    // A canvas 100 units wide at a scale of 0.01 is one world unit across.
    panel->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
    panel->AddComponent<RectTransform>();
    Canvas* worldCanvas = panel->AddComponent<Canvas>();
    worldCanvas->SetRenderMode(Canvas::RenderMode::WorldSpace);
    worldCanvas->SetWorldSize({100, 100});
    Image* bubble = GameObject::Create("Back", &panel->transform())->AddComponent<Image>();
    bubble->SetColor(Color::yellow);
    Draw();
    ExpectNear(At(kW / 2, kH / 2), Color::yellow, "world canvas");
    const Camera* cam = Camera::allCameras().front();
    const Vector3 band = cam->WorldToViewportPoint({1.5f, 1.2f, 0});
    ExpectNear(At(static_cast<int>(band.x * kW), static_cast<int>(band.y * kH)), Color::red, "band");
    const Vector3 puff = cam->WorldToViewportPoint(fx->transform().position());
    // Asks only for clearly visible blue, as the exact shade depends on how the particles blend.
    EXPECT_GT(At(static_cast<int>(puff.x * kW), static_cast<int>(puff.y * kH)).b, 100) << "particles";
}

TEST_F(GlRendererTest, MissingFontsDrawBoxesAfterOneWarning) {
    // The variable has to be set before Init and is removed right after it, so it does not reach
    // other tests.
    setenv("QUILLO_FONTS", "/nonexistent/font.ttf", 1);
    LogCapture log;
    // A renderer of its own, because the shared one was set up with the normal fonts. It still
    // uses the suite's GL context.
    gl::GlRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Init(SDL_GL_GetProcAddress, s_Context->isGles(), &error)) << error;
    unsetenv("QUILLO_FONTS");
    MakeCamera(kBlack);
    Text* text = MakeRect("Rect", MakeCanvas("Canvas")->transform(), 10, 60, 140, 40)->AddComponent<Text>();
    text->SetText("Hi 你好");
    text->SetFontSize(24);
    // Two frames, so a warning repeated for each frame would push the count above one.
    for (int frame = 0; frame < 2; ++frame) renderer.Render(m_World, kW, kH);
    m_Pixels = renderer.ReadPixels(kW, kH);
    // Has to happen while the shared context still exists.
    renderer.Shutdown();
    EXPECT_GT(CountDiffering(10, 60, 140, 40, kBlack), 20) << "boxes";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "/nonexistent/font.ttf"));
}

// A plain TEST without the fixture, as writing a file needs no GL context; it runs even where the
// tests above are skipped.
TEST(GlWritePngTest, WritesTopRowFirstAndRefusesBadSizes) {
    const std::string path = ::testing::TempDir() + "quillo_gl_shot.png";
    // 1 x 2: red on top, blue below.
    const std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 0, 255, 255};
    ASSERT_TRUE(gl::WritePng(path, 1, 2, rgba));
    std::string warning;
    // Reading the file back through the decoder checks the row order from end to end, as that
    // flips rows to bottom-up.
    auto t = Texture::LoadPng(path, warning);
    ASSERT_FALSE(t->isPlaceholder()) << warning;
    EXPECT_EQ(t->GetPixel(0, 1), (Color32{255, 0, 0, 255}));  // rows from the bottom
    EXPECT_EQ(t->GetPixel(0, 0), (Color32{0, 0, 255, 255}));

    LogCapture log;
    // A 2 x 2 image needs 16 bytes and only 8 are given, so the call must return false and name
    // the path in its warning.
    EXPECT_FALSE(gl::WritePng(path, 2, 2, rgba));
    EXPECT_TRUE(log.Has(LogLevel::Warning, path));
}

}  // namespace
