/*
 * Builds copies of object templates and of live object subtrees in two phases: first create every
 * object and component, then patch the references between them. Templates go through
 * ObjectTree::Construct, which finds reference targets by index; live objects go through
 * CloneTree, which finds them in a map from original to copy. Both leave the new objects
 * unactivated, so the callers can place the root and then hand it to World::Activate. Without a
 * current world nothing is created and the result is null or empty.
 */
#include "engine/content/Instantiate.h"

#include <map>

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

// Callback for applyFixups; `context` must be the `made` vector that Construct filled, indexed
// like the template's objects. An object or component index past the end gives null.
Object* ResolveBuilt(const void* context, const RefTarget& t) {
    const auto& made = *static_cast<const std::vector<GameObject*>*>(context);
    if (t.object < 0 || static_cast<size_t>(t.object) >= made.size()) return nullptr;
    GameObject* go = made[static_cast<size_t>(t.object)];
    if (t.component == RefTarget::kGameObject) return go;
    if (t.component == RefTarget::kTransform) return &go->transform();
    // Component 0 of the template therefore lands on k = 1, the first slot after the transform.
    const size_t k = static_cast<size_t>(t.component) + 1;  // [0] is the transform
    return k < go->components().size() ? go->components()[k] : nullptr;
}

// Callback for remapRefs; `context` is CloneTree's map. A pointer without an entry comes back
// unchanged, which is how references to outside objects and assets survive the copy.
Object* RemapCloned(const void* context, Object* original) {
    const auto& map = *static_cast<const std::map<const Object*, Object*>*>(context);
    auto it = map.find(original);
    return it == map.end() ? original : it->second;
}

World* NeedWorld(const char* what) {
    World* w = World::Current();
    if (!w) Log::Error(std::string("Instantiate with no world: ") + what);
    return w;
}

}  // namespace

// Fills `made` with one object per template object, in the same order, and leaves activation to
// the caller. Returns false, with `made` untouched, when there is no world.
bool ObjectTree::Construct(Transform* parent, std::vector<GameObject*>& made) const {
    World* w = NeedWorld("template");
    if (!w) return false;
    made.assign(m_Objects.size(), nullptr);
    for (size_t i = 0; i < m_Objects.size(); ++i) {
        const ProtoObject& po = m_Objects[i];
        // A parent must come before its children in m_Objects, because its entry in `made` is read
        // here: object 2 with parent 0 needs made[0] already set. A negative parent marks a root,
        // which goes under the caller's `parent`.
        Transform* p = po.parent < 0 ? parent : &made[static_cast<size_t>(po.parent)]->transform();
        GameObject* go = w->CreateDeferred(po.name, p);
        if (po.tag != "Untagged") go->SetTag(po.tag);
        go->SetLayer(po.layer);
        if (!po.active) go->SetActive(false);
        Transform& t = go->transform();
        t.SetLocalPosition(po.position);
        t.SetLocalRotation(po.rotation);
        t.SetLocalScale(po.scale);
        for (uint32_t ci : po.components) {
            const ProtoComponent& pc = m_Components[ci];
            std::unique_ptr<Component> c = pc.type->createComponent();
            pc.type->copyFields(pc.type->Self(*c), FieldAddresses(pc));
            // The enabled flag is set before the component joins the object, so it is already in
            // place at activation.
            if (!pc.enabled) c->SetEnabled(false);
            go->AddComponent(std::move(c), pc.type->hookMask, pc.type->info);
        }
        made[i] = go;
    }
    // Every object exists now, so references may point anywhere in the copy.
    for (size_t i = 0; i < m_Objects.size(); ++i) {
        const auto& comps = made[i]->components();
        const auto& protos = m_Objects[i].components;
        for (size_t k = 0; k < protos.size(); ++k) {
            const ProtoComponent& pc = m_Components[protos[k]];
            if (pc.fixups.empty()) continue;
            // The k + 1 relies on components having been added in template order behind the
            // transform, so protos[0] matches comps[1].
            pc.type->applyFixups(pc.type->Self(*comps[k + 1]), pc.fixups.data(),
                                 pc.fixups.data() + pc.fixups.size(), &ResolveBuilt, &made);
        }
    }
    return true;
}

// Constructs the whole tree, then activates the roots one by one in m_Roots order.
std::vector<GameObject*> ObjectTree::Build(Transform* parent) const {
    std::vector<GameObject*> made;
    if (!Construct(parent, made)) return {};
    std::vector<GameObject*> roots;
    roots.reserve(m_Roots.size());
    for (uint32_t r : m_Roots) roots.push_back(made[r]);
    // Handles are taken before the first activation, since a raw pointer could not show that its
    // object has since been destroyed.
    std::vector<Ref<GameObject>> alive(roots.begin(), roots.end());
    World* w = World::Current();
    for (const Ref<GameObject>& r : alive) {
        if (GameObject* go = r.Get()) w->Activate(go);  // an earlier root's hooks may destroy a later one
    }
    return roots;
}

GameObject* Instantiate(const ObjectTemplate& tmpl, Transform* parent) {
    std::vector<GameObject*> roots = tmpl.tree().Build(parent);
    // Only the first root is handed back; an empty result covers both a missing world and a
    // template without roots.
    return roots.empty() ? nullptr : roots.front();
}

GameObject* Instantiate(const ObjectTemplate& tmpl, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    const ObjectTree& tree = tmpl.tree();
    std::vector<GameObject*> made;
    // Checking the roots first means a rootless template creates nothing, and that front() below
    // is valid.
    if (tree.roots().empty() || !tree.Construct(parent, made)) return nullptr;
    GameObject* root = made[tree.roots().front()];
    // The world placement replaces the template's local position and rotation, while its scale
    // stays. It comes before Activate so that hooks already see the final place.
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
    World::Current()->Activate(root);
    return root;
}

GameObject* Instantiate(const AssetRef<ObjectTemplate>& tmpl, Transform* parent) {
    if (!tmpl) {
        Log::Warning("Instantiate of an empty template reference");
        return nullptr;
    }
    return Instantiate(*tmpl, parent);
}

GameObject* Instantiate(const AssetRef<ObjectTemplate>& tmpl, const Vector3& position,
                        const Quaternion& rotation, Transform* parent) {
    if (!tmpl) {
        Log::Warning("Instantiate of an empty template reference");
        return nullptr;
    }
    return Instantiate(*tmpl, position, rotation, parent);
}

namespace {

// Copies `original` and its descendants without activating them, and returns the new root, or null
// when there is no world.
GameObject* CloneTree(const GameObject& original, Transform* parent) {
    World* w = NeedWorld(original.name().c_str());
    if (!w) return nullptr;
    std::vector<const GameObject*> sources;
    std::vector<const GameObject*> stack{&original};
    while (!stack.empty()) {
        const GameObject* s = stack.back();
        stack.pop_back();
        sources.push_back(s);
        const auto& ch = s->transform().children();
        // Children are pushed in reverse so they pop in sibling order. A root with children A and
        // B, where A has child A1, is listed as root, A, A1, B: parents precede children and
        // siblings keep their order.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    std::map<const Object*, Object*> map;
    std::vector<std::pair<Component*, const ContentType*>> cloned;
    GameObject* root = nullptr;
    std::vector<const void*> addresses;
    for (const GameObject* s : sources) {
        Transform* p = parent;
        // The parent's transform is already in the map because `sources` lists parents first; at()
        // would throw if that order were broken.
        if (s != &original) p = static_cast<Transform*>(map.at(s->transform().parent()));
        GameObject* go = w->CreateDeferred(s->name(), p);
        if (!root) root = go;
        go->SetTag(s->tag());
        go->SetLayer(s->layer());
        if (!s->activeSelf()) go->SetActive(false);
        Transform& t = go->transform();
        const Transform& from = s->transform();
        // A copy without a parent has no ancestors to supply their share of the transform, so the
        // world values become its local ones.
        if (s == &original && !parent) {
            t.SetLocalPosition(from.position());
            t.SetLocalRotation(from.rotation());
            t.SetLocalScale(from.lossyScale());
        } else {
            t.SetLocalPosition(from.localPosition());
            t.SetLocalRotation(from.localRotation());
            t.SetLocalScale(from.localScale());
        }
        map[s] = go;
        // The transform gets its own entry, both for the parent lookup above and for references
        // that point at a transform instead of its object.
        map[&from] = &t;
        const auto& comps = s->components();
        // Starts at 1 because slot 0 is the transform, which the new object already has.
        for (size_t k = 1; k < comps.size(); ++k) {
            const Component& c = *comps[k];
            const ContentType* ct = ContentTypeOf(c.GetTypeInfo());
            if (!ct || ct->kind != ContentKind::Component) {
                Log::Warning("Instantiate: component " + std::to_string(k) + " of '" + s->name() +
                             "' has an unregistered type and is left out of the copy");
                continue;
            }
            std::unique_ptr<Component> copy = ct->createComponent();
            addresses.clear();
            ct->collectFields(ct->Self(c), addresses);
            // The source's field addresses feed the same copyFields that templates use. References
            // copied here still point at the originals until the remap at the end.
            ct->copyFields(ct->Self(*copy), addresses.data());
            if (!c.enabled()) copy->SetEnabled(false);
            Component* added = go->AddComponent(std::move(copy), ct->hookMask, ct->info);
            map[&c] = added;
            cloned.emplace_back(added, ct);
        }
    }
    // Runs after all objects are copied, since a component may refer to one that comes later in
    // `sources`.
    for (auto& [c, ct] : cloned) ct->remapRefs(ct->Self(*c), &RemapCloned, &map);
    return root;
}

}  // namespace

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    GameObject* root = CloneTree(original, parent);
    if (root) World::Current()->Activate(root);
    return root;
}

GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    GameObject* root = CloneTree(original, parent);
    if (!root) return nullptr;
    // Overrides the placement CloneTree chose but keeps its scale: the original's world scale
    // without a parent, its local scale with one.
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
    World::Current()->Activate(root);
    return root;
}

}  // namespace engine
