/*
 * Tracks the enabled cameras and derives view and projection maths from a camera's settings and
 * transform. OnEnable and OnDisable maintain the shared list that main and GetCamerasInDrawOrder
 * read. The projection and both viewport conversions call aspect() afresh, so they follow a
 * changed target texture or screen shape.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

// A camera destroyed while still listed would leave a dangling pointer in s_Enabled.
Camera::~Camera() { std::erase(s_Enabled, this); }

void Camera::OnEnable() {
    if (std::find(s_Enabled.begin(), s_Enabled.end(), this) == s_Enabled.end()) s_Enabled.push_back(this);
}

void Camera::OnDisable() { std::erase(s_Enabled, this); }

Camera* Camera::main() {
    for (Camera* c : s_Enabled) {
        if (c->gameObject().CompareTag("MainCamera")) return c;
    }
    return nullptr;
}

void Camera::GetCamerasInDrawOrder(std::vector<Camera*>& out) {
    out.assign(s_Enabled.begin(), s_Enabled.end());
    // Sorts the copy, because main() needs s_Enabled in enabling order. Depths 0, -1, 0 come out
    // as second, first, third.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->m_Depth < b->m_Depth; });
}

bool Camera::Sees(const GameObject& go) const { return SeesLayer(go.layer()); }

void Camera::SetFieldOfView(float degrees) {
    // NaN would slip through std::clamp, since its comparisons with both limits are false.
    if (!std::isfinite(degrees)) {
        Log::Warning("Camera on '" + GetName() + "': field of view must be finite; kept " +
                     std::to_string(m_FieldOfView));
        return;
    }
    m_FieldOfView = std::clamp(degrees, 1.0f, 179.0f);
}

float Camera::aspect() const {
    if (const RenderTexture* t = m_TargetTexture.Get(); t && t->width() > 0 && t->height() > 0) {
        return static_cast<float>(t->width()) / static_cast<float>(t->height());
    }
    return m_ScreenAspect > 0 && std::isfinite(m_ScreenAspect) ? m_ScreenAspect : 9.0f / 16.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Unit scale keeps the object's own scale out of the view. The flip gives a point 5 units
    // ahead view z -5, which WorldToViewportPoint negates back to 5.
    return Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (m_Orthographic) {
        const float s = m_OrthographicSize;
        return Matrix4x4::Ortho(-s * a, s * a, -s, s, m_NearClipPlane, m_FarClipPlane);
    }
    return Matrix4x4::Perspective(m_FieldOfView, a, m_NearClipPlane, m_FarClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector3 ndc = projectionMatrix().MultiplyPoint(view);
    return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, -view.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const float a = aspect();
    const float d = viewport.z;
    float halfHeight = m_OrthographicSize;
    // At 60 degrees and d = 10 this is tan(30 degrees) * 10, about 5.77; an orthographic half
    // height ignores distance.
    if (!m_Orthographic) halfHeight = std::tan(m_FieldOfView * 0.5f * Mathf::Deg2Rad) * d;
    const Vector3 local{(2 * viewport.x - 1) * halfHeight * a, (2 * viewport.y - 1) * halfHeight, d};
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

}  // namespace engine
