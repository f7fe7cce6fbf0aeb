#include "engine/content/EngineTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Registry.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UiTypes.h"

namespace engine {

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // Object-level data (name, tag, layer, active, transform) is read by the template loader
    // itself; Transform is registered so references can name it.
    RegisterType<Transform>("Transform");
    RegisterAsset<ObjectTemplate>("Template");
    RegisterAsset<SceneAsset>("Scene");
    // One line per engine folder:
    RegisterAnimTypes();
    RegisterUiTypes();
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterAudioTypes();
}

}  // namespace engine
