/*
 * Builds a panel of UI objects once, then copies the SDK's current advertisement onto it late in
 * the frame: whether the panel is active, which buttons it offers and how many seconds remain.
 * Decisions travel the other way, from a button's onClick through a handler to DecideAd, together
 * with the echo given to Create. The handlers leave the panel alone; it disappears when LateUpdate
 * next finds no advertisement.
 */
#include "app/AdOverlay.h"

#include <cmath>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "sdk/GameApplication.h"

namespace quillo {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// A child placed by anchors (fractions of the parent) and a size in canvas units.
GameObject* MakeChild(GameObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax,
                      Vector2 size, Vector2 position = {0, 0}) {
    // Equal anchors pin the child to one point and the size is its own; anchors {0,0} to {1,1}
    // with size {0,0} make it fill the parent.
    GameObject* go = GameObject::Create(name, &parent.transform());
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return go;
}

engine::Text* AddLabel(GameObject& go, const std::string& text, float fontSize) {
    auto* label = go.AddComponent<engine::Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetAlignment(engine::TextAlignment::Center);
    // The text lies over its button, so it must let presses through to the button's image.
    label->SetRaycastTarget(false);
    return label;
}

GameObject* MakeButton(GameObject& parent, const char* name, const char* caption, Color color, Vector2 anchor,
                       Vector2 size, Vector2 position, AdOverlay* owner, void (AdOverlay::*handler)()) {
    GameObject* go = MakeChild(parent, name, anchor, anchor, size, position);
    go->AddComponent<engine::Image>()->SetColor(color);
    go->AddComponent<engine::Button>()->onClick += {owner, handler};
    GameObject* label = MakeChild(*go, "Label", {0, 0}, {1, 1}, {0, 0});
    AddLabel(*label, caption, 56);
    return go;
}

}  // namespace

AdOverlay* AdOverlay::Create(InputEcho echo) {
    GameObject* root = GameObject::Create(kAdOverlayName);
    engine::DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(kAdOverlaySortingOrder);
    canvas->SetScaleMode(engine::Canvas::ScaleMode::ScaleWithScreenSize);
    // Sizes in Build are in these units: in a 540x960 window both ratios are 0.5, so the 560 wide
    // "Watch" button covers 280 pixels.
    canvas->SetReferenceResolution({1080, 1920});
    canvas->SetMatchWidthOrHeight(0.5f);
    auto* overlay = root->AddComponent<AdOverlay>();
    overlay->m_Echo = echo;
    overlay->Build();
    return overlay;
}

void AdOverlay::Build() {
    GameObject* panel = MakeChild(gameObject(), "Panel", {0, 0}, {1, 1}, {0, 0});
    // Opaque enough to read as "not the game", and it catches every press meant for the game.
    panel->AddComponent<engine::Image>()->SetColor({0.05f, 0.05f, 0.08f, 0.94f});
    AddLabel(*MakeChild(*panel, "Title", {0.5f, 0.7f}, {0.5f, 0.7f}, {900, 120}), "Advertisement", 80);
    m_Countdown = AddLabel(*MakeChild(*panel, "Countdown", {0.5f, 0.62f}, {0.5f, 0.62f}, {900, 80}), "", 48);
    // Anchored to the top right corner, so the negative offset moves it inward.
    m_Close = MakeButton(*panel, "Close", "Close", {0.35f, 0.35f, 0.4f, 1}, {1, 1}, {220, 110}, {-150, -95},
                         this, &AdOverlay::OnClose);
    m_Watch = MakeButton(*panel, "Watch", "Watch", {0.2f, 0.62f, 0.3f, 1}, {0.5f, 0.38f}, {560, 140}, {0, 0},
                         this, &AdOverlay::OnWatch);
    // Shares the anchor of "Watch" but sits 190 lower; both are 140 high, which leaves a gap of
    // 50.
    m_Skip = MakeButton(*panel, "Skip", "Skip", {0.55f, 0.3f, 0.3f, 1}, {0.5f, 0.38f}, {560, 140}, {0, -190},
                        this, &AdOverlay::OnSkip);
    panel->SetActive(false);
    m_Panel = panel;
}

void AdOverlay::LateUpdate() {
    GameObject* panel = m_Panel.Get();
    if (!panel) return;
    const sdk::GameApplication* app = sdk::GameApplication::Get();
    const sdk::PendingAd ad = app ? app->CurrentAd() : sdk::PendingAd{};
    const bool showing = ad.kind != sdk::AdKind::None;
    if (panel->activeSelf() != showing) panel->SetActive(showing);
    if (!showing) {
        // A count is at least 0, so -1 forces the text to be written when the next advertisement
        // starts, even at the same second.
        m_ShownSeconds = -1;
        return;
    }
    const bool rewarded = ad.kind == sdk::AdKind::Rewarded;
    if (m_Close) m_Close->SetActive(!rewarded);
    if (m_Watch) m_Watch->SetActive(rewarded);
    if (m_Skip) m_Skip->SetActive(rewarded);
    // Rounded up, so 4.2 s left reads "5 s"; negative time counts as 0.
    const int seconds = static_cast<int>(std::ceil(ad.secondsLeft > 0 ? ad.secondsLeft : 0));
    // The text is set when the whole second changes, not on every frame.
    if (seconds != m_ShownSeconds && m_Countdown) {
        m_ShownSeconds = seconds;
        m_Countdown->SetText((rewarded ? "Video ends in " : "Closes in ") + std::to_string(seconds) + " s");
    }
}

void AdOverlay::OnClose() { DecideAd("close", m_Echo); }
void AdOverlay::OnWatch() { DecideAd("watch", m_Echo); }
void AdOverlay::OnSkip() { DecideAd("skip", m_Echo); }

}  // namespace quillo
