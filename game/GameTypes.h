#pragma once
// Registers every game type that content files name.

// Registers the engine's types and the game's; calling it again does nothing.
void RegisterGameTypes();
