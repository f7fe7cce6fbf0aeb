/*
 * Registers the physics components by name with the content registry; a static flag makes later
 * calls return at once.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/content/Registry.h"
#include "engine/physics/GroundPlane.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void RegisterPhysicsTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterComponent<Rigidbody>("Rigidbody");
    RegisterComponent<GroundPlane>("GroundPlane");
}

}  // namespace engine
