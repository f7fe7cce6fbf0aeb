/*
 * Chooses one shot per update and writes it to this object's transform and Camera. SetTimelineShot
 * only stores a shot, so it must come before UpdateCamera in the same frame to have an effect.
 */
#include "engine/anim/CameraBrain.h"

#include "engine/anim/VirtualCamera.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

void CameraBrain::LateUpdate() { UpdateCamera(); }

void CameraBrain::SetTimelineShot(const CameraShot& shot, VirtualCamera* source) {
    m_TimelineShot = shot;
    m_TimelineSource = source;
    m_TimelineFrame = Time::frameCount();
    m_HasTimelineShot = true;
}

void CameraBrain::UpdateCamera() {
    // A shot stamped in frame 100 no longer counts in frame 101. The flag covers frame 0, which
    // the initial stamp would otherwise match.
    m_TimelineApplied = m_HasTimelineShot && m_TimelineFrame == Time::frameCount();
    if (m_TimelineApplied) {
        m_Shot = m_TimelineShot;
        m_Active = m_TimelineSource;
    } else if (VirtualCamera* live = VirtualCamera::Live(World::Current())) {
        m_Shot = live->shot();
        m_Active = live;
    } else {
        m_Active = nullptr;
        return;
    }
    transform().SetPosition(m_Shot.position);
    transform().SetRotation(m_Shot.rotation);
    if (Camera* camera = GetComponent<Camera>()) camera->SetFieldOfView(m_Shot.fieldOfView);
}

VirtualCamera* CameraBrain::activeVirtualCamera() const { return m_Active.Get(); }

}  // namespace engine
