// Rect transforms laid out on canvases: anchors, pivots, sizes, scales and canvas scaling.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/UiScene.h"

namespace engine {
namespace {

using test::UiScene;

// Checks how anchors, pivot, size delta and scale become rectangles, and how canvas settings turn
// units into pixels. The layout cases build a small tree under a canvas and ask for rectangles at
// a given screen size; this helper compares them field by field, x and y being the lower-left
// corner with y growing upwards. The screen size goes in as an argument, so these cases need not
// set the shared size that Canvas holds. The expected values work out for a kScreen of 400 x 800.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

// Match moves between the width ratio (0) and the height ratio (1). A 1080 x 960 screen against
// 1080 x 1920 has ratios 1 and 0.5, so the same sizes give three results as match changes. A plain
// average at 0.5 would be 0.75, not about 0.707.
TEST(CanvasScaleTest, ScaleFactorFollowsModeAndMatch) {
    struct Case {
        Canvas::ScaleMode mode;
        Vector2 reference;
        float match;
        float constant;
        Vector2 screen;
        float expected;
    };
    const Case cases[] = {
        {Canvas::ScaleMode::ScaleWithScreenSize, {1080, 1920}, 0, 1, {540, 960}, 0.5f},
        {Canvas::ScaleMode::ScaleWithScreenSize, {1080, 1920}, 1, 1, {1080, 960}, 0.5f},
        {Canvas::ScaleMode::ScaleWithScreenSize, {1080, 1920}, 0, 1, {1080, 960}, 1.0f},
        // Half way in log space: sqrt(1 * 0.5).
        {Canvas::ScaleMode::ScaleWithScreenSize, {1080, 1920}, 0.5f, 1, {1080, 960}, std::sqrt(0.5f)},
        // Unusable settings fall back to 1 instead of dividing by zero.
        {Canvas::ScaleMode::ScaleWithScreenSize, {0, 1920}, 0, 1, {540, 960}, 1.0f},
        {Canvas::ScaleMode::ConstantPixelSize, {1080, 1920}, 0, 2, {540, 960}, 2.0f},
        {Canvas::ScaleMode::ConstantPixelSize, {1080, 1920}, 0, 0, {540, 960}, 1.0f},
        {Canvas::ScaleMode::ConstantPixelSize, {1080, 1920}, 0, NAN, {540, 960}, 1.0f},
    };
    World world;
    Canvas* c = GameObject::Create("Canvas")->AddComponent<Canvas>();
    // One canvas serves all cases, so each pass sets all four settings and nothing carries over
    // from the case before.
    for (const Case& k : cases) {
        c->SetScaleMode(k.mode);
        c->SetReferenceResolution(k.reference);
        c->SetMatchWidthOrHeight(k.match);
        c->SetScaleFactor(k.constant);
        EXPECT_FLOAT_EQ(c->GetScaleFactor(k.screen), k.expected)
            << "reference " << k.reference.x << "x" << k.reference.y << " match " << k.match;
    }
}

// One unusable component refuses the whole pair, so the good 540 beside NAN is not taken either.
// The size is static and may have been set elsewhere, hence the comparison with the value read
// first.
TEST(CanvasScaleTest, ScreenSizeRefusesUnusableValues) {
    const Vector2 before = Canvas::ScreenSize();
    LogCapture log;
    Canvas::SetScreenSize({0, 960});
    Canvas::SetScreenSize({540, NAN});
    EXPECT_EQ(Canvas::ScreenSize(), before);
    EXPECT_EQ(log.Count(LogLevel::Warning, "screen size"), 2);
}

class LayoutTest : public UiScene {};

TEST_F(LayoutTest, ReferenceResolutionCanvasMapsUnitsToPixels) {
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->SetScaleMode(Canvas::ScaleMode::ScaleWithScreenSize);
    // 540 / 1080 and 960 / 1920 are both 0.5, so the scale is 0.5 whatever the match, and the
    // canvas measures 1080 x 1920 units.
    canvas->SetReferenceResolution({1080, 1920});
    GameObject* go = GameObject::Create("Centred", &canvas->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetSizeDelta({200, 100});
    rt->SetAnchoredPosition({0, 300});
    const Vector2 screen{540, 960};
    // The canvas centre (540, 960) plus (0, 300) puts the pivot at (540, 1260), and half the size
    // back from it is (440, 1210). The screen rect is that times 0.5; the local rect is measured
    // from the pivot, so the position drops out.
    ExpectRect(rt->GetCanvasRect(screen), 440, 1210, 200, 100);
    ExpectRect(rt->GetScreenRect(screen), 220, 605, 100, 50);
    ExpectRect(rt->GetLocalRect(screen), -100, -50, 200, 100);
}

TEST_F(LayoutTest, AnchorsPivotAndSizeDelta) {
    Canvas* canvas = MakeCanvas("Canvas");
    Transform& root = canvas->transform();
    // Stretched with a 10-unit margin all round.
    auto* inset = MakeStretched("Inset", root)->GetComponent<RectTransform>();
    // Between spread anchors the size delta is added to the parent's size: 400 - 20 = 380 wide, 10
    // off each side.
    inset->SetSizeDelta({-20, -20});
    ExpectRect(inset->GetScreenRect(kScreen), 10, 10, 380, 780);
    // Pinned to the top-right corner of the inset panel, 5 units in.
    GameObject* corner = GameObject::Create("Corner", &inset->transform());
    auto* rt = corner->AddComponent<RectTransform>();
    rt->SetAnchorMin({1, 1});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot({1, 1});
    rt->SetAnchoredPosition({-5, -5});
    rt->SetSizeDelta({50, 40});
    // The inset's top-right corner is (390, 790), and 5 units in is (385, 785). With the pivot at
    // (1, 1) the rect extends left and down from there, to (335, 745).
    ExpectRect(rt->GetScreenRect(kScreen), 335, 745, 50, 40);
    // A top bar: stretched horizontally, anchored to the top, 100 tall.
    GameObject* bar = GameObject::Create("Bar", &root);
    auto* b = bar->AddComponent<RectTransform>();
    b->SetAnchorMin({0, 1});
    b->SetAnchorMax({1, 1});
    b->SetPivot({0.5f, 1});
    b->SetSizeDelta({0, 100});
    ExpectRect(b->GetScreenRect(kScreen), 0, 700, 400, 100);
}

TEST_F(LayoutTest, LocalScaleScalesAboutThePivotAndCarriesToChildren) {
    Canvas* canvas = MakeCanvas("Canvas");
    GameObject* panel = GameObject::Create("Panel", &canvas->transform());
    auto* p = panel->AddComponent<RectTransform>();  // centred 100x100, pivot in the middle
    panel->transform().SetLocalScale({2, 0.5f, 1});
    // The pivot stays at (200, 400) while the size becomes 200 x 50, so the corner is (200 - 100,
    // 400 - 25).
    ExpectRect(p->GetScreenRect(kScreen), 100, 375, 200, 50);
    GameObject* child = MakeRect("Child", panel->transform(), 10, 10, 20, 20);
    // The child's corner is 10 units from the panel's corner, in the panel's scaled space.
    ExpectRect(child->GetComponent<RectTransform>()->GetScreenRect(kScreen), 120, 380, 40, 10);
}

TEST_F(LayoutTest, ObjectWithoutRectTransformFillsItsParent) {
    Canvas* canvas = MakeCanvas("Canvas");
    GameObject* panel = MakeRect("Panel", canvas->transform(), 50, 60, 100, 80);
    GameObject* plain = GameObject::Create("Plain", &panel->transform());
    GameObject* leaf = MakeStretched("Leaf", plain->transform());
    // Plain takes over the panel's rect unchanged, which also gives Leaf something to stretch over
    // although its direct parent has no RectTransform.
    ExpectRect(ComputeScreenRect(plain->transform(), kScreen), 50, 60, 100, 80);
    ExpectRect(leaf->GetComponent<RectTransform>()->GetScreenRect(kScreen), 50, 60, 100, 80);
}

TEST_F(LayoutTest, SetSizeWithCurrentAnchorsKeepsTheOtherAxis) {
    Canvas* canvas = MakeCanvas("Canvas");
    GameObject* content = GameObject::Create("Content", &canvas->transform());
    auto* rt = content->AddComponent<RectTransform>();
    rt->SetAnchorMin({0, 1});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta({-40, 10});
    // Both anchors have the same y, so the parent's height adds nothing and the size delta becomes
    // 540 itself. The width stays 400 - 40 = 360.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 540, kScreen);
    EXPECT_FLOAT_EQ(rt->GetLocalRect(kScreen).height, 540);
    EXPECT_FLOAT_EQ(rt->GetLocalRect(kScreen).width, 360);
    // Along a stretched axis the size delta is what is left beyond the parent's span.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100, kScreen);
    // The parent spans 400, so a width of 100 needs 100 - 400 = -300.
    EXPECT_FLOAT_EQ(rt->sizeDelta().x, -300);
    EXPECT_FLOAT_EQ(rt->GetLocalRect(kScreen).width, 100);
}

TEST_F(LayoutTest, WorldSpaceCanvasUsesItsWorldSizeAroundThePivot) {
    GameObject* go = GameObject::Create("Bubble");
    go->AddComponent<RectTransform>();
    Canvas* canvas = go->AddComponent<Canvas>();
    canvas->SetRenderMode(Canvas::RenderMode::WorldSpace);
    canvas->SetWorldSize({4, 2});
    go->transform().SetLocalPosition({10, 0, 0});
    GameObject* label = MakeStretched("Label", go->transform());
    // Screen size plays no part: the canvas is a panel in the world.
    ExpectRect(label->GetComponent<RectTransform>()->GetScreenRect({1, 1}), -2, -1, 4, 2);
    // Canvas coordinates start at the pivot, so the panel's upper-right corner (2, 1) lands at the
    // object's position plus that offset: 10 + 2 = 12 and 0 + 1 = 1.
    const Vector3 corner = canvas->CanvasToWorld({2, 1});
    EXPECT_FLOAT_EQ(corner.x, 12);
    EXPECT_FLOAT_EQ(corner.y, 1);
}

TEST_F(LayoutTest, NestedCanvasLaysOutInsideItsRoot) {
    Canvas* root = MakeCanvas("Canvas");
    root->SetScaleFactor(2);
    GameObject* inner = MakeRect("Inner", root->transform(), 10, 20, 100, 100);
    inner->AddComponent<Canvas>();
    GameObject* child = MakeStretched("Child", inner->transform());
    EXPECT_EQ(child->GetComponent<RectTransform>()->rootCanvas(), root);
    // The root's factor of 2 applies once, to position and size alike: (10, 20) becomes (20, 40)
    // and 100 becomes 200. The inner canvas adds no scaling of its own.
    ExpectRect(child->GetComponent<RectTransform>()->GetScreenRect(kScreen), 20, 40, 200, 200);
}

}  // namespace
}  // namespace engine
