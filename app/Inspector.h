#pragma once
// What `inspect` lines read from the running game: an object found by its path (inactive ones
// too), one of its components by type name (or "GameObject" for the object itself, "Material"
// for its renderer's material), and one property. The engine's own state comes first (a
// transform's world position, an animator's state, a light's colour, ...), then the
// component's registered fields. A property may name a part after a dot:
//     inspect Quillo Animator parameters.walk      one parameter
//     inspect Quillo Animator override.c_wait      the clip an override layer puts in that slot
//     inspect Quillo/Body Material color._BaseColor
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace quillo {

class Inspector {
public:
    // Keeps the paths of objects destroyed while it lives, to tell them from ones never there.
    Inspector();
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    // Writes "value" into `j`, or "error" naming what was not found (the object, the component
    // or the property, with what there is instead).
    void Inspect(const std::string& path, const std::string& component, const std::string& property,
                 nlohmann::ordered_json& j);

    // The properties each kind of component offers besides its registered fields, in the
    // order the README lists them ("GameObject" and "Component" (any component) included).
    static const std::vector<std::pair<std::string, std::vector<std::string>>>& PropertyNames();

    // The object at `path` whether active or not (a root's name, or a path from a root, or the
    // name of any object); null with `error` when there is none or it was destroyed.
    engine::GameObject* FindObject(const std::string& path, std::string* error);

private:
    friend struct InspectorWatch;
    // Paths of the objects destroyed so far (a path under one of them went with it).
    std::vector<std::string> m_Destroyed;
};

class Trace;

// --inspect-every: traces the same inspections every N frames, after the frame's animation,
// so a prop's path or a light's colour can be plotted over a whole run.
class InspectEvery : public engine::Behaviour {
public:
    void Configure(long everyFrames, std::vector<InspectTarget> targets, Trace* trace);
    void LateUpdate() override;

private:
    long m_Every = 1;
    std::vector<InspectTarget> m_Targets;
    Trace* m_Trace = nullptr;
    Inspector m_Inspector;
};

}  // namespace quillo
