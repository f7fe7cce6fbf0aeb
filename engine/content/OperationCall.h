#pragma once
// A call of a named operation of a component in the same scene, as UI events bind them in
// content files: {"target": "Menu/Play", "operation": "StartLevel", "arg": 2}.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeInfo.h"

namespace engine {

struct OperationCall {
    Ref<Component> target;
    std::string operation;
    // The fixed argument; none (monostate) lets the event pass its own value.
    OperationArg arg;

    // Calls the operation on the target with the fixed argument, or with `eventArg` when
    // none is fixed. A destroyed target or an unknown operation logs a warning and does nothing.
    void Invoke(const OperationArg& eventArg = {}) const;
};

// Invokes every call in order (the list is copied first, so a call may change it).
void InvokeAll(const std::vector<OperationCall>& calls, const OperationArg& eventArg = {});

}  // namespace engine
