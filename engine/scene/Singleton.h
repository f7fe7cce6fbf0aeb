#pragma once
// Scene singletons: `T::Instance()` searches the loaded scenes for components of type T
// (active or not) on first use and caches the result. With none it logs
// "No Instance Found!" (not while the world tears objects down) and answers null (searching
// again next time); with several it logs
// "There should not be more than 1 instance of a singleton!" and takes the first. A
// cached instance that has been destroyed reads as empty and is searched again.
#include "engine/runtime/Log.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

namespace engine {

template <class T>
class Singleton {
public:
    static T* Instance() { return Find(true); }
    // Instance() for callers to which a scene without one is normal: no error line.
    static T* InstanceIfAny() { return Find(false); }
    // True when Instance() yields an object.
    static bool isAlive() { return Instance() != nullptr; }

    // Instance(), and the first time a given instance is found its root object is kept
    // across scene loads.
    static T* InstanceKeptAcrossLoads() {
        static Ref<T> kept;
        T* found = Instance();
        if (found && kept.Get() != found) {
            kept = found;
            DontDestroyOnLoad(&found->transform().root()->gameObject());
        }
        return found;
    }

private:
    static T* Find(bool reportMissing) {
        if (T* cached = s_Instance.Get()) return cached;
        World* w = World::Current();
        std::vector<T*> found;
        if (w) found = w->FindObjectsOfType<T>(true);
        if (found.empty()) {
            // Objects torn down after the singleton still ask for it; that is no content error.
            if (reportMissing && (!w || !w->isTearingDown())) Log::Error("No Instance Found!");
            return nullptr;
        }
        if (found.size() > 1) Log::Error("There should not be more than 1 instance of a singleton!");
        s_Instance = found.front();
        return found.front();
    }

    static inline Ref<T> s_Instance;
};

}  // namespace engine
