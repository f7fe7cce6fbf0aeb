#pragma once
// A camera: what it clears to, which layers it sees, its projection and its draw order. The
// main camera is the enabled camera on an object tagged "MainCamera". A camera with a target
// texture draws into it (a preview shown by a raw image) instead of the screen.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/content/EnumNames.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace engine {

class GameObject;

enum class CameraClearFlags {
    SolidColor,  // colour and depth cleared to the background colour
    Depth,       // only depth cleared: draws over the cameras before it
    Nothing,
};

template <>
struct EnumNames<CameraClearFlags> {
    static constexpr std::pair<CameraClearFlags, const char*> entries[] = {
        {CameraClearFlags::SolidColor, "SolidColor"},
        {CameraClearFlags::Depth, "Depth"},
        {CameraClearFlags::Nothing, "Nothing"}};
};

class Camera final : public Component {
public:
    ~Camera() override;

    template <class V>
    void Fields(V& v) {
        v("m_ClearFlags", m_ClearFlags);
        v("m_BackgroundColor", m_BackgroundColor);
        v("m_CullingMask", m_CullingMask);  // bit per layer; -1 sees every layer
        v("m_Orthographic", m_Orthographic);
        v("m_FieldOfView", m_FieldOfView);            // vertical, degrees
        v("m_OrthographicSize", m_OrthographicSize);  // half the view height, units
        v("m_NearClipPlane", m_NearClipPlane);
        v("m_FarClipPlane", m_FarClipPlane);
        v("m_Depth", m_Depth);  // draw order: lower depths draw first
        v("m_TargetTexture", m_TargetTexture);
    }

    // The first enabled camera (in enabling order) on an active object tagged "MainCamera", or null.
    static Camera* main();
    // Every enabled camera on an active object, in enabling order.
    static const std::vector<Camera*>& allCameras() { return s_Enabled; }
    // The enabled cameras in draw order (by depth, ties in enabling order), into `out`.
    static void GetCamerasInDrawOrder(std::vector<Camera*>& out);

    CameraClearFlags clearFlags() const { return m_ClearFlags; }
    void SetClearFlags(CameraClearFlags flags) { m_ClearFlags = flags; }
    const Color& backgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(const Color& c) { m_BackgroundColor = c; }
    uint32_t cullingMask() const { return static_cast<uint32_t>(m_CullingMask); }
    void SetCullingMask(uint32_t mask) { m_CullingMask = static_cast<int32_t>(mask); }
    // True when the camera draws objects on `layer` (0..31).
    bool SeesLayer(int layer) const {
        return layer >= 0 && layer < 32 && ((cullingMask() >> layer) & 1u) != 0;
    }
    // True when the camera draws `go` (by its layer).
    bool Sees(const GameObject& go) const;

    bool orthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float fieldOfView() const { return m_FieldOfView; }
    // Vertical field of view in degrees, limited to [1, 179].
    void SetFieldOfView(float degrees);
    float orthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size) { m_OrthographicSize = size; }
    float nearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float d) { m_NearClipPlane = d; }
    float farClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float d) { m_FarClipPlane = d; }
    float depth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    const AssetRef<RenderTexture>& targetTexture() const { return m_TargetTexture; }
    void SetTargetTexture(AssetRef<RenderTexture> texture) { m_TargetTexture = std::move(texture); }

    // Width over height of what the camera draws into: the target texture's, else the screen's
    // as the front end reports it (9:16 portrait until then).
    float aspect() const;
    void SetScreenAspect(float aspect) { m_ScreenAspect = aspect; }

    // World to view space (OpenGL convention: the camera looks down -z).
    Matrix4x4 worldToCameraMatrix() const;
    // View to clip space for the current aspect.
    Matrix4x4 projectionMatrix() const;
    // A world point as (x, y) in [0, 1] across the view (0, 0 at the bottom left) and z the
    // distance in front of the camera (negative behind it).
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // The world point at viewport (x, y) and distance z in front of the camera.
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;

    // Joins the camera list while enabled.
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline std::vector<Camera*> s_Enabled;

    CameraClearFlags m_ClearFlags = CameraClearFlags::SolidColor;
    Color m_BackgroundColor{0.19f, 0.3f, 0.47f, 1};
    int32_t m_CullingMask = -1;
    bool m_Orthographic = false;
    float m_FieldOfView = 60;
    float m_OrthographicSize = 5;
    float m_NearClipPlane = 0.3f;
    float m_FarClipPlane = 1000;
    float m_Depth = 0;
    AssetRef<RenderTexture> m_TargetTexture;
    float m_ScreenAspect = 9.0f / 16.0f;
};

}  // namespace engine
