#pragma once
// Registers the render types that content files name.

namespace engine {

// Cameras, lights, materials, textures, mesh and line renderers and particle emitters;
// calling it again does nothing.
void RegisterRenderTypes();

}  // namespace engine
