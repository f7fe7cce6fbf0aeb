#pragma once
// The content checker's game checks: what the engine's loader cannot know about the game's
// content (which templates its levels load, where the loader's scene switch may sit).

// Registers them with engine::RegisterContentCheck; calling it again does nothing new.
void RegisterGameContentChecks();
