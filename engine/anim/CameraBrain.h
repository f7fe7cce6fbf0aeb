#pragma once
// Sits on the main camera and moves it: each frame, after animation, the camera object (and the
// field of view of its Camera) takes the shot a timeline drove this frame, or else the shot of
// the live virtual camera of highest priority. With neither, the camera stays where it is.
#include <cstdint>

#include "engine/anim/CameraShot.h"
#include "engine/scene/Component.h"

namespace engine {

class VirtualCamera;

class CameraBrain : public Component {
public:
    template <class V>
    void Fields(V&) {}

    // Moves the camera (see UpdateCamera).
    void LateUpdate() override;

    // Shows `shot` this frame in place of the virtual cameras; a director calls it every frame
    // it drives this brain, so the brain falls back once the director stops. `source` is the
    // virtual camera that dominates the shot (may be null).
    void SetTimelineShot(const CameraShot& shot, VirtualCamera* source);

    // Applies the current shot to this object now; LateUpdate does this every frame.
    void UpdateCamera();

    // The shot applied last, and its field of view for the camera.
    const CameraShot& currentShot() const { return m_Shot; }
    float fieldOfView() const { return m_Shot.fieldOfView; }
    // The virtual camera shown last (null when none or a timeline shot without one).
    VirtualCamera* activeVirtualCamera() const;
    // True when the last applied shot came from a timeline.
    bool isTimelineDriven() const { return m_TimelineApplied; }

private:
    CameraShot m_Shot;
    CameraShot m_TimelineShot;
    Ref<VirtualCamera> m_TimelineSource;
    Ref<VirtualCamera> m_Active;
    uint64_t m_TimelineFrame = 0;
    bool m_HasTimelineShot = false;
    bool m_TimelineApplied = false;
};

}  // namespace engine
