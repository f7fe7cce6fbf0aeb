// Turns a template or scene file into an ObjectTree. Two walks over the same JSON: the
// first lays out objects and prototype components (so references may point forwards), the
// second reads field values and resolves references against the finished layout.
#include <algorithm>
#include <map>

#include "engine/content/ContentFiles.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Resources.h"
#include "engine/scene/GameObject.h"

namespace engine {

// Compiles one file per instance: the tree, the ids and the failure flag are filled once and not
// reset. It is also the RefResolver that ReadFields hands to the component readers, so Resolve and
// ResolveOperation are called back from inside the second walk.
class TreeCompiler final : public RefResolver {
public:
    // Keeps references to both arguments, so the file name and the problem list must outlive the
    // compiler.
    TreeCompiler(const std::string& file, std::vector<Problem>& problems)
        : m_File(file), m_Problems(problems) {}

    // Returns null only after a Fatal problem; warnings leave a usable asset with the bad parts
    // skipped. The tree is moved into the asset, so call this once.
    std::shared_ptr<Asset> Run(bool scene, const Json& root);

    // Needs m_Ids and m_Children complete, which holds only once the layout walk is over.
    bool Resolve(std::string_view text, RefKind kind, bool (*accepts)(const Component&), RefTarget& out,
                 std::string& error) override;
    bool ResolveOperation(std::string_view text, std::string_view op, RefTarget& out, const Operation*& found,
                          std::string& error) override;

private:
    enum class Pass { Layout, Fields };
    // Holds the template loaded in the layout walk, so that the second walk uses the very same
    // tree and its object and component counts match.
    struct Placement {
        std::shared_ptr<const ObjectTemplate> tmpl;
    };

    bool Layout() const { return m_Pass == Pass::Layout; }
    // Both walks run the same checks, so warnings are recorded in the first only and appear once.
    // A condition that can arise only while fields are read would be silent here.
    void Warn(const JsonPath& at, std::string msg) {
        if (Layout()) m_Problems.push_back({ProblemLevel::Warning, m_File, at.ToPointer(), std::move(msg)});
    }
    // Returns false so that callers can write `return Fatal(...)`, and that false travels up
    // through the recursion to stop the walk. Unlike Warn, it records in either pass.
    bool Fatal(const JsonPath& at, std::string msg) {
        m_Problems.push_back({ProblemLevel::Error, m_File, at.ToPointer(), std::move(msg)});
        m_Failed = true;
        return false;
    }

    bool Walk(const Json& root, bool scene);
    bool DefineObject(const Json& def, const JsonPath& at, int32_t parent, int depth);
    bool Place(const Json& def, const JsonPath& at, int32_t parent, int depth);
    bool ApplyEntry(const Json& entry, const JsonPath& at, uint32_t target, bool placement);
    void DefineComponent(const Json& entry, const JsonPath& at, uint32_t object);
    bool AddObject(int32_t parent, int depth, const JsonPath& at);
    // Object-level property `key` (name, tag, layer, ...); false when `key` is not one.
    bool ObjectProperty(const std::string& key, const Json& value, const JsonPath& at, uint32_t object);
    void AddId(const Json& value, const JsonPath& at, RefTarget target);
    // Returns null after warning; callers then skip the entry, and do so alike in both walks.
    const ContentType* ComponentType(const Json& entry, const JsonPath& at);
    void ReadFields(uint32_t component, const Json& members, const JsonPath& at, uint32_t object,
                    std::span<const std::string_view> reserved);
    void Finish();

    // Reference lookup.
    bool FindObject(std::string_view text, RefTarget& out, const TypeInfo*& type, std::string& error);
    // `k` is a position in the object's own component list, the same numbering as
    // RefTarget::component, not an index into m_Components.
    ProtoComponent& ComponentOf(uint32_t object, size_t k) {
        return m_Tree.m_Components[m_Tree.m_Objects[object].components[k]];
    }

    const std::string& m_File;
    std::vector<Problem>& m_Problems;
    bool m_Failed = false;
    Pass m_Pass = Pass::Layout;
    ObjectTree m_Tree;
    // Nesting depth per object, parallel to m_Tree.m_Objects; AddObject grows both together.
    std::vector<int> m_Depth;
    // Templates in the order the walk meets them; m_PlacementCursor reads them back in that order.
    std::vector<Placement> m_Placements;
    // The transparent std::less<> lets FindObject look up a string_view without building a string.
    std::map<std::string, RefTarget, std::less<>> m_Ids;
    // Direct children of each object in index order, built by Run between the two walks.
    std::vector<std::vector<uint32_t>> m_Children;
    // Next object, component and placement the second walk will meet. They give the right indices
    // only as long as both walks visit and skip exactly the same entries.
    uint32_t m_ObjectCursor = 0, m_ComponentCursor = 0, m_PlacementCursor = 0;
    ReadContext m_Read;
    // Last component type found by ComponentType, which is null until the first success.
    const ContentType* m_LastType = nullptr;
};

namespace {

// Members of a component entry that DefineComponent and ComponentType handle themselves; passed to
// the type's reader as reserved.
constexpr std::string_view kComponentReserved[] = {"type", "id", "enabled"};
// A patch of a placed component handles only "enabled" itself, so "type" and "id" go to the reader
// like other members.
constexpr std::string_view kPatchReserved[] = {"enabled"};

// Tells ApplyEntry which keys to pass over in the second walk, since the first one consumed them.
// A key added to ObjectProperty belongs here too, or the second walk would look it up as a
// component type name.
bool IsObjectKey(std::string_view k) {
    return k == "name" || k == "id" || k == "tag" || k == "layer" || k == "active" || k == "position" ||
           k == "rotation" || k == "scale" || k == "components" || k == "children" || k == "$comment";
}

// Candidates for the "did you mean" hint; asset types are left out because they cannot be placed
// on an object.
std::vector<std::string> ComponentTypeNames() {
    std::vector<std::string> names;
    for (const TypeInfo* t : TypeRegistry::All()) {
        const ContentType* ct = ContentTypeOf(t);
        if (ct && ct->kind == ContentKind::Component) names.push_back(t->name);
    }
    return names;
}

std::string UnknownType(const std::string& name) {
    std::string msg = "unknown component type '" + name + "'";
    const std::string close = detail::ClosestName(name, ComponentTypeNames());
    if (!close.empty()) msg += " (did you mean '" + close + "'?)";
    return msg;
}

// Index of the object at `path` ("A/B", "" for the root) inside a finished tree with one root.
int32_t FindInTree(const ObjectTree& tree, std::string_view path) {
    // The root's own name is not part of the path: in a template whose root is "Tank" with a child
    // "Gun", the path is "Gun", not "Tank/Gun". Returns -1 if a part has no match.
    if (tree.roots().empty()) return -1;
    int32_t at = static_cast<int32_t>(tree.roots().front());
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        int32_t next = -1;
        // Parents are laid out before their children, so the search can start just past `at`. Of
        // siblings with one name, the first wins.
        for (size_t i = static_cast<size_t>(at) + 1; i < tree.objects().size() && next < 0; ++i) {
            if (tree.objects()[i].parent == at && tree.objects()[i].name == part)
                next = static_cast<int32_t>(i);
        }
        if (next < 0) return -1;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

}  // namespace

std::shared_ptr<Asset> TreeCompiler::Run(bool scene, const Json& root) {
    m_Pass = Pass::Layout;
    if (!Walk(root, scene) || m_Failed) return nullptr;
    // The object list is final after the layout walk; the second walk adds no objects, so these
    // indices stay valid while references are resolved.
    m_Children.assign(m_Tree.m_Objects.size(), {});
    for (uint32_t i = 0; i < m_Tree.m_Objects.size(); ++i) {
        const int32_t p = m_Tree.m_Objects[i].parent;
        if (p >= 0) m_Children[static_cast<size_t>(p)].push_back(i);
    }
    m_Pass = Pass::Fields;
    if (!Walk(root, scene) || m_Failed) return nullptr;
    // Runs last because the second walk is what fills the fixups that get sorted here.
    Finish();
    if (scene) {
        auto asset = std::make_shared<SceneAsset>();
        asset->m_Tree = std::move(m_Tree);
        return asset;
    }
    auto asset = std::make_shared<ObjectTemplate>();
    asset->m_Tree = std::move(m_Tree);
    return asset;
}

bool TreeCompiler::Walk(const Json& root, bool scene) {
    // Both walks start from the first object; without the reset the second would not line up with
    // the layout.
    m_ObjectCursor = m_ComponentCursor = m_PlacementCursor = 0;
    JsonPath top;
    const char* body = scene ? "objects" : "root";
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& k = it.key();
        // Unknown top-level members are only warned about, so the rest of the file still compiles.
        if (k != "type" && k != body && k != "$schema" && k != "$comment") {
            Warn(top.Key(k), "unknown member '" + k + "' of a " + (scene ? "scene" : "template"));
        }
    }
    auto it = root.find(body);
    if (scene) {
        if (it == root.end()) return true;  // an empty scene
        if (!it->is_array())
            return Fatal(top.Key(body), "expected a list of objects, got " + detail::Describe(*it));
        const JsonPath at = top.Key(it.key());
        for (size_t i = 0; i < it->size(); ++i) {
            if (!DefineObject((*it)[i], at.Index(i), -1, 0)) return false;
        }
        return true;
    }
    // Unlike a scene, which may be empty, a template must have a root: placing it and resolving
    // override paths both start from that object.
    if (it == root.end() || !it->is_object())
        return Fatal(top.Key(body), "a template needs a \"root\" object");
    return DefineObject(*it, top.Key(it.key()), -1, 0);
}

// Appends one object with default values. Both limits are checked before anything is changed, and
// objects copied from placed templates count towards them as well.
bool TreeCompiler::AddObject(int32_t parent, int depth, const JsonPath& at) {
    // Top-level objects have depth 0, so the deepest one allowed has depth kMaxObjectDepth - 1.
    if (depth >= detail::kMaxObjectDepth) {
        return Fatal(at, "objects nested deeper than " + std::to_string(detail::kMaxObjectDepth) + " levels");
    }
    if (m_Tree.m_Objects.size() >= detail::kMaxObjects) {
        return Fatal(at, "more than " + std::to_string(detail::kMaxObjects) + " objects in one file");
    }
    ProtoObject o;
    o.name = "GameObject";
    o.parent = parent;
    if (parent < 0) m_Tree.m_Roots.push_back(static_cast<uint32_t>(m_Tree.m_Objects.size()));
    m_Tree.m_Objects.push_back(std::move(o));
    m_Depth.push_back(depth);
    return true;
}

// Lays out or revisits one object and everything below it. A malformed entry is skipped with true
// so its siblings still compile; false means a fatal problem further down.
bool TreeCompiler::DefineObject(const Json& def, const JsonPath& at, int32_t parent, int depth) {
    if (!def.is_object()) {
        Warn(at, "expected an object, got " + detail::Describe(def));
        return true;
    }
    // Tested before any index is taken: Place adds the objects itself and treats the other members
    // as overrides of the template's root.
    if (def.contains("template")) return Place(def, at, parent, depth);
    uint32_t index;
    if (Layout()) {
        if (!AddObject(parent, depth, at)) return false;
        index = static_cast<uint32_t>(m_Tree.m_Objects.size() - 1);
        // The name first, so every later message can name the object.
        if (auto n = def.find("name"); n != def.end()) ObjectProperty("name", *n, at.Key("name"), index);
        for (auto it = def.begin(); it != def.end(); ++it) {
            const std::string& k = it.key();
            if (k == "name" || k == "components" || k == "children" || k == "$comment") continue;
            if (k == "id") {
                AddId(*it, at.Key(k), {static_cast<int32_t>(index), RefTarget::kGameObject});
                continue;
            }
            if (!ObjectProperty(k, *it, at.Key(k), index)) {
                // A key that names a registered type gets an extra hint, as the component was
                // probably written straight on the object.
                Warn(at.Key(k),
                     "object '" + m_Tree.m_Objects[index].name + "': unknown member '" + k + "'" +
                         (TypeRegistry::FindByName(k) ? " (components go in \"components\")" : ""));
            }
        }
    } else {
        // Same depth-first order as AddObject calls in the layout walk. A root with children A and
        // B, where A has a child C, gives root 0, A 1, C 2, B 3 in both walks.
        index = m_ObjectCursor++;
    }
    // Components come before children in both walks; the component cursor depends on this order.
    if (auto c = def.find("components"); c != def.end()) {
        const JsonPath cat = at.Key(c.key());
        if (!c->is_array())
            Warn(cat, "expected a list of components, got " + detail::Describe(*c));
        else
            for (size_t i = 0; i < c->size(); ++i) DefineComponent((*c)[i], cat.Index(i), index);
    }
    if (auto ch = def.find("children"); ch != def.end()) {
        const JsonPath cat = at.Key(ch.key());
        if (!ch->is_array()) {
            Warn(cat, "expected a list of objects, got " + detail::Describe(*ch));
        } else {
            for (size_t i = 0; i < ch->size(); ++i) {
                // Passing the index rather than a reference matters here, since the recursion may
                // grow and move m_Objects.
                if (!DefineObject((*ch)[i], cat.Index(i), static_cast<int32_t>(index), depth + 1))
                    return false;
            }
        }
    }
    return true;
}

// Called only in the layout walk, both for new objects and for overrides of placed ones. True
// means the key was recognised, even if its value was rejected with a warning; on false the caller
// decides what else the key could be.
bool TreeCompiler::ObjectProperty(const std::string& key, const Json& value, const JsonPath& at,
                                  uint32_t object) {
    ProtoObject& o = m_Tree.m_Objects[object];
    ReadContext ctx;
    ctx.file = &m_File;
    ctx.problems = &m_Problems;
    ctx.ownerName = o.name;
    ctx.fieldName = key;
    if (key == "name") {
        // Read into a local so that a rejected name leaves the old one: "GameObject" for a new
        // object, the template's name for a placed one. A '/' would make the object unreachable,
        // as paths are split there.
        std::string name;
        if (ReadValue(value, name, ctx, at)) {
            if (name.empty() || name.find('/') != std::string::npos)
                Warn(at, "object names are not empty and have no '/'");
            else
                o.name = std::move(name);
        }
    } else if (key == "tag") {
        ReadValue(value, o.tag, ctx, at);
    } else if (key == "layer") {
        // A layer is given by name or by number. A name without a match, or a number outside
        // 0..31, leaves the current layer as it was.
        if (value.is_string()) {
            const int layer = Layers::NameToLayer(value.get_ref<const std::string&>());
            if (layer < 0)
                Warn(at, "object '" + o.name + "': unknown layer " + value.dump() +
                             " (the project file names the layers)");
            else
                o.layer = layer;
        } else {
            int layer = 0;
            if (ReadValue(value, layer, ctx, at)) {
                if (layer < 0 || layer > 31)
                    Warn(at, "object '" + o.name + "': layer " + value.dump() + " is not in 0..31");
                else
                    o.layer = layer;
            }
        }
    } else if (key == "active") {
        ReadValue(value, o.active, ctx, at);
    } else if (key == "position") {
        ReadValue(value, o.position, ctx, at);
    } else if (key == "rotation") {
        ReadValue(value, o.rotation, ctx, at);
    } else if (key == "scale") {
        ReadValue(value, o.scale, ctx, at);
    } else {
        return false;
    }
    return true;
}

// Registers an id as the target of "#id" references. An id that is rejected is simply missing, so
// references to it fail later in the second walk.
void TreeCompiler::AddId(const Json& value, const JsonPath& at, RefTarget target) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
        Warn(at, "expected an id text, got " + detail::Describe(value));
        return;
    }
    const std::string& id = value.get_ref<const std::string&>();
    // These characters have a meaning in reference text: ':' starts a type name, '/' separates
    // path parts and '#' marks an id.
    if (id.find_first_of(":/#") != std::string::npos) {
        Warn(at, "id '" + id + "' may not contain ':', '/' or '#'");
        return;
    }
    // emplace keeps the existing entry, so the first use of an id wins.
    if (!m_Ids.emplace(id, target).second) Warn(at, "id '" + id + "' is used twice in this file");
}

// Finds the type of a component entry, or warns and returns null for a non-object, a missing or
// non-text "type", an unknown name or an asset type.
const ContentType* TreeCompiler::ComponentType(const Json& entry, const JsonPath& at) {
    if (!entry.is_object()) {
        Warn(at, "expected a component {\"type\": ..., fields}, got " + detail::Describe(entry));
        return nullptr;
    }
    auto t = entry.find("type");
    if (t == entry.end() || !t->is_string()) {
        Warn(at.Key("type"), "a component needs a \"type\"");
        return nullptr;
    }
    const std::string& name = t->get_ref<const std::string&>();
    // Neighbouring components are often of one type: skip the registry lookup then.
    if (m_LastType && name == m_LastType->info->name) return m_LastType;
    const ContentType* ct = ContentTypeOf(TypeRegistry::FindByName(name));
    // Gets its own message because the general one would call Transform unknown, though objects do
    // have one.
    if (name == "Transform" && !ct) {
        Warn(at.Key("type"),
             "a second Transform: every object has one already; set \"position\", \"rotation\" and "
             "\"scale\" on the object");
        return nullptr;
    }
    if (!ct || ct->kind != ContentKind::Component) {
        Warn(at.Key("type"), ct ? "'" + name + "' is an asset type, not a component" : UnknownType(name));
        return nullptr;
    }
    m_LastType = ct;
    return ct;
}

// The layout walk creates the prototype and its place in the tree; the second walk fills the
// fields of that same prototype.
void TreeCompiler::DefineComponent(const Json& entry, const JsonPath& at, uint32_t object) {
    const ContentType* ct = ComponentType(entry, at);
    if (!ct) return;
    if (Layout()) {
        const auto index = static_cast<uint32_t>(m_Tree.m_Components.size());
        ProtoComponent pc;
        pc.type = ct;
        pc.prototype = ct->createComponent();
        pc.source = at.ToPointer();
        // "enabled" belongs to the ProtoComponent, not to the component's own fields, so it is
        // read here and reserved in ReadFields.
        if (auto e = entry.find("enabled"); e != entry.end()) {
            ReadContext ctx;
            ctx.file = &m_File;
            ctx.problems = &m_Problems;
            ctx.ownerName = m_Tree.m_Objects[object].name;
            ctx.typeName = ct->info->name;
            ctx.fieldName = "enabled";
            ReadValue(*e, pc.enabled, ctx, at.Key("enabled"));
        }
        m_Tree.m_Components.push_back(std::move(pc));
        auto& list = m_Tree.m_Objects[object].components;
        if (auto id = entry.find("id"); id != entry.end()) {
            // list.size() is taken before the push below, so it is this component's position: the
            // third component on object 4 gets the target {4, 2}.
            AddId(*id, at.Key("id"), {static_cast<int32_t>(object), static_cast<int32_t>(list.size())});
        }
        list.push_back(index);
        return;
    }
    // The cursor moves only for entries that passed ComponentType, which are exactly those the
    // layout walk stored.
    ReadFields(m_ComponentCursor++, entry, at, object, kComponentReserved);
}

// `component` indexes m_Components. `members` must be a JSON object, which both callers have
// checked. Used for new components and for patches of placed ones, the latter writing over the
// copied values.
void TreeCompiler::ReadFields(uint32_t component, const Json& members, const JsonPath& at, uint32_t object,
                              std::span<const std::string_view> reserved) {
    ProtoComponent& pc = m_Tree.m_Components[component];
    ReadContext& ctx = m_Read;  // kept between components so its buffers are reused
    ctx.file = &m_File;
    ctx.problems = &m_Problems;
    ctx.ownerName = m_Tree.m_Objects[object].name;
    ctx.typeName = pc.type->info->name;
    ctx.fieldName = {};
    ctx.refs = this;
    // The context is shared between components, so entries left from the previous one must go
    // before this read.
    ctx.pendingRefs.clear();
    pc.type->read(pc.type->Self(*pc.prototype), members.get_ref<const Json::object_t&>(), ctx, at, &pc.fixups,
                  reserved);
}

// Flattens a template into this tree: its objects and components are copied in, then the placing
// entry and its "overrides" are applied on top. The result no longer depends on the template for
// its objects. A template that cannot be loaded is fatal, unlike most bad values.
bool TreeCompiler::Place(const Json& def, const JsonPath& at, int32_t parent, int depth) {
    const JsonPath tat = at.Key("template");
    const ObjectTemplate* tmpl = nullptr;
    uint32_t base;
    if (Layout()) {
        const Json& path = def["template"];
        if (!path.is_string())
            return Fatal(tat, "expected the path of a template, got " + detail::Describe(path));
        std::string error;
        auto asset = detail::LoadForFile(path.get_ref<const std::string&>(),
                                         TypeRegistry::Find(typeid(ObjectTemplate)), error);
        if (!asset)
            return Fatal(tat, "cannot place template '" + path.get_ref<const std::string&>() + "': " + error);
        auto typed = std::static_pointer_cast<const ObjectTemplate>(asset);
        // The raw pointer stays valid after the move below, because m_Placements takes over the
        // ownership.
        tmpl = typed.get();
        m_Placements.push_back({std::move(typed)});
        const ObjectTree& tree = tmpl->tree();
        base = static_cast<uint32_t>(m_Tree.m_Objects.size());
        for (const ProtoObject& src : tree.objects()) {
            // Template indices are shifted by `base`. With base 5, template object 2 under object
            // 0 becomes object 7 under object 5, while the template's root goes under `parent`.
            const int32_t p = src.parent < 0 ? parent : static_cast<int32_t>(base) + src.parent;
            // A placement at depth 2 gives the template's root depth 2 and its children 3.
            // m_Depth[p] exists already because parents precede children.
            const int d = src.parent < 0 ? depth : m_Depth[static_cast<size_t>(p)] + 1;
            if (!AddObject(p, d, at)) return false;
            ProtoObject& o = m_Tree.m_Objects.back();
            // The copy below overwrites the parent with the template's own index, so the shifted
            // one is saved and put back.
            const int32_t keepParent = o.parent;
            o = src;
            o.parent = keepParent;
            // The copied list holds indices into the template's component array; it is rebuilt
            // with indices into this tree.
            o.components.clear();
            for (uint32_t ci : src.components) {
                const ProtoComponent& from = tree.components()[ci];
                ProtoComponent pc;
                pc.type = from.type;
                pc.enabled = from.enabled;
                // A fresh prototype with copied field values, so overrides in this file do not
                // write into the template shared with other users.
                pc.prototype = from.type->createComponent();
                from.type->copyFields(pc.type->Self(*pc.prototype), tree.FieldAddresses(from));
                pc.fixups = from.fixups;
                pc.source = at.ToPointer();
                // Only the object index needs shifting: component positions are relative to their
                // object, and the copy keeps their order.
                for (RefFixup& f : pc.fixups) f.target.object += static_cast<int32_t>(base);
                o.components.push_back(static_cast<uint32_t>(m_Tree.m_Components.size()));
                m_Tree.m_Components.push_back(std::move(pc));
            }
        }
    } else {
        tmpl = m_Placements[m_PlacementCursor++].tmpl.get();
        // The copies were made in the layout walk, so the second walk just steps over them. With 3
        // objects in the template and the cursor at 5, base is 5 and the next object defined in
        // this file is 8.
        base = m_ObjectCursor;
        m_ObjectCursor += static_cast<uint32_t>(tmpl->tree().objects().size());
        m_ComponentCursor += static_cast<uint32_t>(tmpl->tree().components().size());
    }
    // A template's root is its first object, so `base` is the placed root.
    if (!ApplyEntry(def, at, base, true)) return false;
    auto ov = def.find("overrides");
    if (ov == def.end()) return true;
    const JsonPath oat = at.Key("overrides");
    if (!ov->is_object()) {
        Warn(oat,
             "expected an object of \"Path/In/Template\": {...} overrides, got " + detail::Describe(*ov));
        return true;
    }
    for (auto it = ov->begin(); it != ov->end(); ++it) {
        const JsonPath eat = oat.Key(it.key());
        // Looks in the template's own tree, so paths use the names the template gives, even for
        // objects renamed by this file, and cannot reach objects added here. An empty path means
        // the root.
        const int32_t k = FindInTree(tmpl->tree(), it.key());
        if (k < 0) {
            Warn(eat, "template '" + tmpl->path() + "' has no object at '" + it.key() + "'");
            continue;
        }
        if (!ApplyEntry(*it, eat, base + static_cast<uint32_t>(k), false)) return false;
    }
    return true;
}

// Applies overrides to an object that already exists: object properties, an id, extra components
// and children, and patches keyed by component type. `placement` is true for the entry that holds
// "template" itself; elsewhere "template" and "overrides" are unknown members.
bool TreeCompiler::ApplyEntry(const Json& entry, const JsonPath& at, uint32_t target, bool placement) {
    if (!entry.is_object()) {
        Warn(at, "expected an object of overrides, got " + detail::Describe(entry));
        return true;
    }
    // The name goes first so that later messages use the new one.
    if (Layout()) {
        if (auto n = entry.find("name"); n != entry.end()) ObjectProperty("name", *n, at.Key("name"), target);
    }
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& k = it.key();
        const JsonPath kat = at.Key(k);
        if (k == "$comment" || k == "name" || (placement && (k == "template" || k == "overrides"))) continue;
        if (k == "id") {
            if (Layout()) AddId(*it, kat, {static_cast<int32_t>(target), RefTarget::kGameObject});
            continue;
        }
        if (k == "components") {
            if (!it->is_array())
                Warn(kat, "expected a list of components to add, got " + detail::Describe(*it));
            else
                for (size_t i = 0; i < it->size(); ++i) DefineComponent((*it)[i], kat.Index(i), target);
            continue;
        }
        if (k == "children") {
            if (!it->is_array()) {
                Warn(kat, "expected a list of objects to add, got " + detail::Describe(*it));
                continue;
            }
            for (size_t i = 0; i < it->size(); ++i) {
                if (!DefineObject((*it)[i], kat.Index(i), static_cast<int32_t>(target),
                                  m_Depth[target] + 1)) {
                    return false;
                }
            }
            continue;
        }
        // In the layout walk a known property is applied here; other keys fall through to the
        // component lookup in both walks.
        if (Layout() && ObjectProperty(k, *it, kat, target)) continue;
        if (!Layout() && IsObjectKey(k)) continue;
        // A component type: patch the first component of that type on the object.
        const TypeInfo* type = TypeRegistry::FindByName(k);
        const ContentType* ct = ContentTypeOf(type);
        if (!ct || ct->kind != ContentKind::Component) {
            Warn(kat,
                 "object '" + m_Tree.m_Objects[target].name + "': " +
                     (type ? "'" + k + "' is not a component type" : "unknown member: " + UnknownType(k)));
            continue;
        }
        int32_t found = -1;
        const auto& comps = m_Tree.m_Objects[target].components;
        for (size_t i = 0; i < comps.size() && found < 0; ++i) {
            // IsA also matches derived types, so a key naming a base type patches the first
            // component derived from it.
            if (m_Tree.m_Components[comps[i]].type->info->IsA(*type)) found = static_cast<int32_t>(comps[i]);
        }
        if (found < 0) {
            Warn(kat, "object '" + m_Tree.m_Objects[target].name + "' has no " + k + " to override");
            continue;
        }
        if (!it->is_object()) {
            Warn(kat, "expected an object of fields, got " + detail::Describe(*it));
            continue;
        }
        ProtoComponent& pc = m_Tree.m_Components[static_cast<size_t>(found)];
        // Split as in DefineComponent: "enabled" in the layout walk, the fields in the second,
        // when references can be resolved.
        if (Layout()) {
            if (auto e = it->find("enabled"); e != it->end()) {
                ReadContext ctx;
                ctx.file = &m_File;
                ctx.problems = &m_Problems;
                ctx.ownerName = m_Tree.m_Objects[target].name;
                ctx.typeName = k;
                ctx.fieldName = "enabled";
                ReadValue(*e, pc.enabled, ctx, kat.Key("enabled"));
            }
        } else {
            ReadFields(static_cast<uint32_t>(found), *it, kat, target, kPatchReserved);
        }
    }
    return true;
}

// Orders each component's fixups by field, then leaf: (2,0), (0,1), (0,0) becomes (0,0), (0,1),
// (2,0). It also gathers the field addresses of all components in one shared array.
void TreeCompiler::Finish() {
    for (ProtoComponent& pc : m_Tree.m_Components) {
        std::sort(pc.fixups.begin(), pc.fixups.end(), [](const RefFixup& a, const RefFixup& b) {
            return a.field != b.field ? a.field < b.field : a.leaf < b.leaf;
        });
        // Taken before collecting, so it marks where this component's addresses start: if the
        // first component adds 3, the second starts at 3.
        pc.firstField = static_cast<uint32_t>(m_Tree.m_FieldAddresses.size());
        pc.type->collectFields(pc.type->Self(*pc.prototype), m_Tree.m_FieldAddresses);
    }
}

// ---------------------------------------------------------------- references

bool TreeCompiler::FindObject(std::string_view text, RefTarget& out, const TypeInfo*& type,
                              std::string& error) {
    // Splits "object:Type", where the object is "#id" or a path. "Tank/Gun:Weapon" gives the
    // object at Tank/Gun and the type Weapon; without a colon `type` stays null. Whether the
    // object has such a component is left to the callers.
    type = nullptr;
    std::string_view base = text;
    if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
        base = text.substr(0, colon);
        const std::string_view typeName = text.substr(colon + 1);
        type = TypeRegistry::FindByName(typeName);
        if (!type) {
            error = UnknownType(std::string(typeName));
            return false;
        }
    }
    if (base.empty()) {
        error = "empty reference";
        return false;
    }
    // An id may name a component, and then `out` carries its position as well; a path yields only
    // an object.
    if (base.front() == '#') {
        auto it = m_Ids.find(base.substr(1));
        if (it == m_Ids.end()) {
            error = "no object or component with id '" + std::string(base.substr(1)) + "' in this file";
            return false;
        }
        out = it->second;
        return true;
    }
    // A path of names from the file's top-level objects.
    int32_t at = -1;
    // Unlike override paths, this one begins with the name of a top-level object, so a template's
    // root has to be named. `walked` collects the matched part for the error text.
    std::string_view rest = base;
    std::string walked;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        int32_t next = -1;
        // A negative `at` means that nothing has matched yet, so the first part is looked up among
        // the roots and later parts among direct children. The first of equal names wins.
        if (at < 0) {
            for (uint32_t r : m_Tree.m_Roots) {
                if (m_Tree.m_Objects[r].name == part) {
                    next = static_cast<int32_t>(r);
                    break;
                }
            }
        } else {
            for (uint32_t c : m_Children[static_cast<size_t>(at)]) {
                if (m_Tree.m_Objects[c].name == part) {
                    next = static_cast<int32_t>(c);
                    break;
                }
            }
        }
        if (next < 0) {
            error = walked.empty() ? "no top-level object named '" + std::string(part) + "' in this file"
                                   : "no object '" + std::string(part) + "' under '" + walked + "'";
            return false;
        }
        if (!walked.empty()) walked += '/';
        walked += part;
        at = next;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    out = {at, RefTarget::kGameObject};
    return true;
}

// Turns reference text into a target for a field of the given kind. On failure it sets `error`,
// leaves `out` alone and returns false.
bool TreeCompiler::Resolve(std::string_view text, RefKind kind, bool (*accepts)(const Component&),
                           RefTarget& out, std::string& error) {
    RefTarget t;
    const TypeInfo* type = nullptr;
    if (!FindObject(text, t, type, error)) return false;
    const std::string& objName = m_Tree.m_Objects[static_cast<size_t>(t.object)].name;
    // Objects and transforms need no component choice, so a component's id here yields the object
    // that holds it. A type suffix is not matched against the object, but must still name a
    // registered type.
    if (kind == RefKind::GameObject || kind == RefKind::Transform) {
        out = {t.object, kind == RefKind::GameObject ? RefTarget::kGameObject : RefTarget::kTransform};
        return true;
    }
    // A component fits if it matches the written type, if there is one, and the field's own
    // `accepts` test, which runs on the prototype instance.
    auto fits = [&](const ProtoComponent& pc) {
        return (!type || pc.type->info->IsA(*type)) && (!accepts || accepts(*pc.prototype));
    };
    const auto& comps = m_Tree.m_Objects[static_cast<size_t>(t.object)].components;
    // An id on a component pins that one: if it does not fit, this is an error and no sibling is
    // tried instead.
    if (t.component >= 0) {
        if (!fits(ComponentOf(static_cast<uint32_t>(t.object), static_cast<size_t>(t.component)))) {
            error = "component '" + std::string(text) + "' (a " +
                    ComponentOf(static_cast<uint32_t>(t.object), static_cast<size_t>(t.component))
                        .type->info->name +
                    ") does not fit this field";
            return false;
        }
        out = t;
        return true;
    }
    // Without a pinned component, the first fitting one in list order is taken, so the order of
    // components in the file can decide the target.
    for (size_t k = 0; k < comps.size(); ++k) {
        if (fits(ComponentOf(static_cast<uint32_t>(t.object), k))) {
            out = {t.object, static_cast<int32_t>(k)};
            return true;
        }
    }
    error = "object '" + objName + "' has no " + (type ? type->name : std::string("component")) +
            " that fits this field";
    return false;
}

// Like Resolve, but picks the first component that has operation `op`, among those left by a
// component id or a type suffix. `out` and `found` are set only on success.
bool TreeCompiler::ResolveOperation(std::string_view text, std::string_view op, RefTarget& out,
                                    const Operation*& found, std::string& error) {
    RefTarget t;
    const TypeInfo* type = nullptr;
    if (!FindObject(text, t, type, error)) return false;
    const auto object = static_cast<uint32_t>(t.object);
    const auto& comps = m_Tree.m_Objects[object].components;
    std::vector<std::string> known;
    for (size_t k = 0; k < comps.size(); ++k) {
        if (t.component >= 0 && static_cast<int32_t>(k) != t.component) continue;
        const TypeInfo* info = ComponentOf(object, k).type->info;
        if (type && !info->IsA(*type)) continue;
        if (const Operation* o = info->FindOperation(op)) {
            out = {t.object, static_cast<int32_t>(k)};
            found = o;
            return true;
        }
        // Gathers operation names, base types included, from the components that were searched, to
        // suggest a close one in the error.
        for (const TypeInfo* b = info; b; b = b->base) {
            for (const Operation& o : b->operations) known.push_back(o.name);
        }
    }
    error = "no component of '" + m_Tree.m_Objects[object].name + "'" +
            (type ? " of type " + type->name : "") + " has an operation '" + std::string(op) + "'";
    const std::string close = detail::ClosestName(op, known);
    if (!close.empty()) error += " (did you mean '" + close + "'?)";
    return false;
}

namespace detail {

// Uses a new compiler for each call, so no ids or cursors carry over between files. Returns null
// on a fatal problem; warnings may be in `problems` even when an asset is returned.
std::shared_ptr<Asset> CompileTree(bool scene, const Json& root, const std::string& file,
                                   std::vector<Problem>& problems) {
    TreeCompiler compiler(file, problems);
    return compiler.Run(scene, root);
}

}  // namespace detail

}  // namespace engine
