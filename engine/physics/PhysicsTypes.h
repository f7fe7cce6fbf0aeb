#pragma once
// Registers the physics types that content files name.

namespace engine {

// Rigid bodies and ground planes; calling it again does nothing.
void RegisterPhysicsTypes();

}  // namespace engine
