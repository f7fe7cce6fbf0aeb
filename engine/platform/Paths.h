#pragma once
// Where the game keeps its files on this machine.
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

// The per-user data folder: $XDG_DATA_HOME/quillo, else ~/.local/share/quillo. Not created here.
std::filesystem::path DefaultDataDir();

// The settings database inside `dataDir`.
std::filesystem::path SettingsFile(const std::filesystem::path& dataDir);

// Creates `dir` (with its parents) and proves it writable by creating and removing a probe
// file. False with one line in `error` (naming the folder and the system's reason) otherwise.
bool EnsureWritableDir(const std::filesystem::path& dir, std::string* error);

// An advisory lock on a data folder, held while a game runs on it: a second game on the same
// folder would otherwise overwrite the first one's coins and progress (the last writer wins).
class DataDirLock {
public:
    static constexpr const char* kFileName = "quillo.lock";

    // Locks `dir` (which must exist) and then removes write-probe files a killed run left
    // behind. Null with one line in `error` naming the folder when another game holds it or
    // the lock file cannot be made.
    static std::unique_ptr<DataDirLock> Acquire(const std::filesystem::path& dir, std::string* error);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

private:
    explicit DataDirLock(int fd) : m_Fd(fd) {}
    int m_Fd = -1;
};

}  // namespace engine
