#pragma once
// Where the game keeps its files on this machine.
#include <filesystem>
#include <string>

namespace engine {

// The per-user data folder: $XDG_DATA_HOME/quillo, else ~/.local/share/quillo. Not created here.
std::filesystem::path DefaultDataDir();

// The settings database inside `dataDir`.
std::filesystem::path SettingsFile(const std::filesystem::path& dataDir);

// Creates `dir` (with its parents) and proves it writable by creating and removing a probe
// file. False with one line in `error` (naming the folder and the system's reason) otherwise.
bool EnsureWritableDir(const std::filesystem::path& dir, std::string* error);

}  // namespace engine
