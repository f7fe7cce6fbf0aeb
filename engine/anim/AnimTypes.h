#pragma once
// Registration of the animation types (clips, state machines, override layers, timelines,
// directors and cameras) with the content registry.

namespace engine {

// Registers every type of this folder; called once from RegisterEngineTypes().
void RegisterAnimTypes();

}  // namespace engine
