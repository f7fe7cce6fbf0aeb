// Cameras: the main-camera lookup, layer culling, draw order and the viewport mapping.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
protected:
    // The default tag keeps a camera out of the main-camera lookup unless a test asks for it.
    Camera* MakeCamera(const char* name, const char* tag = "Untagged") {
        GameObject* go = GameObject::Create(name);
        go->SetTag(tag);
        return go->AddComponent<Camera>();
    }
    World world;
};

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
    Camera* other = MakeCamera("Preview");
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* home = MakeCamera("Home", "MainCamera");
    Camera* gameplay = MakeCamera("Gameplay", "MainCamera");
    // With two enabled candidates, the one created first is returned.
    EXPECT_EQ(Camera::main(), home);

    home->SetEnabled(false);
    EXPECT_EQ(Camera::main(), gameplay);
    // Deactivating the object takes its camera out of the lookup just as disabling the component
    // does.
    gameplay->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    home->SetEnabled(true);
    EXPECT_EQ(Camera::main(), home);

    Object::Destroy(&home->gameObject());
    // The step of zero seconds gives the destruction its frame without advancing time. Gameplay is
    // still inactive, so it is neither the main camera nor in the list.
    world.Step(0);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{other}));
}

TEST_F(CameraTest, CullingMaskByLayers) {
    const int optionA = Layers::Define("OptionA");
    ASSERT_GE(optionA, 0);
    Camera* cam = MakeCamera("Buttons");
    GameObject* button = GameObject::Create("A");
    button->SetLayer(optionA);
    EXPECT_TRUE(cam->Sees(*button)) << "every layer by default";

    cam->SetCullingMask(Layers::Mask("OptionA"));
    EXPECT_TRUE(cam->Sees(*button));
    EXPECT_FALSE(cam->SeesLayer(0));
    // Layers run from 0 to 31, one bit each; 32 has no bit and must be answered before any shift
    // by it.
    EXPECT_FALSE(cam->SeesLayer(32));
    cam->SetCullingMask(~Layers::Mask("OptionA"));
    EXPECT_FALSE(cam->Sees(*button));
    EXPECT_TRUE(cam->SeesLayer(31));
}

TEST_F(CameraTest, DrawOrderFollowsDepth) {
    Camera* victory = MakeCamera("Victory");
    Camera* home = MakeCamera("Home");
    Camera* ui = MakeCamera("UI");
    victory->SetDepth(1);
    ui->SetDepth(5);
    std::vector<Camera*> order;
    Camera::GetCamerasInDrawOrder(order);
    // Creation order is victory, home, ui. Home keeps its default depth and still sorts ahead of
    // depth 1, so lower depths are drawn first.
    EXPECT_EQ(order, (std::vector<Camera*>{home, victory, ui}));
}

TEST_F(CameraTest, ViewportMappingRoundTrips) {
    Camera* cam = MakeCamera("Main");
    cam->transform().SetPosition({1, 2, -10});
    cam->transform().SetEulerAngles({0, 30, 0});
    for (const bool ortho : {false, true}) {
        cam->SetOrthographic(ortho);
        const Vector3 ahead = cam->transform().position() + cam->transform().forward() * 7;
        // Viewport x and y are fractions of the view and z is the distance along forward, so a
        // point 7 units straight ahead maps to the centre in both projections.
        EXPECT_EQ(cam->WorldToViewportPoint(ahead), Vector3(0.5f, 0.5f, 7));
        for (const Vector3& vp : {Vector3(0, 0, 3), Vector3(1, 1, 20), Vector3(0.25f, 0.8f, 0.5f)}) {
            const Vector3 back = cam->WorldToViewportPoint(cam->ViewportToWorldPoint(vp));
            EXPECT_NEAR(back.x, vp.x, 1e-4f);
            EXPECT_NEAR(back.y, vp.y, 1e-4f);
            EXPECT_NEAR(back.z, vp.z, 1e-3f);
        }
    }
    // The top edge of a 60 degree view at distance d sits d * tan(30) above the axis.
    cam->SetOrthographic(false);
    cam->transform().SetPosition(Vector3::zero);
    cam->transform().SetRotation(Quaternion::identity);
    // At distance 10 that is 10 * 0.577, about 5.77 units up; x = 0.5 stays on the axis.
    EXPECT_EQ(cam->ViewportToWorldPoint({0.5f, 1, 10}), Vector3(0, 10 * std::tan(30 * Mathf::Deg2Rad), 10));
}

TEST_F(CameraTest, AspectComesFromTheTargetTexture) {
    Camera* cam = MakeCamera("Preview");
    EXPECT_FLOAT_EQ(cam->aspect(), 9.0f / 16.0f);
    cam->SetScreenAspect(2);
    EXPECT_FLOAT_EQ(cam->aspect(), 2);
    cam->SetTargetTexture(AssetRef<RenderTexture>(std::make_shared<RenderTexture>(512, 256)));
    // 512 / 256 is also 2, the screen aspect set just before, so it takes the 100 by 400 target,
    // 0.25, to tell that the texture wins over the screen.
    EXPECT_FLOAT_EQ(cam->aspect(), 2);
    cam->SetTargetTexture(AssetRef<RenderTexture>(std::make_shared<RenderTexture>(100, 400)));
    EXPECT_FLOAT_EQ(cam->aspect(), 0.25f);

    cam->SetFieldOfView(500);
    // The field of view is clamped below 180 degrees, where the tangent of the half angle has no
    // finite value.
    EXPECT_EQ(cam->fieldOfView(), 179);
}

}  // namespace
