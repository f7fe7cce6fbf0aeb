#pragma once
// Copies of object templates and of live objects. A copy is built whole before any hook
// runs; references that pointed inside the original point inside the copy, references to
// other objects and to assets stay as they were. Names are kept as authored.
#include "engine/content/AssetRef.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class GameObject;
class Transform;

// A copy of `tmpl` under `parent` (its root keeps the template's local transform), or a root
// of the active scene. Null, with an error logged, when there is no world.
GameObject* Instantiate(const ObjectTemplate& tmpl, Transform* parent = nullptr);
// As above, with the root placed at a world position and rotation.
GameObject* Instantiate(const ObjectTemplate& tmpl, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Copies of a template held by reference; an empty reference logs a warning and answers null.
GameObject* Instantiate(const AssetRef<ObjectTemplate>& tmpl, Transform* parent = nullptr);
GameObject* Instantiate(const AssetRef<ObjectTemplate>& tmpl, const Vector3& position,
                        const Quaternion& rotation, Transform* parent = nullptr);

// A copy of the live object `original` and its subtree (inactive parts included). Without a
// parent the copy is a root at the original's world position, rotation and scale; with one
// it keeps the original's local transform. Components of unregistered types are left out
// with a warning.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

}  // namespace engine
