/*
 * Runs operations bound by name in content: the target is resolved and the name looked up at the
 * moment of each call, so a missing target or operation costs a warning, not a failed load.
 */
#include "engine/content/OperationCall.h"

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

void OperationCall::Invoke(const OperationArg& eventArg) const {
    Component* c = target.Get();
    if (!c) {
        Log::Warning("Operation '" + operation + "' not called: its target is missing or destroyed");
        return;
    }
    const TypeInfo* type = c->GetTypeInfo();
    // A component without type information ends in the same warning as an unknown name.
    const Operation* op = type ? type->FindOperation(operation) : nullptr;
    if (!op) {
        Log::Warning("Operation '" + operation + "' not found on '" + c->GetName() + "'");
        return;
    }
    op->call(*c, std::holds_alternative<std::monostate>(arg) ? eventArg : arg);
}

void InvokeAll(const std::vector<OperationCall>& calls, const OperationArg& eventArg) {
    const std::vector<OperationCall> snapshot = calls;
    for (const OperationCall& call : snapshot) call.Invoke(eventArg);
}

}  // namespace engine
