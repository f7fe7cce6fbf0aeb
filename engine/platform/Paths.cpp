/*
 * Picks the folder for the game's data, proves it can be written and locks it against a second
 * game. DefaultDataDir only computes a path, EnsureWritableDir creates that folder, and
 * DataDirLock::Acquire needs it to exist, so a new folder is probed before it is locked. Probe and
 * lock are tied by a file name prefix: once Acquire holds the lock, it deletes probe files left
 * under other process ids. Failures of these two come back as false or null with one line of text.
 */
#include "engine/platform/Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "engine/runtime/Log.h"

namespace engine {

namespace {
constexpr const char* kAppFolder = "quillo";
constexpr const char* kProbePrefix = ".write-probe-";

std::string SystemReason(int err) { return std::generic_category().message(err); }

// The home folder from $HOME, else from the user database (services often run without HOME).
std::filesystem::path HomeDir() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit, so 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0') {
        // pw_dir points into buffer, so it must be copied into the returned path before buffer is
        // destroyed.
        return found->pw_dir;
    }
    return {};
}
}  // namespace

std::filesystem::path DefaultDataDir() {
    // Relative values of XDG_DATA_HOME are invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / kAppFolder;
    }
    std::filesystem::path home = HomeDir();
    if (!home.empty()) return home / ".local" / "share" / kAppFolder;
    Log::Warning("no home folder found; keeping game data in ./quillo");
    return kAppFolder;
}

std::filesystem::path SettingsFile(const std::filesystem::path& dataDir) { return dataDir / "settings.db"; }

bool EnsureWritableDir(const std::filesystem::path& dir, std::string* error) {
    auto fail = [&](const std::string& line) {
        if (error != nullptr) *error = line;
        return false;
    };
    // An empty path means the working directory; Acquire maps it the same way, so both act on one
    // folder.
    const std::filesystem::path folder = dir.empty() ? std::filesystem::path(".") : dir;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("cannot create data folder " + folder.string() + ": " + ec.message());
    if (!std::filesystem::is_directory(folder, ec)) {
        return fail("data folder " + folder.string() + " exists but is not a folder");
    }

    // Permission bits say little (root ignores them, read-only mounts ignore them): try it.
    const std::filesystem::path probe = folder / (kProbePrefix + std::to_string(getpid()));
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("data folder " + folder.string() + " is not writable: " + SystemReason(errno));
    if (::close(fd) != 0) {
        // Saved first, because unlink may overwrite errno before the message is built.
        int err = errno;
        ::unlink(probe.c_str());
        return fail("data folder " + folder.string() + " is not writable: " + SystemReason(err));
    }
    // Gone already: the game holding the folder's lock cleaned it up as a leftover.
    if (::unlink(probe.c_str()) != 0 && errno != ENOENT) {
        return fail("cannot remove probe file " + probe.string() + ": " + SystemReason(errno));
    }
    return true;
}

std::unique_ptr<DataDirLock> DataDirLock::Acquire(const std::filesystem::path& dir, std::string* error) {
    const std::filesystem::path folder = dir.empty() ? std::filesystem::path(".") : dir;
    const std::filesystem::path file = folder / kFileName;
    // O_CLOEXEC keeps programs started by the game from inheriting the descriptor, which would
    // hold the lock after the game ends. O_NOFOLLOW makes the open fail if the lock's name is a
    // symbolic link.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error != nullptr)
            *error = "cannot lock data folder " + folder.string() + ": " + file.string() + ": " +
                     SystemReason(errno);
        return nullptr;
    }
    // LOCK_NB fails at once with EWOULDBLOCK instead of waiting for the other game. The lock
    // belongs to this one open call, so a second Acquire in the same process is refused too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (error != nullptr) {
            *error = err == EWOULDBLOCK
                         ? "data folder " + folder.string() + " is in use by another game"
                         : "cannot lock data folder " + folder.string() + ": " + SystemReason(err);
        }
        return nullptr;
    }
    // Holding the lock, no other game is probing here: any probe file is a killed run's leftover.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Process 4242 skips its own .write-probe-4242 but goes on to remove .write-probe-17.
        if (!name.starts_with(kProbePrefix) || name == kProbePrefix + std::to_string(getpid())) continue;
        std::error_code removeEc;
        // removeEc is separate from the loop's ec, so one file that cannot be removed gives a
        // warning and the sweep goes on.
        if (it->is_regular_file(removeEc)) std::filesystem::remove(it->path(), removeEc);
        if (removeEc)
            Log::Warning("cannot remove leftover probe file " + it->path().string() + ": " +
                         removeEc.message());
    }
    return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

DataDirLock::~DataDirLock() {
    // The lock file itself stays on disk: deleting it would let one game lock the old file while
    // another locks a new one of the same name.
    if (m_Fd >= 0) ::close(m_Fd);  // closing releases the lock
}

}  // namespace engine
