// Filled images (bars and rings), fill limits and preserve-aspect placement.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"

namespace engine {
namespace {

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        image = GameObject::Create("Ring")->AddComponent<Image>();
        image->SetType(Image::Type::Filled);
    }
    World world;
    Image* image = nullptr;
};

TEST_F(ImageTest, FillCoversTheExpectedPart) {
    using M = Image::FillMethod;
    struct Case {
        M method;
        int origin;
        bool clockwise;
        float fill;
        Vector2 uv;
        bool covered;
    };
    const Case cases[] = {
        {M::Horizontal, 0, true, 0.25f, {0.2f, 0.5f}, true},
        {M::Horizontal, 0, true, 0.25f, {0.3f, 0.5f}, false},
        {M::Horizontal, 1, true, 0.25f, {0.8f, 0.5f}, true},
        {M::Horizontal, 1, true, 0.25f, {0.7f, 0.5f}, false},
        // A quarter ring from the bottom, clockwise (seen on screen): the lower-left quadrant.
        {M::Radial360, 0, true, 0.25f, {0.1f, 0.4f}, true},
        {M::Radial360, 0, true, 0.25f, {0.9f, 0.4f}, false},
        {M::Radial360, 0, false, 0.25f, {0.9f, 0.4f}, true},
        // From the top, clockwise: the upper-right quadrant.
        {M::Radial360, 2, true, 0.25f, {0.6f, 0.9f}, true},
        {M::Radial360, 2, true, 0.25f, {0.4f, 0.9f}, false},
        // Three quarters from the right, clockwise (right, bottom, left, top): only the
        // top-right quarter stays empty.
        {M::Radial360, 1, true, 0.75f, {0.6f, 0.1f}, true},
        {M::Radial360, 1, true, 0.75f, {0.6f, 0.9f}, false},
        // The ends: empty shows nothing, full shows everything, outside is never drawn.
        {M::Radial360, 0, true, 0, {0.5f, 0.5f}, false},
        {M::Radial360, 0, true, 1, {0.99f, 0.49f}, true},
        {M::Horizontal, 0, true, 1, {1.2f, 0.5f}, false},
    };
    for (const Case& k : cases) {
        image->SetFillMethod(k.method);
        image->SetFillOrigin(k.origin);
        image->SetFillClockwise(k.clockwise);
        image->SetFillAmount(k.fill);
        EXPECT_EQ(image->FillCovers(k.uv), k.covered)
            << "method " << int(k.method) << " origin " << k.origin << " fill " << k.fill << " at " << k.uv.x
            << "," << k.uv.y;
    }
    image->SetType(Image::Type::Simple);
    image->SetFillAmount(0);
    EXPECT_TRUE(image->FillCovers({0.5f, 0.5f}));
}

TEST_F(ImageTest, FillAmountAndOriginStayInRange) {
    image->SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1);
    image->SetFillAmount(-0.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0);
    image->SetFillAmount(NAN);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0);

    LogCapture log;
    image->SetFillMethod(Image::FillMethod::Horizontal);
    image->SetFillOrigin(1);
    image->SetFillOrigin(3);  // a ring origin, not a bar's
    EXPECT_EQ(image->fillOrigin(), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "'Ring'"), 1);
}

AssetRef<Texture> MakeSprite(int w, int h) {
    return AssetRef<Texture>(std::make_shared<Texture>(w, h, std::vector<Color32>(size_t(w) * size_t(h))));
}

TEST_F(ImageTest, PreserveAspectFitsTheSpriteInside) {
    const Rect box(0, 0, 200, 100);
    EXPECT_EQ(image->GetDrawRect(box), box);  // no sprite, no aspect to keep
    image->SetSprite(MakeSprite(2, 2));
    EXPECT_EQ(image->GetDrawRect(box), box);
    image->SetPreserveAspect(true);
    EXPECT_EQ(image->GetDrawRect(box), Rect(50, 0, 100, 100));
    EXPECT_EQ(image->GetDrawRect(box, {0, 0}), Rect(0, 0, 100, 100));
    image->SetSprite(MakeSprite(4, 1));
    EXPECT_EQ(image->GetDrawRect(box), Rect(0, 25, 200, 50));
}

}  // namespace
}  // namespace engine
