/*
 * Keeps the parent and child links of the object tree and converts between local and world space.
 * Only local values are stored, so each world read walks up the parents and each world write is
 * first converted into the parent's space. Nothing is cached, which means a moved parent needs no
 * update of its descendants, but deep trees cost more per read.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
// A zero scale cannot be undone; answering 0 keeps infinities and NaN out of the stored values.
float SafeDiv(float a, float b) { return b == 0.f ? 0.f : a / b; }
}  // namespace

void Transform::Detach() {
    if (!m_Parent) return;
    auto& siblings = m_Parent->m_Children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) siblings.erase(it);
    m_Parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == m_Parent) return;
    // IsChildOf also answers true for the transform itself. A cycle would make the upward walks,
    // such as root() and position(), run forever.
    if (parent && (parent == this || parent->IsChildOf(this))) {
        Log::Error("Cannot parent '" + GetName() + "' under its own descendant '" + parent->GetName() + "'");
        return;
    }
    // World values have to be read before Detach, since they are composed through the old parent.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    Detach();
    m_Parent = parent;
    if (parent) {
        // Parents usually get several children: skip the first few regrowths.
        if (parent->m_Children.capacity() == 0) parent->m_Children.reserve(8);
        parent->m_Children.push_back(this);
        gameObject().SetSceneRecursive(parent->gameObject().scene());
    }
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Scale is divided per axis: a world scale of 6 under a parent scale of 2 is stored as 3.
        const Vector3 ps = parent ? parent->lossyScale() : Vector3{1, 1, 1};
        m_LocalScale = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)};
    }
    GameObject& go = gameObject();
    // Whether the object is active in the hierarchy can change with its new ancestors, so the
    // world is told after the links are in place.
    if (go.m_World) go.m_World->OnActiveChanged(go);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return m_Children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!m_Parent) return 0;
    const auto& s = m_Parent->m_Children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_Parent) return;
    auto& s = m_Parent->m_Children;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the removal, so the index refers to the list without this transform. In [A, B,
    // C], moving A to 2 or to 9 gives [B, C, A].
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

// Follows the first child with a matching name at each level and does not go back to try a
// same-named sibling. An empty path answers this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->m_Children) {
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->m_Parent) {
        if (t == other) return true;
    }
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_Parent) t = t->m_Parent;
    return t;
}

// Applies scale, then rotation, then translation, and passes the result up. With no rotation, (1,
// 0, 0) under scale 2 and position (10, 0, 0) becomes (12, 0, 0).
Vector3 Transform::TransformPoint(const Vector3& local) const {
    const Vector3 scaled{local.x * m_LocalScale.x, local.y * m_LocalScale.y, local.z * m_LocalScale.z};
    const Vector3 inParent = m_LocalRotation * scaled + m_LocalPosition;
    return m_Parent ? m_Parent->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint in reverse, from the root down: (12, 0, 0) in that example returns to (1,
// 0, 0).
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    const Vector3 inParent = m_Parent ? m_Parent->InverseTransformPoint(world) : world;
    const Vector3 v = Quaternion::Inverse(m_LocalRotation) * (inParent - m_LocalPosition);
    return {SafeDiv(v.x, m_LocalScale.x), SafeDiv(v.y, m_LocalScale.y), SafeDiv(v.z, m_LocalScale.z)};
}

Vector3 Transform::position() const { return m_Parent ? m_Parent->TransformPoint(m_LocalPosition) : m_LocalPosition; }

void Transform::SetPosition(const Vector3& world) {
    m_LocalPosition = m_Parent ? m_Parent->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const { return m_Parent ? m_Parent->rotation() * m_LocalRotation : m_LocalRotation; }

void Transform::SetRotation(const Quaternion& world) {
    // The parent's inverse goes on the left to cancel the parent factor that rotation() puts
    // there; quaternion products do not commute.
    m_LocalRotation = m_Parent ? Quaternion::Inverse(m_Parent->rotation()) * world : world;
}

Vector3 Transform::lossyScale() const {
    if (!m_Parent) return m_LocalScale;
    const Vector3 p = m_Parent->lossyScale();
    return {p.x * m_LocalScale.x, p.y * m_LocalScale.y, p.z * m_LocalScale.z};
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& upHint) {
    const Vector3 dir = worldTarget - position();
    SetRotation(Quaternion::LookRotation(dir, upHint, rotation()));
}

}  // namespace engine
