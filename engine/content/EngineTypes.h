#pragma once
// Registers every engine type that content files name (components, assets, operations).

namespace engine {

// Registers the engine's content types; calling it again does nothing.
void RegisterEngineTypes();

}  // namespace engine
