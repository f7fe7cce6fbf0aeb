#pragma once
// Registers the game's audio components for content files.
void RegisterGameAudioTypes();
