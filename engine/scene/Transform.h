#pragma once
// Position, rotation and scale of a game object, and the tree of game objects.
// Children are ordered. World values are composed from the parents on demand.
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class Transform final : public Component {
public:
    Transform* parent() const { return m_Parent; }
    // Re-parents; with `keepWorld` the world position, rotation and scale stay as they were.
    // Parenting under a descendant (or itself) is refused with an error.
    void SetParent(Transform* parent, bool keepWorld = true);

    int childCount() const { return static_cast<int>(m_Children.size()); }
    // The child at `index`, or null when out of range.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return m_Children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // Descendant by a "a/b/c" path of names (active or not), or null.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;
    Transform* root();

    const Vector3& localPosition() const { return m_LocalPosition; }
    const Quaternion& localRotation() const { return m_LocalRotation; }
    const Vector3& localScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3& v) { m_LocalPosition = v; }
    void SetLocalRotation(const Quaternion& q) { m_LocalRotation = q; }
    void SetLocalScale(const Vector3& v) { m_LocalScale = v; }
    Vector3 localEulerAngles() const { return m_LocalRotation.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { m_LocalRotation = Quaternion::Euler(e.x, e.y, e.z); }

    Vector3 position() const;
    void SetPosition(const Vector3& world);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e.x, e.y, e.z)); }
    // Scale in world space, composed componentwise (exact without skewing rotations).
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 up() const { return rotation() * Vector3::up; }
    Vector3 right() const { return rotation() * Vector3::right; }

    // Local-to-world of a point / a direction (no scale) and back.
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
    void Translate(const Vector3& delta) { SetPosition(position() + delta); }
    void LookAt(const Vector3& worldTarget, const Vector3& up = Vector3::up);

private:
    friend class GameObject;
    friend class World;
    Transform() = default;
    void Detach();

    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    Vector3 m_LocalPosition{0, 0, 0};
    Quaternion m_LocalRotation{};
    Vector3 m_LocalScale{1, 1, 1};
};

}  // namespace engine
