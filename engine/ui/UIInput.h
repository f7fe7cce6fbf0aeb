#pragma once
// Pointer input of the UI, one service for the desktop's mouse and the headless scripted
// presses. A press at a screen point goes to the top-most raycast-target graphic under it on
// a screen-space canvas (canvas sort order, then hierarchy order: later siblings on top),
// skipping graphics whose canvas groups do not block raycasts, and from there to the
// nearest button or toggle at or above it. A press by object path skips the hit test and
// applies the same rules to the named object. Either way the press is delivered only when
// the selectable is interactable and every canvas group above allows interaction and raycasts.
//
// Screen points are in pixels, origin at the lower-left corner, y up (see RectTransform.h).
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"

namespace engine {

class GameObject;
class Graphic;

enum class PressStatus {
    Delivered,             // a button or toggle took it
    NotFound,              // no such object, or nothing under the point
    Inactive,              // the object is not active in the hierarchy
    NoHandler,             // no enabled button or toggle there (or the point hit a plain graphic)
    NotInteractable,       // the button or toggle is switched off
    GroupNotInteractable,  // a canvas group above refuses interaction
    GroupNotBlocking       // a canvas group above lets presses through (blocks-raycasts off)
};

// A short name of the status for scripts and traces ("Delivered", "NotFound", ...).
const char* ToString(PressStatus status);

struct PressResult {
    PressStatus status = PressStatus::NotFound;
    std::string target;  // path of the object that took or refused the press (empty when none)
    std::string reason;  // one line naming the object and why; empty when delivered
    explicit operator bool() const { return status == PressStatus::Delivered; }
};

class UIInput {
public:
    // Presses the object at `path` ("Canvas/Menu/PlayButton", from a root object; a name
    // without '/' finds the first object so named, active ones first).
    static PressResult Press(std::string_view path);
    // Presses whatever is on top at `screenPoint` for a screen of `screenSize` pixels.
    static PressResult PressAt(const Vector2& screenPoint, const Vector2& screenSize);
    // The same for the current screen size (Canvas::ScreenSize).
    static PressResult PressAt(const Vector2& screenPoint);

    // Graphics under `screenPoint` that take presses, top-most first.
    static std::vector<Graphic*> RaycastAll(const Vector2& screenPoint, const Vector2& screenSize);
    // The top-most of them, or null.
    static Graphic* Raycast(const Vector2& screenPoint, const Vector2& screenSize);

    // "Root/Child/Object": the names from the root, as Press reads them.
    static std::string PathOf(const GameObject& obj);
};

}  // namespace engine
