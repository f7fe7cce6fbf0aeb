/*
 * Builds the JSON Schema for content files out of the type registry. Small helpers make common
 * fragments, ValueDefinitions adds the fixed value shapes, and ExportSchema walks the registered
 * types to add component, patch and asset schemas. These pieces are stored under "definitions" and
 * point at one another with "$ref", so a name passed to Def must also be stored there or the
 * reference dangles. The top level then picks a file schema by the value of "type". The result
 * mirrors the registry at the moment of the call, so content types have to be registered first.
 */
#include "engine/content/Schema.h"

#include "engine/content/ContentType.h"
#include "engine/content/ObjectTemplate.h"

namespace engine {

namespace {

Json Str() { return Json{{"type", "string"}}; }
Json Def(const std::string& name) { return Json{{"$ref", "#/definitions/" + name}}; }
Json ArrayOf(Json items) { return Json{{"type", "array"}, {"items", std::move(items)}}; }
// Refuses members that are not listed, so a key allowed in a file, "$comment" included, has to
// appear in `properties`. "required" is left out when there is nothing to require.
Json Closed(Json properties, Json required = Json::array()) {
    Json s{{"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
    if (!required.empty()) s["required"] = std::move(required);
    return s;
}
// Chooses a schema by the value of "type".
Json ByType(const std::vector<std::pair<std::string, Json>>& cases) {
    Json names = Json::array();
    Json all = Json::array();
    for (const auto& [name, schema] : cases) {
        names.push_back(name);
        // The "if" also requires "type" because `properties` says nothing about an absent member:
        // without it, an entry lacking "type" would match each case at once.
        all.push_back(
            Json{{"if", Json{{"required", {"type"}}, {"properties", {{"type", {{"const", name}}}}}}},
                 {"then", schema}});
    }
    // The enum is what rejects an unknown type name. The if/then cases alone would let it through,
    // since none of their conditions would hold.
    Json s{
        {"type", "object"}, {"required", {"type"}}, {"properties", {{"type", {{"enum", std::move(names)}}}}}};
    // Draft-07 wants "allOf" to be a non-empty array, so it is omitted when there are no cases.
    if (!all.empty()) s["allOf"] = std::move(all);
    return s;
}

Json ValueDefinitions() {
    Json d = Json::object();
    const Json number{{"type", "number"}};
    d["Vector2"] = Json{{"type", "array"}, {"items", number}, {"minItems", 2}, {"maxItems", 2}};
    d["Vector3"] = Json{{"type", "array"}, {"items", number}, {"minItems", 3}, {"maxItems", 3}};
    d["EulerRotation"] = Json{{"description", "Euler angles in degrees, applied Z, then X, then Y"},
                              {"type", "array"},
                              {"items", number},
                              {"minItems", 3},
                              {"maxItems", 3}};
    // Three or four numbers, or '#' with six or eight hex digits: "#ff8000" and "#ff800080" match,
    // "#fff" does not.
    d["Color"] = Json{{"anyOf",
                       {Json{{"type", "array"}, {"items", number}, {"minItems", 3}, {"maxItems", 4}},
                        Json{{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}}}}};
    // JSON has no literal for infinity, so an infinite tangent is written as a string.
    const Json tangent{{"anyOf", {number, Json{{"enum", {"Infinity", "-Infinity"}}}}}};
    // "items" given as an array checks position by position: [0, 1, "Infinity", 0] passes, while
    // "Infinity" in either of the first two places fails. An array of three matches none of the
    // forms.
    d["Keyframe"] = Json{
        {"anyOf",
         {Json{{"type", "array"}, {"items", number}, {"minItems", 2}, {"maxItems", 2}},
          Json{{"type", "array"},
               {"items", Json::array({number, number, tangent, tangent})},
               {"minItems", 4},
               {"maxItems", 4}},
          Closed(Json{{"time", number}, {"value", number}, {"inTangent", tangent}, {"outTangent", tangent}},
                 Json::array({"time", "value"}))}}};
    const Json wrap{{"enum", {"Clamp", "Loop", "PingPong"}}};
    d["AnimationCurve"] =
        Json{{"anyOf",
              {ArrayOf(Def("Keyframe")),
               Closed(Json{{"keys", ArrayOf(Def("Keyframe"))}, {"preWrapMode", wrap}, {"postWrapMode", wrap}},
                      Json::array({"keys"}))}}};
    d["ObjectRef"] =
        Json{{"description", "\"#id\" or \"Path/From/Top\", optionally \":ComponentType\"; null for none"},
             {"type", {"string", "null"}}};
    d["AssetPath"] = Json{
        {"description", "path relative to the content folder, extension optional; null for none"},
        {"anyOf", {Json{{"type", "string"}, {"pattern", "^[^/\\\\:][^\\\\:]*$"}}, Json{{"type", "null"}}}}};
    d["OperationCall"] = Closed(Json{{"target", Def("ObjectRef")},
                                     {"operation", Str()},
                                     {"arg", Json{{"type", {"integer", "number", "boolean", "string"}}}},
                                     {"$comment", Str()}},
                                Json::array({"target", "operation"}));
    return d;
}

// Names exclude '/' and ids exclude ':', '/' and '#' because reference texts use those characters
// as separators. TreeCompiler makes the same checks when it reads a file.
Json ObjectProperties() {
    return Json{{"name", Json{{"type", "string"}, {"pattern", "^[^/]+$"}}},
                {"id", Json{{"type", "string"}, {"pattern", "^[^:/#]+$"}}},
                {"tag", Str()},
                {"layer", Json{{"type", {"string", "integer"}}}},
                {"active", Json{{"type", "boolean"}}},
                {"position", Def("Vector3")},
                {"rotation", Def("EulerRotation")},
                {"scale", Def("Vector3")},
                {"components", ArrayOf(Def("Component"))},
                {"children", ArrayOf(Def("ObjectOrPlacement"))},
                {"$comment", Str()}};
}

}  // namespace

Json ExportSchema() {
    Json defs = ValueDefinitions();
    Json components = Json::object(), patches = Json::object(), assets = Json::object();
    std::vector<std::pair<std::string, Json>> componentCases, fileCases;
    Json entryProps = ObjectProperties();
    for (const TypeInfo* t : TypeRegistry::All()) {
        const ContentType* ct = ContentTypeOf(t);
        // Templates and scenes hold object trees rather than plain fields, so they get the
        // handwritten TemplateFile and SceneFile definitions below.
        if (!ct || t->type == typeid(ObjectTemplate) || t->type == typeid(SceneAsset)) continue;
        Json props = ct->schemaProperties();
        props["$comment"] = Str();
        if (ct->kind == ContentKind::Component) {
            // Copied before "type" and "id" are added, so a patch may change fields and "enabled"
            // but can neither retype nor rename the component. It has no required members, as a
            // patch lists just what it changes.
            Json patch = props;
            patch["enabled"] = Json{{"type", "boolean"}};
            patches[t->name] = Closed(patch);
            props["type"] = Json{{"const", t->name}};
            props["id"] = Json{{"type", "string"}, {"pattern", "^[^:/#]+$"}};
            props["enabled"] = Json{{"type", "boolean"}};
            components[t->name] = Closed(props, Json::array({"type"}));
            componentCases.emplace_back(t->name, Def("components/" + t->name));
            // Lets an override entry use a component type's name as a key, beside "position" and
            // the other object members.
            entryProps[t->name] = Def("patches/" + t->name);
        } else {
            props["type"] = Json{{"const", t->name}};
            props["$schema"] = Str();
            assets[t->name] = Closed(props, Json::array({"type"}));
            fileCases.emplace_back(t->name, Def("assets/" + t->name));
        }
    }
    defs["components"] = std::move(components);
    defs["patches"] = std::move(patches);
    defs["assets"] = std::move(assets);
    defs["Component"] = ByType(componentCases);
    // Takes a new ObjectProperties() rather than entryProps: an object defined in place lists its
    // components under "components" and may not use patch keys.
    defs["Object"] = Closed(ObjectProperties());
    defs["OverrideEntry"] = Closed(entryProps);
    Json placement = entryProps;
    placement["template"] = Def("AssetPath");
    // The keys are free paths into the template, so the schema for their values goes in
    // "additionalProperties".
    placement["overrides"] = Json{{"type", "object"}, {"additionalProperties", Def("OverrideEntry")}};
    defs["Placement"] = Closed(placement, Json::array({"template"}));
    // The same test as TreeCompiler::DefineObject: having "template" makes it a placement.
    // Anything that is not an object falls to "else" and fails there on its type.
    defs["ObjectOrPlacement"] = Json{{"if", Json{{"type", "object"}, {"required", {"template"}}}},
                                     {"then", Def("Placement")},
                                     {"else", Def("Object")}};
    defs["TemplateFile"] = Closed(Json{{"type", {{"const", "Template"}}},
                                       {"root", Def("ObjectOrPlacement")},
                                       {"$schema", Str()},
                                       {"$comment", Str()}},
                                  Json::array({"type", "root"}));
    defs["SceneFile"] = Closed(Json{{"type", {{"const", "Scene"}}},
                                    {"objects", ArrayOf(Def("ObjectOrPlacement"))},
                                    {"$schema", Str()},
                                    {"$comment", Str()}},
                               Json::array({"type"}));
    defs["ProjectFile"] = Closed(
        Json{{"type", {{"const", "Project"}}},
             {"contentRoot", Str()},
             {"scenes", ArrayOf(Closed(Json{{"name", Str()}, {"path", Def("AssetPath")}},
                                       Json::array({"name", "path"})))},
             {"layers", ArrayOf(Str())},
             {"links", Json{{"type", "object"},
                            {"additionalProperties", Json{{"type", "string"}, {"pattern", "^https://"}}}}},
             {"adConfig", Def("AssetPath")},
             {"settings", Json{{"type", "object"}}},
             {"$schema", Str()},
             {"$comment", Str()}},
        Json::array({"type", "scenes"}));
    const std::vector<std::pair<std::string, Json>> fixed = {
        {"Project", Def("ProjectFile")}, {"Scene", Def("SceneFile")}, {"Template", Def("TemplateFile")}};
    fileCases.insert(fileCases.begin(), fixed.begin(), fixed.end());
    Json schema = ByType(fileCases);
    schema["$schema"] = "http://json-schema.org/draft-07/schema#";
    schema["title"] = "Quillo content file";
    schema["description"] = "Scenes, object templates, data assets and the project file of a content folder";
    schema["definitions"] = std::move(defs);
    return schema;
}

}  // namespace engine
