/*
 * Answers questions about the running game: an object path, a component name and a property name
 * go in, and a JSON value or a worded error comes out. Inspector::Inspect finds the object, hands
 * it to the reader for the component asked for, and turns the returned Reading into a "value" or
 * "error" key. For components other than transforms, a name the type's reader does not know is
 * then looked up among the registered fields. Live inspectors share one static list, through which
 * a single world observer records the paths of destroyed objects; FindObject uses them to word its
 * errors. InspectEvery repeats a configured set of inspections from LateUpdate and writes each
 * result to a trace.
 */
#include "app/Inspector.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "app/Trace.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorOverrideController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ContentType.h"
#include "engine/content/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/CharConv.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/UIInput.h"
#include "game/core/EventSubscriptionManager.h"

namespace quillo {

namespace {

using Json = nlohmann::json;

Json ToJson(const engine::Vector3& v) { return Json::array({v.x, v.y, v.z}); }
Json ToJson(const engine::Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
// An empty reference reads as JSON null, which keeps it apart from an asset whose name is empty.
template <class A>
Json NameOf(const engine::AssetRef<A>& a) {
    return a ? Json(a->name()) : Json(nullptr);
}

// The separator goes in only once `out` has text, so "a" and "b" give "a, b". An empty list gives
// "nothing", which keeps the "(it has: ...)" messages readable.
std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "nothing" : out;
}

// A property's value, or why there is none.
struct Reading {
    // A JSON null in here still counts as a value: Inspect tests the optional, not what it holds.
    std::optional<Json> value;
    std::string error;  // set when the property exists but its part does not
    bool known = true;  // false: no such property here
};

// These three makers give a Reading its three shapes: a value, a property nobody knows, and a
// known property with a reason why it has no value.
Reading Value(Json v) { return {std::move(v), {}, true}; }
Reading Unknown() { return {std::nullopt, {}, false}; }
Reading PartError(std::string why) { return {std::nullopt, std::move(why), true}; }

// The property before the dot and the part after it ("parameters.walk").
std::pair<std::string_view, std::string_view> SplitPart(std::string_view property) {
    // Only the first dot splits, so "color.a.b" gives "color" and "a.b". Both views point into the
    // caller's text and must not outlive it.
    const size_t dot = property.find('.');
    // Callers test for an empty part, so "parameters" and "parameters." mean the same to them.
    if (dot == std::string_view::npos) return {property, {}};
    return {property.substr(0, dot), property.substr(dot + 1)};
}

Reading ReadGameObject(const engine::GameObject& go, std::string_view p) {
    if (p == "active") return Value(go.activeSelf());
    if (p == "activeInHierarchy") return Value(go.activeInHierarchy());
    if (p == "name") return Value(go.name());
    if (p == "tag") return Value(go.tag());
    if (p == "layer") return Value(std::string(engine::Layers::LayerToName(go.layer())));
    return Unknown();
}

Reading ReadTransform(const engine::Transform& t, std::string_view p) {
    if (p == "position") return Value(ToJson(t.position()));
    // Rotations are given as Euler angles, so they read as three numbers like the other vectors.
    if (p == "rotation") return Value(ToJson(t.eulerAngles()));
    if (p == "scale") return Value(ToJson(t.lossyScale()));
    if (p == "localPosition") return Value(ToJson(t.localPosition()));
    if (p == "localRotation") return Value(ToJson(t.localEulerAngles()));
    if (p == "localScale") return Value(ToJson(t.localScale()));
    return Unknown();
}

Json ParameterValue(const engine::Animator& a, const engine::AnimatorControllerParameter& p) {
    using T = engine::AnimatorControllerParameterType;
    // Each parameter type has its own getter, so the declared type picks the call. A trigger is
    // read through the bool getter and shows as true or false.
    switch (p.m_Type) {
        case T::Float:
            return a.GetFloat(p.m_Name);
        case T::Int:
            return a.GetInteger(p.m_Name);
        case T::Bool:
        case T::Trigger:
            return a.GetBool(p.m_Name);
    }
    return nullptr;
}

// The clip the topmost override layer puts in slot `slot` (a base clip's name); the base clip
// itself where no layer overrides it.
Reading OverrideSlot(const engine::Animator& a, std::string_view slot) {
    // The walk starts at the controller the animator holds and goes inwards through each override
    // controller, so the first layer with a clip for the slot wins.
    const engine::RuntimeAnimatorController* layer = a.runtimeAnimatorController().Get();
    if (!layer) return PartError("the animator has no controller");
    std::vector<engine::AnimationClipPair> pairs;
    std::vector<std::string> slots;
    for (; layer;) {
        const auto* over = dynamic_cast<const engine::AnimatorOverrideController*>(layer);
        // The first controller that is not an override ends the walk; it is the base the layers
        // are stacked on.
        if (!over) break;
        over->GetOverrides(pairs);
        // Cleared for each layer, so after the loop the list names the slots of the innermost
        // override layer, and the checks and error text below speak of that layer.
        slots.clear();
        for (const engine::AnimationClipPair& pair : pairs) {
            const std::string base = pair.first ? pair.first->name() : std::string();
            slots.push_back(base);
            // A slot listed without a replacement does not end the search, because a layer further
            // in may still fill it.
            if (base == slot && pair.second) return Value(pair.second->name());
        }
        layer = over->runtimeAnimatorController().Get();
    }
    if (slots.empty()) return PartError("the animator has no override layer");
    for (const std::string& s : slots)
        if (s == slot) return Value(std::string(slot));  // not overridden: the base clip plays
    return PartError("no slot '" + std::string(slot) + "' in the override layer (it has: " + Join(slots) +
                     ")");
}

Reading ReadAnimator(const engine::Animator& a, std::string_view property) {
    // Parts belong to "parameters" and "override" alone. The other names insist on an empty part,
    // so "state.x" ends as an unknown property.
    const auto [p, part] = SplitPart(property);
    if (p == "state" && part.empty())
        return Value(a.hasController() ? Json(a.currentStateName()) : Json(nullptr));
    if (p == "normalizedTime" && part.empty()) return Value(a.GetCurrentAnimatorStateInfo().normalizedTime);
    if (p == "controller" && part.empty()) return Value(NameOf(a.runtimeAnimatorController()));
    // With a part, the first parameter of that name returns at once. Without one, the loop runs to
    // its end and the whole object is the value. The names are gathered for the error when a part
    // matches nothing.
    if (p == "parameters") {
        Json all = Json::object();
        std::vector<std::string> names;
        for (const engine::AnimatorControllerParameter& param : a.parameters()) {
            if (!part.empty() && param.m_Name == part) return Value(ParameterValue(a, param));
            all[param.m_Name] = ParameterValue(a, param);
            names.push_back(param.m_Name);
        }
        if (part.empty()) return Value(std::move(all));
        return PartError("no parameter '" + std::string(part) + "' (it has: " + Join(names) + ")");
    }
    if (p == "override") {
        // The property exists but needs a slot, so it gets its own message instead of "no
        // property".
        if (part.empty()) return PartError("override names its slot: override.<base clip name>");
        return OverrideSlot(a, part);
    }
    return Unknown();
}

Reading ReadMaterial(const engine::Material& m, std::string_view property) {
    const auto [p, part] = SplitPart(property);
    if (p == "name" && part.empty()) return Value(m.name());
    if (p == "shader" && part.empty()) return Value(m.shader());
    // Singular and plural share one loop. "colors" gives an object with every colour and
    // "color._BaseColor" a single array; "colors._BaseColor" works as well, while a bare "color"
    // is an error.
    if (p == "colors" || p == "color") {
        Json all = Json::object();
        std::vector<std::string> names;
        for (const engine::MaterialColor& c : m.colors()) {
            if (!part.empty() && c.m_Name == part) return Value(ToJson(c.m_Value));
            all[c.m_Name] = ToJson(c.m_Value);
            names.push_back(c.m_Name);
        }
        if (part.empty())
            return p == "colors" ? Value(std::move(all))
                                 : PartError("color names its property: color.<name>");
        return PartError("no colour '" + std::string(part) + "' (it has: " + Join(names) + ")");
    }
    // Works like the colours above, except that each value is the texture's name, or null where
    // none is assigned.
    if (p == "textures" || p == "texture") {
        Json all = Json::object();
        std::vector<std::string> names;
        for (const engine::MaterialTexture& t : m.textures()) {
            if (!part.empty() && t.m_Name == part) return Value(NameOf(t.m_Texture));
            all[t.m_Name] = NameOf(t.m_Texture);
            names.push_back(t.m_Name);
        }
        if (part.empty())
            return p == "textures" ? Value(std::move(all))
                                   : PartError("texture names its property: texture.<name>");
        return PartError("no texture '" + std::string(part) + "' (it has: " + Join(names) + ")");
    }
    return Unknown();
}

// The order sets precedence: the two names common to all components, then those of the concrete
// type, then the registered fields. A built-in name therefore hides a registered field spelled the
// same.
Reading ReadComponent(const engine::Component& c, std::string_view p) {
    if (p == "enabled") return Value(c.enabled());
    if (p == "isActiveAndEnabled") return Value(c.isActiveAndEnabled());
    // The transform reader's answer is final, even when it does not know the name.
    if (const auto* t = dynamic_cast<const engine::Transform*>(&c)) return ReadTransform(*t, p);
    if (const auto* a = dynamic_cast<const engine::Animator*>(&c)) {
        // `known` is also true for a part error, so "parameters.typo" keeps its list of parameters
        // instead of dropping through to the field lookup.
        if (Reading r = ReadAnimator(*a, p); r.known) return r;
    } else if (const auto* l = dynamic_cast<const engine::Light*>(&c)) {
        if (p == "color") return Value(ToJson(l->GetColor()));
        if (p == "intensity") return Value(l->intensity());
    } else if (const auto* cam = dynamic_cast<const engine::Camera*>(&c)) {
        if (p == "backgroundColor") return Value(ToJson(cam->backgroundColor()));
    } else if (const auto* ps = dynamic_cast<const engine::ParticleSystem*>(&c)) {
        if (p == "playing") return Value(ps->isPlaying());
        if (p == "emitting") return Value(ps->isEmitting());
        if (p == "particleCount") return Value(ps->particleCount());
    } else if (const auto* src = dynamic_cast<const engine::AudioSource*>(&c)) {
        if (p == "clip") return Value(NameOf(src->clip()));
        if (p == "playing") return Value(src->isPlaying());
        if (p == "time") return Value(src->time());
    } else if (const auto* hub = dynamic_cast<const EventSubscriptionManager*>(&c)) {
        if (p == "IsPremiumOption") return Value(hub->IsPremiumOption());
    }
    if (std::optional<engine::Json> field = engine::GetFieldValue(c, p)) return Value(std::move(*field));
    return Unknown();
}

// The name a component answers to: its registered type or any base type of it.
bool IsOfType(const engine::Component& c, std::string_view type) {
    // A component without type info matches no name, as the loop never starts.
    for (const engine::TypeInfo* t = c.GetTypeInfo(); t; t = t->base)
        if (t->name == type) return true;
    return false;
}

std::string TypeNameOf(const engine::Component& c) {
    // Decided by cast, so a transform gets this name whatever its type info says.
    if (dynamic_cast<const engine::Transform*>(&c)) return "Transform";
    return c.GetTypeInfo() ? c.GetTypeInfo()->name : std::string("?");
}

// Floats read back as the short decimals a designer wrote (0.96, not 0.9599999785423279).
void Tidy(Json& j) {
    if (j.is_number_float()) {
        const double d = j.get<double>();
        const float f = static_cast<float>(d);
        char buf[32];
        const auto [end, ec] = engine::ToChars(buf, buf + sizeof buf, f);
        // The round trip tells a widened float from a real double. 0.96f stored as a double equals
        // its own cast and is rewritten as 0.96; the double 0.1 changes when cast to float, so it
        // stays as it is. NaN never equals itself and is left alone too.
        if (static_cast<double>(f) == d && ec == std::errc())
            j = std::strtod(std::string(buf, end).c_str(), nullptr);
    } else if (j.is_structured()) {
        // Vectors and colours are arrays and "parameters" is an object, so the numbers inside them
        // are reached by recursion.
        for (Json& e : j) Tidy(e);
    }
}

// What may be asked of `c` (for errors): the engine's properties and the registered fields.
std::vector<std::string> NamesFor(const engine::Component& c) {
    std::vector<std::string> out;
    for (const auto& [kind, names] : Inspector::PropertyNames()) {
        // Inspect reads these two kinds through branches of their own, so their names never apply
        // to a component.
        if (kind == "GameObject" || kind == "Material") continue;
        // A row applies when its kind is the component's type or one of its bases, so a component
        // can collect names from several rows.
        if (kind == "Component" || IsOfType(c, kind) ||
            (kind == "Transform" && dynamic_cast<const engine::Transform*>(&c)))
            out.insert(out.end(), names.begin(), names.end());
    }
    // Registered fields follow the built-in names, leaving out any already listed, since the
    // built-in one answers first.
    if (const engine::ContentType* ct = engine::ContentTypeOf(c.GetTypeInfo()))
        for (const std::string& f : ct->fieldNames)
            if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    return out;
}

// A request on any ancestor counts, because children go with their parent. The walk starts at the
// object itself.
bool Destroyed(const engine::GameObject& go) {
    for (const engine::Transform* t = &go.transform(); t; t = t->parent())
        if (t->gameObject().IsDestroyRequested()) return true;
    return false;
}

}  // namespace

// The live inspectors, told of every destruction by the world.
struct InspectorWatch {
    // Holds plain pointers without owning them: each constructor adds its inspector and each
    // destructor takes it out, so none dangles. Being local to the function, the list exists from
    // its first use, whatever the order in which statics are set up.
    static std::vector<Inspector*>& All() {
        static std::vector<Inspector*> all;
        return all;
    }
    static void Destroyed(const engine::GameObject& go) {
        const std::string path = engine::UIInput::PathOf(go);
        for (Inspector* i : All()) {
            auto& list = i->m_Destroyed;
            // Each path is kept once, so repeated destruction of same-named objects does not grow
            // the list.
            if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
        }
    }
};

Inspector::Inspector() {
    // Only the first inspector installs the observer, so the test for an empty list has to come
    // before this one is added.
    if (InspectorWatch::All().empty()) engine::World::SetDestroyObserver(&InspectorWatch::Destroyed);
    InspectorWatch::All().push_back(this);
}

Inspector::~Inspector() {
    auto& all = InspectorWatch::All();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // The last inspector to go removes the observer, so the world stops calling when nobody
    // listens.
    if (all.empty()) engine::World::SetDestroyObserver(nullptr);
}

const std::vector<std::pair<std::string, std::vector<std::string>>>& Inspector::PropertyNames() {
    // Error messages are built from this table, while the readers compare against their own
    // literals, so a property added to a reader needs an entry here too. "GameObject" must stay
    // first, because Inspect takes its row by index.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> names = {
        {"GameObject", {"active", "activeInHierarchy", "name", "tag", "layer"}},
        {"Component", {"enabled", "isActiveAndEnabled"}},
        {"Transform", {"position", "rotation", "scale", "localPosition", "localRotation", "localScale"}},
        {"Animator",
         {"state", "normalizedTime", "controller", "parameters", "parameters.<name>", "override.<slot>"}},
        {"Material", {"name", "shader", "colors", "color.<name>", "textures", "texture.<name>"}},
        {"Light", {"color", "intensity"}},
        {"Camera", {"backgroundColor"}},
        {"ParticleSystem", {"playing", "emitting", "particleCount"}},
        {"AudioSource", {"clip", "playing", "time"}},
        {"EventSubscriptionManager", {"IsPremiumOption"}},
    };
    return names;
}

engine::GameObject* Inspector::FindObject(const std::string& path, std::string* error) {
    engine::World* world = engine::World::Current();
    engine::GameObject* found = nullptr;
    std::string_view name = path;
    // The leading slash is optional and adds no meaning: "/Body" still matches an object of that
    // name at any depth, not just a root.
    if (!name.empty() && name.front() == '/') name.remove_prefix(1);
    const size_t slash = name.find('/');
    if (world && !name.empty()) {
        // Active objects first, as the game's own lookups see them.
        for (const bool wantActive : {true, false}) {
            // The callback cannot stop the visit, so once something is found the remaining calls
            // return at once. The first match in visiting order wins, and an inactive object is
            // considered only when no active one matched.
            world->ForEachObject([&](engine::GameObject& go) {
                if (found) return;
                if (slash == std::string_view::npos) {
                    if (go.activeInHierarchy() == wantActive && go.name() == name) found = &go;
                    return;
                }
                // For "Quillo/Body/Hand" the first segment must name an object without a parent,
                // and "Body/Hand" is searched below it. If two roots share the name, a miss under
                // one leaves the other to be tried.
                if (go.transform().parent() || go.name() != name.substr(0, slash)) return;
                if (engine::Transform* t = go.transform().Find(name.substr(slash + 1))) {
                    if (t->gameObject().activeInHierarchy() == wantActive) found = &t->gameObject();
                }
            });
            if (found) break;
        }
    }
    if (found && !Destroyed(*found)) return found;
    if (error) {
        // The object itself, or one under an object destroyed since (its children went with it).
        std::string_view asked = path;
        if (!asked.empty() && asked.front() == '/') asked.remove_prefix(1);
        // The search can still meet an object whose destruction has been requested. It was refused
        // above, but having been found it proves the object was there.
        bool destroyed = found != nullptr;
        std::string under;
        for (const std::string& gone : m_Destroyed) {
            // A bare name is also compared with the last segment of each recorded path, so "Body"
            // matches a destroyed "Quillo/Body".
            destroyed |= asked == gone || (asked.find('/') == std::string_view::npos &&
                                           gone.ends_with("/" + std::string(asked)));
            // The character after the prefix must be a slash, so "Quillo/Body2" is not taken to
            // lie under "Quillo/Body". The longest match is kept: with "A" and "A/B" both gone,
            // "A/B/C" is reported under "A/B".
            if (asked.starts_with(gone) && asked.size() > gone.size() && asked[gone.size()] == '/' &&
                gone.size() > under.size())
                under = gone;
        }
        if (destroyed)
            *error = "the object at '" + path + "' was destroyed";
        else if (!under.empty())
            *error = "'" + path + "' is under '" + under + "', which was destroyed";
        else
            *error = "no object at '" + path + "'";
    }
    return nullptr;
}

void Inspector::Inspect(const std::string& path, const std::string& component, const std::string& property,
                        nlohmann::ordered_json& j) {
    std::string error;
    engine::GameObject* go = FindObject(path, &error);
    if (!go) {
        j["error"] = error;
        return;
    }
    Reading r = Unknown();
    std::vector<std::string> offered;
    if (component == "GameObject") {
        r = ReadGameObject(*go, property);
        offered = PropertyNames()[0].second;
    } else if (component == "Material") {
        // The material comes from the object's renderer, so a missing renderer and a renderer
        // without a material get separate messages.
        const engine::Renderer* renderer = go->GetComponent<engine::Renderer>();
        const engine::Material* material = renderer ? renderer->sharedMaterial() : nullptr;
        if (!material) {
            j["error"] = renderer ? "the renderer on '" + path + "' has no material"
                                  : "no renderer on '" + path + "', so no material";
            return;
        }
        r = ReadMaterial(*material, property);
        for (const auto& [kind, names] : PropertyNames())
            if (kind == "Material") offered = names;
    } else {
        const engine::Component* found = nullptr;
        std::vector<std::string> types;
        // The first component that fits wins, so asking for a base type gives the first one
        // derived from it. The loop carries on after a match, as the type names are gathered along
        // the way for the error.
        for (const engine::Component* c : go->components()) {
            types.push_back(TypeNameOf(*c));
            if (!found && IsOfType(*c, component)) found = c;
        }
        // Covers a transform that the component list or its type info did not yield by name.
        if (!found && component == "Transform") found = &go->transform();
        if (!found) {
            // "GameObject" and "Material" are not components but can be asked for in the same
            // place, so the error lists them as well.
            types.insert(types.begin(), "GameObject");
            if (go->GetComponent<engine::Renderer>()) types.push_back("Material");
            j["error"] = "no component '" + component + "' on '" + path + "' (it has: " + Join(types) + ")";
            return;
        }
        r = ReadComponent(*found, property);
        offered = NamesFor(*found);
    }
    if (r.value) {
        // Tidied once here, so the readers can return raw floats.
        Tidy(*r.value);
        j["value"] = *r.value;
    } else if (!r.error.empty()) {
        j["error"] = component + " " + property + ": " + r.error;
    } else {
        j["error"] = "no property '" + property + "' of " + component + " (it has: " + Join(offered) + ")";
    }
}

void InspectEvery::Configure(long everyFrames, std::vector<InspectTarget> targets, Trace* trace) {
    // Zero would make the modulo in LateUpdate divide by zero, and a negative number would turn
    // huge when cast to unsigned. Both become 1, meaning every frame.
    m_Every = everyFrames < 1 ? 1 : everyFrames;
    m_Targets = std::move(targets);
    // Kept as a plain pointer, so the trace must outlive this behaviour or be replaced by another
    // Configure. Null switches the inspections off.
    m_Trace = trace;
}

void InspectEvery::LateUpdate() {
    // With an interval of 3, frames 0, 3 and 6 are traced. Before Configure the trace is null and
    // nothing happens.
    if (!m_Trace || engine::Time::frameCount() % static_cast<uint64_t>(m_Every) != 0) return;
    for (const InspectTarget& t : m_Targets) {
        // A fresh object per target keeps one target's value or error out of the next line. Its
        // keys stay in insertion order, so the question comes before the answer.
        nlohmann::ordered_json j;
        j["inspect"] = t.object;
        j["component"] = t.component;
        j["field"] = t.property;
        // A failed inspection still leaves a line with its error, so an object that appears later
        // shows up as soon as it exists.
        m_Inspector.Inspect(t.object, t.component, t.property, j);
        m_Trace->Write(j);
    }
}

}  // namespace quillo
