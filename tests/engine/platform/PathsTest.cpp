/*
 * Checks where the data folder is placed from environment variables, and how a folder is created
 * and tested for writing. ScopedEnv fixes the variables for each case and restores them on scope
 * exit, since they belong to the whole process. The folder tests work in a temporary directory and
 * use a regular file to force a failure.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

#include "engine/platform/Paths.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one scope, then puts the old value back.
class ScopedEnv {
public:
    // Keeps the name as a pointer, so it must outlive the object, as string literals do. The old
    // value is copied because setenv may invalidate what getenv returned.
    ScopedEnv(const char* name, const char* value) : m_Name(name) {
        if (const char* old = std::getenv(name)) m_Old = old;
        // A null value removes the variable, which is a different case from setting it to an empty
        // string.
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    // Tests whether there was an old value, not whether it was empty, so a variable that was set
    // to "" comes back as "".
    ~ScopedEnv() { m_Old ? setenv(m_Name, m_Old->c_str(), 1) : unsetenv(m_Name); }
    // A copy would restore the variable a second time, possibly over a newer value.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_Name;
    std::optional<std::string> m_Old;
};

TEST(PathsTest, DefaultDataDirFollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        fs::path expected;
    };
    const Case cases[] = {
        {"/srv/data", "/srv/data/quillo"},
        {nullptr, "/home/tester/.local/share/quillo"},
        {"", "/home/tester/.local/share/quillo"},
        {"relative/data", "/home/tester/.local/share/quillo"},  // relative values are invalid: ignored
    };
    ScopedEnv home("HOME", "/home/tester");
    for (const Case& c : cases) {
        // Declared inside the loop, so each case ends by restoring the variable before the next
        // one sets it.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(DefaultDataDir(), c.expected) << (c.xdg != nullptr ? c.xdg : "(unset)");
    }
    EXPECT_EQ(SettingsFile("/srv/data/quillo"), fs::path("/srv/data/quillo/settings.db"));
}

TEST(PathsTest, EnsureWritableDirCreatesTheFolderAndLeavesNoProbe) {
    test::TempDir dir;
    const fs::path nested = dir.Path() / "a" / "b";
    std::string error;
    EXPECT_TRUE(EnsureWritableDir(nested, &error)) << error;
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(fs::is_empty(nested));
    EXPECT_TRUE(EnsureWritableDir(nested, &error)) << error;  // existing folder is fine
}

TEST(PathsTest, EnsureWritableDirNamesTheFolderAndTheReason) {
    test::TempDir dir;
    const fs::path file = dir.Path() / "plain-file";
    std::ofstream(file) << "x";
    // The first path has a file as its parent, the second is the file itself. Both must fail with
    // the same system reason and name the folder that was asked for.
    for (const fs::path& folder : {file / "data", file}) {
        std::string error;
        EXPECT_FALSE(EnsureWritableDir(folder, &error));
        EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
        EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine
