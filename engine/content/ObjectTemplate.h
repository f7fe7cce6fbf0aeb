#pragma once
// Object templates and scenes, parsed and ready to build: a flat list of objects (parents
// before children) with prototype components holding the authored field values, and the
// same-file references recorded as fixups so each copy points into itself.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/ContentType.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class GameObject;
class Transform;

struct ProtoObject {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vector3 position{0, 0, 0};
    Quaternion rotation{};
    Vector3 scale{1, 1, 1};
    int32_t parent = -1;               // index of the parent in the list; -1 for a root
    std::vector<uint32_t> components;  // indices into the component list, in order
};

struct ProtoComponent {
    const ContentType* type = nullptr;
    std::unique_ptr<Component> prototype;  // never attached: holds the authored values
    uint32_t firstField = 0;               // its field addresses in the tree's list
    std::vector<RefFixup> fixups;          // sorted by (field, leaf)
    bool enabled = true;
    // JSON Pointer of its definition in the file this tree was read from (for components
    // copied from a placed template: of the placement), so checks can name the spot.
    std::string source;
};

class ObjectTree {
public:
    ObjectTree() = default;
    ObjectTree(ObjectTree&&) = default;
    ObjectTree& operator=(ObjectTree&&) = default;

    const std::vector<ProtoObject>& objects() const { return m_Objects; }
    const std::vector<ProtoComponent>& components() const { return m_Components; }
    // Indices of the root objects, in file order.
    const std::vector<uint32_t>& roots() const { return m_Roots; }
    // Addresses of the fields of a prototype, in visit order (for copying them).
    const void* const* FieldAddresses(const ProtoComponent& pc) const {
        return m_FieldAddresses.data() + pc.firstField;
    }

    // Builds every object in the current world (roots under `parent`, or in the active scene),
    // points same-file references into the copy, then runs the creation hooks depth-first.
    // Returns the roots (empty with an error logged when there is no world).
    std::vector<GameObject*> Build(Transform* parent) const;
    // The first half of Build: creates every object (one entry of `made` per object, in list
    // order) and points references into the copy, without running hooks; World::Activate on
    // the roots finishes. False with an error logged when there is no world.
    bool Construct(Transform* parent, std::vector<GameObject*>& made) const;

private:
    friend class TreeCompiler;
    std::vector<ProtoObject> m_Objects;
    std::vector<ProtoComponent> m_Components;
    std::vector<uint32_t> m_Roots;
    std::vector<const void*> m_FieldAddresses;  // of every prototype, one block each
};

// An object template: one root object with its children, placed by Instantiate.
class ObjectTemplate final : public Asset {
public:
    const ObjectTree& tree() const { return m_Tree; }

private:
    friend class TreeCompiler;
    ObjectTree m_Tree;
};

// A scene: root objects built into the active scene when it loads.
class SceneAsset final : public Asset {
public:
    const ObjectTree& tree() const { return m_Tree; }

private:
    friend class TreeCompiler;
    ObjectTree m_Tree;
};

}  // namespace engine
