#pragma once
// Registers the UI types that content files name.

namespace engine {

// Rect transforms, canvases, canvas groups, images, raw images, labels, buttons and toggles,
// with the operations scene bindings call; calling it again does nothing.
void RegisterUiTypes();

}  // namespace engine
