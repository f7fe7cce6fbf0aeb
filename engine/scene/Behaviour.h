#pragma once
// A component that runs routines and delayed calls.
#include <string_view>

#include "engine/runtime/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"

namespace engine {

class Behaviour : public Component {
public:
    ~Behaviour() override;

    // Runs `routine` synchronously to its first suspension, then the world resumes it
    // between frames. The routine belongs to this behaviour: disabling or destroying it
    // stops the routine. `name` is kept for the debug list of running routines.
    RoutineId StartRoutine(Routine routine, const char* name = "routine");
    // Stops one routine (no-op if it already ended).
    void StopRoutine(RoutineId id);
    // Stops every routine of this behaviour. A routine that is executing right now (it
    // called this itself, directly or through an event) ends at its next suspension.
    void StopAllRoutines() override;
    // True while the routine has not ended.
    bool IsRunning(RoutineId id) const;
    // Number of routines running, and their debug names.
    int RoutineCount() const;
    std::vector<const char*> RoutineNames() const;

    // Calls the registered operation `op` of this component after `delay` seconds of
    // game time (0 runs after the current step, never inside this call). Unknown
    // operations log a warning. Survives disabling; dropped when this is destroyed.
    void Invoke(std::string_view op, float delay);
    // Cancels pending delayed calls of `op` (all of them when empty).
    void CancelInvoke(std::string_view op = {});
    bool IsInvoking(std::string_view op = {}) const;

private:
    friend class World;
    friend struct detail::RoutinePromise;
    detail::RoutinePromise* m_Routines = nullptr;  // intrusive list of root routines
};

}  // namespace engine
