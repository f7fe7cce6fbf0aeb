/*
 * Turns a press, given as an object path or a screen point, into a call of Selectable::Press or a
 * refusal that says why. Press looks the path up in the current World; PressAt hit-tests the drawn
 * graphics from the top down and climbs from the hit to the nearest enabled selectable. Both
 * routes end in Deliver, which applies the interactable and canvas group rules. Nothing is kept
 * between calls, so a press sees the scene as it is at that moment.
 */
#include "engine/ui/UIInput.h"

#include <algorithm>
#include <cstdio>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

const char* KindOf(const Selectable& s) {
    if (ComponentCast<Button>(&s)) return "button";
    if (ComponentCast<Toggle>(&s)) return "toggle";
    return "selectable";
}

// With several selectables on one object, the first in component order wins. Pass enabledOnly as
// false to learn whether a switched-off one is there.
Selectable* SelectableOn(const GameObject& go, bool enabledOnly) {
    for (Component* c : go.components()) {
        auto* s = ComponentCast<Selectable>(c);
        if (s && (!enabledOnly || s->isActiveAndEnabled())) return s;
    }
    return nullptr;
}

PressResult Refuse(PressStatus status, std::string target, const std::string& why) {
    PressResult r;
    r.status = status;
    // The reason is built before target is moved from. An empty target reads as "press" in the
    // reason but stays empty in the result.
    r.reason = (target.empty() ? std::string("press") : target) + ": " + why;
    r.target = std::move(target);
    return r;
}

// The checks run in a fixed order: own flag, group interaction, group raycasts. When several fail,
// the first decides the status.
PressResult Deliver(Selectable& s) {
    // Taken before the press, because the calls a press runs may rename or move the object.
    std::string path = UIInput::PathOf(s.gameObject());
    if (!s.interactable())
        return Refuse(PressStatus::NotInteractable, path, std::string(KindOf(s)) + " is not interactable");
    const CanvasGroup::State groups = CanvasGroup::Resolve(s.transform());
    if (groups.refusesInteraction) {
        return Refuse(PressStatus::GroupNotInteractable, path,
                      "canvas group on '" + groups.refusesInteraction->GetName() + "' is not interactable");
    }
    if (groups.refusesRaycasts) {
        return Refuse(PressStatus::GroupNotBlocking, path,
                      "canvas group on '" + groups.refusesRaycasts->GetName() + "' does not block raycasts");
    }
    s.Press();
    PressResult r;
    r.status = PressStatus::Delivered;
    r.target = std::move(path);
    return r;
}

// Depth-first match of `parts` below `t`; the first active match wins, else the first one.
void Match(Transform& t, const std::vector<std::string_view>& parts, size_t i, GameObject*& active,
           GameObject*& any) {
    // parts[0] to parts[i - 1] are matched by now, the last of them by `t` itself.
    if (i == parts.size()) {
        GameObject& go = t.gameObject();
        if (!any) any = &go;
        if (!active && go.activeInHierarchy()) active = &go;
        return;
    }
    for (Transform* c : t.children()) {
        // An inactive match does not end the search: with two "Menu" siblings that both hold
        // "Play", the active "Play" is found even when it comes second.
        if (active) return;
        if (c->gameObject().name() == parts[i]) Match(*c, parts, i + 1, active, any);
    }
}

// One leading '/' is dropped, so "/Canvas/Play" and "Canvas/Play" mean the same. The parts are
// views into the caller's characters and copy nothing.
GameObject* FindObject(World& w, std::string_view path) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t slash = path.find('/', start);
        parts.push_back(
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // "A//B", "A/" and an empty path all yield an empty part and find nothing. The split adds at
    // least one part, so parts[0] exists below.
    if (std::any_of(parts.begin(), parts.end(), [](std::string_view p) { return p.empty(); })) return nullptr;
    GameObject* active = nullptr;
    GameObject* any = nullptr;
    w.ForEachObject([&](GameObject& go) {
        // The walk is not stopped from here; once an active match is known, the remaining objects
        // are just passed over.
        if (active || go.name() != parts[0]) return;
        if (parts.size() == 1) {
            if (!any) any = &go;
            if (go.activeInHierarchy()) active = &go;
        } else if (!go.transform().parent()) {
            // A path of several parts has to start at a root object, while a single name matches
            // at any depth.
            Match(go.transform(), parts, 1, active, any);
        }
    });
    return active ? active : any;
}

// A disabled canvas (nested or not) hides its subtree.
bool HasDisabledCanvas(const GameObject& go) {
    for (Component* c : go.components()) {
        if (auto* canvas = ComponentCast<Canvas>(c); canvas && !canvas->enabled()) return true;
    }
    return false;
}

// Parents go in before their children and siblings in order, so later entries are drawn on top. An
// inactive object or a disabled canvas cuts off the whole subtree; a disabled graphic drops only
// itself.
void CollectGraphics(const GameObject& go, std::vector<Graphic*>& out) {
    if (!go.activeInHierarchy() || HasDisabledCanvas(go)) return;
    for (Component* c : go.components()) {
        if (auto* g = ComponentCast<Graphic>(c); g && g->isActiveAndEnabled()) out.push_back(g);
    }
    for (Transform* child : go.transform().children()) CollectGraphics(child->gameObject(), out);
}

// Every drawn graphic of the screen-space canvases, bottom first.
std::vector<Graphic*> DrawOrder(World& w) {
    std::vector<Canvas*> roots;
    for (Canvas* c : w.FindObjectsOfType<Canvas>()) {
        // Nested canvases are left out because the walk from their root reaches them; starting
        // from them too would list their graphics twice.
        if (c->isActiveAndEnabled() && c->isScreenSpace() && c->isRootCanvas()) roots.push_back(c);
    }
    // Stable, so canvases with equal sorting order keep the order they were found in: orders 1, 0,
    // 1 become 0, then the two 1s unchanged.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    std::vector<Graphic*> out;
    for (Canvas* c : roots) CollectGraphics(c->gameObject(), out);
    return out;
}

}  // namespace

const char* ToString(PressStatus status) {
    switch (status) {
        case PressStatus::Delivered:
            return "Delivered";
        case PressStatus::NotFound:
            return "NotFound";
        case PressStatus::Inactive:
            return "Inactive";
        case PressStatus::NoHandler:
            return "NoHandler";
        case PressStatus::NotInteractable:
            return "NotInteractable";
        case PressStatus::GroupNotInteractable:
            return "GroupNotInteractable";
        case PressStatus::GroupNotBlocking:
            return "GroupNotBlocking";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

std::string UIInput::PathOf(const GameObject& obj) {
    std::vector<const Transform*> chain;
    // Collected from the object up to its root, then read backwards below: Play, Menu, Canvas
    // becomes "Canvas/Menu/Play".
    for (const Transform* t = &obj.transform(); t; t = t->parent()) chain.push_back(t);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->gameObject().name();
    }
    return path;
}

// Unlike PressAt, this looks for a selectable on the named object alone and does not climb to its
// parents. Without a current world the result is NotFound.
PressResult UIInput::Press(std::string_view path) {
    World* w = World::Current();
    GameObject* go = w ? FindObject(*w, path) : nullptr;
    if (!go) return Refuse(PressStatus::NotFound, std::string(path), "no such object");
    if (!go->activeInHierarchy()) return Refuse(PressStatus::Inactive, PathOf(*go), "object is not active");
    Selectable* s = SelectableOn(*go, true);
    if (!s) {
        // The object is known to be active here, so a selectable found only by this second look is
        // itself disabled.
        if (Selectable* off = SelectableOn(*go, false))
            return Refuse(PressStatus::NotInteractable, PathOf(*go),
                          std::string(KindOf(*off)) + " is disabled");
        return Refuse(PressStatus::NoHandler, PathOf(*go), "no button or toggle on the object");
    }
    return Deliver(*s);
}

namespace {
// False when a RectMask2D above clips `g` away at the point: what is not drawn takes no press.
bool InsideMasks(const Graphic& g, const Vector2& screenPoint, const Vector2& screenSize) {
    // Starts at the parent, so a mask does not clip a graphic on its own object. Every enabled
    // mask above must contain the point; one without a RectTransform clips nothing.
    for (const Transform* t = g.transform().parent(); t; t = t->parent()) {
        const RectMask2D* mask = t->gameObject().GetComponent<RectMask2D>();
        if (!mask || !mask->isActiveAndEnabled()) continue;
        const RectTransform* rt = t->gameObject().GetComponent<RectTransform>();
        if (rt && !rt->GetScreenRect(screenSize).Contains(screenPoint)) return false;
    }
    return true;
}
}  // namespace

std::vector<Graphic*> UIInput::RaycastAll(const Vector2& screenPoint, const Vector2& screenSize) {
    std::vector<Graphic*> hits;
    World* w = World::Current();
    if (!w) return hits;
    const std::vector<Graphic*> drawn = DrawOrder(*w);
    // Draw order is bottom first, so walking it backwards puts the top-most hit at the front,
    // where Raycast takes it.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget() || !CanvasGroup::Resolve(g->transform()).blocksRaycasts) continue;
        if (g->GetScreenRect(screenSize).Contains(screenPoint) && InsideMasks(*g, screenPoint, screenSize))
            hits.push_back(g);
    }
    return hits;
}

Graphic* UIInput::Raycast(const Vector2& screenPoint, const Vector2& screenSize) {
    const std::vector<Graphic*> hits = RaycastAll(screenPoint, screenSize);
    return hits.empty() ? nullptr : hits.front();
}

PressResult UIInput::PressAt(const Vector2& screenPoint, const Vector2& screenSize) {
    Graphic* top = Raycast(screenPoint, screenSize);
    if (!top) {
        char where[64];
        // Output longer than the buffer is cut and still terminated.
        std::snprintf(where, sizeof where, "(%.1f, %.1f)", double(screenPoint.x), double(screenPoint.y));
        return Refuse(PressStatus::NotFound, "", std::string("nothing takes presses at ") + where);
    }
    for (const Transform* t = &top->transform(); t; t = t->parent()) {
        // The first enabled selectable ends the climb even if Deliver refuses, so a refused button
        // does not pass the press to one above it. Disabled ones are stepped over.
        if (Selectable* s = SelectableOn(t->gameObject(), true)) return Deliver(*s);
    }
    // A graphic with no selectable above still uses up the press; graphics beneath it are not
    // tried.
    return Refuse(PressStatus::NoHandler, PathOf(top->gameObject()),
                  "took the press; no button or toggle there");
}

PressResult UIInput::PressAt(const Vector2& screenPoint) {
    return PressAt(screenPoint, Canvas::ScreenSize());
}

}  // namespace engine
