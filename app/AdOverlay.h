#pragma once
// The SDK stand-in's simulated advertisements as the desktop player sees them: a dark
// full-screen panel over the game with "Advertisement" and a countdown; an interstitial has
// a close button, a rewarded video "watch" and "skip" buttons. Built from engine UI objects
// on a canvas above every other one and kept across scene loads, so the renderer draws it
// and pointer presses reach it like any button (and nothing under it while it shows).
// Headless runs have none: there the SDK closes its advertisements by itself, and input
// scripts decide them with the `ad` verb.
#include "app/InputScript.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace quillo {

// The overlay's root object; presses below it are ad decisions, not game presses.
inline constexpr const char* kAdOverlayName = "AdOverlay";
// Above any canvas the game's content uses.
inline constexpr int kAdOverlaySortingOrder = 30000;

class AdOverlay : public engine::Behaviour {
public:
    // Builds the overlay under a new persistent root object in the current world, hidden.
    static AdOverlay* Create(InputEcho echo);

    // Follows the SDK's advertisement on screen; after the SDK's tick, so it shows in the same
    // frame the advertisement starts.
    void LateUpdate() override;

    // Button handlers: the player's decision on the advertisement on screen.
    void OnClose();
    void OnWatch();
    void OnSkip();

private:
    void Build();

    InputEcho m_Echo;
    engine::Ref<engine::GameObject> m_Panel;
    engine::Ref<engine::GameObject> m_Close;
    engine::Ref<engine::GameObject> m_Watch;
    engine::Ref<engine::GameObject> m_Skip;
    engine::Ref<engine::Text> m_Countdown;
    int m_ShownSeconds = -1;
};

}  // namespace quillo
