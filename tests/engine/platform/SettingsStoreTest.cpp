/*
 * Checks that integer settings in an SQLite file survive reopening, killed processes, damage,
 * failing writes and other connections. Most tests open a store on one file in a temporary folder,
 * change that file through the store, raw SQLite, byte edits or a faulty VFS, then open it again
 * and compare values, log lines and files renamed with ".corrupt-". The order of closing matters
 * throughout: a clean close folds the write-ahead log into the main file, and byte edits and
 * snapshots count on that. Log captures usually start after the preparation, so they hold just the
 * lines of the step under test.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Paths.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/Sqlite.h"
#include "engine/runtime/Log.h"
#include "tests/engine/platform/FaultyVfs.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
protected:
    fs::path File() const { return m_Dir.Path() / "settings.db"; }

    // The checks here do not stop the caller, so each test asserts the pointer again before using
    // it. The error text must stay empty on success, also when the open had to replace a damaged
    // file.
    std::unique_ptr<SettingsStore> OpenStore() {
        std::string error;
        auto store = SettingsStore::Open(File(), &error);
        EXPECT_NE(store, nullptr) << error;
        EXPECT_EQ(error, "");
        return store;
    }

    // Runs SQL on the file behind the store's back, as another tool would.
    void RawExec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        EXPECT_EQ(rc, SQLITE_OK) << (message != nullptr ? message : "") << " in " << sql;
        sqlite3_free(message);
        // Closing matters beyond the handle: when this is the last connection, it folds the log
        // into the main file, where a later ReadBytes can see the change.
        EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
    }

    // Moved-aside databases, or with `sideFiles` also their moved -wal/-shm.
    std::vector<fs::path> MovedAside(bool sideFiles = false) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(m_Dir.Path())) {
            std::string name = entry.path().filename().string();
            bool side = name.ends_with("-wal") || name.ends_with("-shm");
            if (name.find(".corrupt-") != std::string::npos && (sideFiles || !side))
                found.push_back(entry.path());
        }
        // Directory order is unspecified. Sorted, a moved database comes before its own side
        // files, since a prefix sorts first, and "-shm" comes before "-wal".
        std::sort(found.begin(), found.end());
        return found;
    }

    test::TempDir m_Dir;
};

TEST_F(SettingsStoreTest, ValuesSurviveReopen) {
    // Keys that would break spliced SQL or C strings must round-trip unchanged.
    const std::vector<std::pair<std::string, int>> cases = {
        {"SoundOn", 1},
        {"Coins", INT_MAX},
        {"Offset", INT_MIN},
        {"", -1},
        {"x'); DROP TABLE settings; --", 7},
        {"Schlüssel ☃", 8},
        {std::string("a\0b", 3), 9},
        {std::string(5000, 'k'), 10},
    };
    LogCapture log;
    {
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        // Flipping the lowest bit gives a different value without overflow, where adding one to
        // INT_MAX would overflow: 2147483647 becomes 2147483646. The second pass must therefore
        // really change each row.
        for (const auto& [key, value] : cases) store->SetInt(key, value ^ 1);
        for (const auto& [key, value] : cases) store->SetInt(key, value);  // overwrites win
    }
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    for (const auto& [key, value] : cases) {
        EXPECT_TRUE(store->HasKey(key)) << key.size() << "-byte key";
        // 12345 is none of the stored values, so falling back to the default cannot pass for a
        // hit. Messages give the key's length because keys here hold a NUL or run to 5000 bytes.
        EXPECT_EQ(store->GetInt(key, 12345), value) << key.size() << "-byte key";
    }
    EXPECT_FALSE(store->HasKey("a"));  // the key with a NUL was not cut short
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(SettingsStoreTest, ValueIsOnDiskWhenSetterReturns) {
    // The child dies without closing anything, like a killed process: only what SetInt
    // committed before returning can be there.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto store = SettingsStore::Open(File(), &error);
        // A failed gtest check in the child would not reach the parent's results, so the child
        // reports through its exit code.
        if (store == nullptr) _exit(3);
        store->SetInt("Level", 42);
        store->SetInt("Level", 43);
        // _exit runs no destructors, so the store never closes its connection and the -wal file
        // stays behind for the parent to find.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(fs::path(File().string() + "-wal")));  // no clean close happened

    LogCapture log;
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    // 43 has to come out of the leftover log. The empty capture below shows that recovering from a
    // kill is treated as ordinary, not as damage.
    EXPECT_EQ(store->GetInt("Level"), 43);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(SettingsStoreTest, GetHasDeleteOnFileAndInMemoryStores) {
    LogCapture log;
    auto fileStore = OpenStore();
    auto memoryStore = SettingsStore::OpenInMemory();
    ASSERT_NE(fileStore, nullptr);
    ASSERT_NE(memoryStore, nullptr);
    EXPECT_TRUE(memoryStore->File().empty());
    // One body for both kinds, so the in-memory store is held to the same answers as the file
    // store.
    for (SettingsStore* store : {fileStore.get(), memoryStore.get()}) {
        SCOPED_TRACE(store->File().empty() ? "in memory" : "file");
        EXPECT_FALSE(store->HasKey("Music"));
        EXPECT_EQ(store->GetInt("Music", 7), 7);
        EXPECT_EQ(store->GetInt("Music"), 0);

        store->SetInt("Music", 0);  // a stored zero is not the same as no value
        EXPECT_TRUE(store->HasKey("Music"));
        EXPECT_EQ(store->GetInt("Music", 7), 0);

        store->SetInt("Vibration", 1);
        store->SetInt("Tutorial", 1);
        store->DeleteKey("Music");
        // Deleting a key that was never set must pass silently; the log check at the end covers
        // it.
        store->DeleteKey("NeverSet");
        EXPECT_FALSE(store->HasKey("Music"));
        EXPECT_EQ(store->GetInt("Music", 7), 7);
        EXPECT_EQ(store->GetInt("Vibration"), 1);
    }

    // Reset first, because the assignment alone would open the second store before destroying the
    // first.
    fileStore.reset();
    fileStore = OpenStore();
    ASSERT_NE(fileStore, nullptr);
    EXPECT_FALSE(fileStore->HasKey("Music"));  // the delete reached the disk
    EXPECT_EQ(fileStore->GetInt("Tutorial"), 1);

    fileStore->DeleteAll();
    memoryStore->DeleteAll();
    EXPECT_FALSE(memoryStore->HasKey("Vibration"));
    fileStore.reset();
    fileStore = OpenStore();
    ASSERT_NE(fileStore, nullptr);
    EXPECT_FALSE(fileStore->HasKey("Vibration"));
    EXPECT_FALSE(fileStore->HasKey("Tutorial"));
    EXPECT_EQ(log.Lines().size(), 0u);
}

// One way to damage a closed database file, with what the next open must do about it. The damage
// function gets the path of the main file after its log has been folded in.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path&)> damage;
    // False means the file is to be accepted in place, with no renamed copy and no log line.
    bool movedAside;
    bool keepsEverything = false;  // every row still reads after the damage
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name instead of
// dumping its bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

void WriteBytes(const fs::path& path, const std::string& bytes, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream out(path, std::ios::binary | std::ios::out | mode);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, so a missing file looks the same as an
// empty one.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Joins the fixture's folder and helpers with a DamageCase parameter, so the test below runs once
// per case.
class SettingsStoreDamageTest : public SettingsStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SettingsStoreDamageTest, DamagedDatabaseIsMovedAsideAndAFreshOneWorks) {
    {
        // Enough rows for several pages, so damage can land behind the first one.
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        // Keys are 44 to 46 bytes long, 18290 bytes together, which fills more than four 4096-byte
        // pages before the key index is counted. The number in the key is also its value, so a row
        // rescued under another row's key would show up later.
        for (int i = 0; i < 400; ++i) store->SetInt("Key" + std::to_string(i) + std::string(40, 'x'), i);
        store->SetInt("Old", 1);
    }
    // The damage has to hit the only copy of the data. With a log still there, the next open could
    // read good pages from it and hide the damage.
    ASSERT_FALSE(fs::exists(File().string() + "-wal"));  // a clean close folds the log in
    GetParam().damage(File());
    // Taken before the reopen, to compare with the moved file byte for byte.
    const std::string damaged = ReadBytes(File());

    LogCapture log;
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    std::vector<fs::path> moved = MovedAside();
    if (!GetParam().movedAside) {
        EXPECT_EQ(moved.size(), 0u);
        EXPECT_EQ(log.Lines().size(), 0u);
    } else {
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(ReadBytes(moved[0]), damaged);  // kept as found, for a look later
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(moved[0].filename().string().rfind("settings.db.corrupt-", 0), 0u) << moved[0];
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_EQ(log.Lines()[0].msg.find('\n'), std::string::npos) << log.Lines()[0].msg;
        EXPECT_TRUE(log.Has(LogLevel::Error, File().string())) << log.Lines()[0].msg;
        EXPECT_TRUE(log.Has(LogLevel::Error, moved[0].string())) << log.Lines()[0].msg;
    }
    // What still reads is kept, with its own value; nothing else is made up.
    if (GetParam().keepsEverything) EXPECT_EQ(store->GetInt("Old", -1), 1);
    // Cases that lose rows may miss any key, but a key that is present must carry its own number:
    // Key37 reads 37 or is absent.
    for (int i = 0; i < 400; ++i) {
        const std::string key = "Key" + std::to_string(i) + std::string(40, 'x');
        if (GetParam().keepsEverything) EXPECT_TRUE(store->HasKey(key)) << key;
        if (store->HasKey(key)) EXPECT_EQ(store->GetInt(key), i) << key;
    }
    store->SetInt("New", 5);
    // Closed before the log is cleared, so the next check sees only what the second open logs.
    // That open must accept the fresh file: the number of moved files stays the same.
    store.reset();

    log.Clear();
    store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("New"), 5);
    EXPECT_EQ(MovedAside().size(), moved.size());
    EXPECT_EQ(log.Lines().size(), 0u);
}

// The last argument turns each case's name into part of the test name, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Damage, SettingsStoreDamageTest,
    ::testing::Values(
        DamageCase{"Garbage",
                   [](const fs::path& file) {
                       std::string junk;
                       // Gives 7, 138, 13 and so on. As 131 is odd, the sequence passes through
                       // all 256 byte values before repeating, and the file does not begin with
                       // the text SQLite expects in its header.
                       for (int i = 0; i < 9000; ++i) junk += static_cast<char>((i * 131 + 7) % 256);
                       WriteBytes(file, junk);
                   },
                   true},
        DamageCase{"TruncatedToHalf",
                   [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }, true},
        DamageCase{"TruncatedInsideHeader", [](const fs::path& file) { fs::resize_file(file, 60); }, true},
        DamageCase{"PageOverwritten",
                   [](const fs::path& file) {
                       // Opening for both reading and writing keeps the existing content; with out
                       // alone the stream would empty the file first.
                       std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
                       io.seekp(4096);  // the whole second page, header included
                       std::string junk(4096, '\x5a');
                       io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
                   },
                   true},
        // A write-version byte past 2 made the file read-only, so every write failed on every run.
        DamageCase{"WriteVersionByte",
                   [](const fs::path& file) {
                       std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
                       // Just one header byte changes and no row is touched, which is why this
                       // case demands every value back.
                       io.seekp(18);
                       io.put('\x03');
                   },
                   true, true},
        DamageCase{"PageSizeBytes",
                   [](const fs::path& file) {
                       std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
                       // The header stores the page size here as a big-endian number. These bytes
                       // make 768, which is not a power of two, so SQLite rejects the file. The
                       // explicit length is needed because the second byte is a NUL.
                       io.seekp(16);
                       io.write("\x03\x00", 2);
                   },
                   true},
        // A crash right after creating the file leaves zero bytes: that is a valid empty database.
        DamageCase{"EmptyFile", [](const fs::path& file) { fs::resize_file(file, 0); }, false}),
    [](const ::testing::TestParamInfo<DamageCase>& p) { return std::string(p.param.name); });

TEST_F(SettingsStoreTest, StaleSideFilesMoveAsideWithTheDatabase) {
    // SQLite finds side files by the database's name. Left in place, this old log and index would
    // be paired with the fresh database created under the same path.
    WriteBytes(File(), std::string(8192, '\x11'));
    WriteBytes(File().string() + "-wal", std::string(4096, '\x22'));
    WriteBytes(File().string() + "-shm", std::string(32768, '\x33'));

    LogCapture log;
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("Fresh", 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    std::vector<fs::path> moved = MovedAside(true);
    ASSERT_EQ(moved.size(), 3u);  // the database with its -wal and -shm
    // Index 2 is the -wal in sorted order. Its content must be unchanged, while the -shm is
    // checked by name only.
    EXPECT_EQ(ReadBytes(moved[2]), std::string(4096, '\x22'));
    EXPECT_EQ(moved[1].string(), moved[0].string() + "-shm");
    EXPECT_EQ(moved[2].string(), moved[0].string() + "-wal");
}

TEST_F(SettingsStoreTest, FolderThatCannotBeWrittenGivesNullAndOneLine) {
    // Tests run as root, so permission bits prove nothing: a regular file blocks the path instead.
    WriteBytes(m_Dir.Path() / "plain-file", "not a folder");
    // A path that goes through a regular file fails with "Not a directory" for every user, root
    // included.
    const fs::path folder = m_Dir.Path() / "plain-file" / "data";

    LogCapture log;
    std::string error;
    auto store = SettingsStore::Open(folder / "settings.db", &error);
    EXPECT_EQ(store, nullptr);
    EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(log.Lines().size(), 0u);  // the caller reports it
}

TEST_F(SettingsStoreTest, DatabasePathThatIsAFolderIsNotMovedAside) {
    // A folder can be renamed as easily as a file, so moving it aside would succeed. The nested
    // folder shows afterwards that nothing was touched.
    fs::create_directories(File() / "inside");
    LogCapture log;
    std::string error;
    EXPECT_EQ(SettingsStore::Open(File(), &error), nullptr);
    EXPECT_NE(error.find(File().string()), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(File() / "inside"));
    EXPECT_EQ(MovedAside().size(), 0u);
}

TEST_F(SettingsStoreTest, DatabaseLockedByAnotherProcessIsNotMovedAside) {
    {
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        store->SetInt("Kept", 3);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone still lets others read; the exclusive locking mode keeps
    // them out as well. A second connection in this process stands for the other process, since
    // SQLite's locks also hold between connections.
    ASSERT_EQ(
        sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
        SQLITE_OK);

    LogCapture log;
    std::string error;
    EXPECT_EQ(SettingsStore::Open(File(), &error), nullptr);  // waits out the busy timeout
    EXPECT_NE(error.find(File().string()), std::string::npos) << error;
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    EXPECT_EQ(MovedAside().size(), 0u);
    EXPECT_EQ(log.Lines().size(), 0u);

    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    // Exclusive locking mode keeps the lock past the COMMIT, so it takes the close to let the next
    // open through.
    EXPECT_EQ(sqlite3_close(other), SQLITE_OK);
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Kept"), 3);
}

TEST_F(SettingsStoreTest, OutOfRangeStoredValuesReadClampedWithAWarning) {
    struct Case {
        const char* key;
        const char* stored;  // SQL literal
        int expected;
        bool warns;
    };
    // The big values tell clamping from plain truncation: 1099511627776 is 2^40, whose low 32 bits
    // are 0, and the 64-bit maximum cut to 32 bits would be -1. The exact 32-bit limits are legal
    // values and must not warn.
    const Case cases[] = {
        {"Huge", "1099511627776", INT_MAX, true},
        {"Tiny", "-1099511627776", INT_MIN, true},
        {"Max64", "9223372036854775807", INT_MAX, true},
        {"Max32", "2147483647", INT_MAX, false},
        {"Min32", "-2147483648", INT_MIN, false},
        {"Words", "'many'", 99, true},  // not a number at all: ignored
    };
    // The temporary store creates the table and is closed again at the end of this statement,
    // before the raw inserts.
    ASSERT_NE(OpenStore(), nullptr);
    for (const Case& c : cases) {
        RawExec(std::string("INSERT INTO settings(key, value) VALUES('") + c.key + "', " + c.stored + ")");
    }

    LogCapture log;
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(store->GetInt(c.key, 99), c.expected) << c.key;
        // Counted after the read, so a key that warned both at open and at read would give 2 and
        // fail. The quotes keep the match to the whole key.
        EXPECT_EQ(log.Count(LogLevel::Warning, std::string("'") + c.key + "'"), c.warns ? 1 : 0) << c.key;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    // Setting the clamped value must still write it, or the warning would come back forever.
    store->SetInt("Huge", INT_MAX);
    store.reset();
    log.Clear();
    store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "'Huge'"), 0);
    EXPECT_EQ(store->GetInt("Huge"), INT_MAX);
}

// A batch's writes reach the disk together when it commits: a killed process keeps what its
// committed batches wrote and nothing of the one still open.
TEST_F(SettingsStoreTest, BatchedWritesAreOnDiskWhenTheBatchCommits) {
    // Forked before this process opens a store, because an SQLite connection must not be carried
    // across a fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto store = SettingsStore::Open(File(), &error);
        if (store == nullptr) _exit(3);
        {
            // There is no Commit call here: leaving the block has to commit, or Coins would not be
            // 10 on disk later.
            WriteBatch batch(store->Handle());
            store->SetInt("Coins", 10);
            {
                WriteBatch nested(store->Handle());  // joins; the outer one commits
                store->SetInt("Level", 2);
            }
            // Autocommit is 0 while a transaction is open. Any other value means that the nested
            // batch ended the outer one, reported to the parent as exit code 4.
            if (sqlite3_get_autocommit(store->Handle()) != 0) _exit(4);  // still one open transaction
        }
        // This batch never reaches its destructor, because _exit follows. Its 99 has to vanish,
        // leaving the 10 of the committed batch.
        WriteBatch open(store->Handle());
        store->SetInt("Coins", 99);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    LogCapture log;
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Coins"), 10);
    EXPECT_EQ(store->GetInt("Level"), 2);
    EXPECT_EQ(log.Lines().size(), 0u);
}

// A batch that cannot commit is logged, and its values are written again by the next SetInt.
TEST_F(SettingsStoreTest, LostBatchLogsAndItsValuesAreWrittenAgain) {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    LogCapture log;
    {
        WriteBatch batch(store->Handle());
        store->SetInt("Coins", 50);
        // A commit hook that refuses turns the commit into a rollback.
        sqlite3_commit_hook(store->Handle(), [](void*) { return 1; }, nullptr);
        EXPECT_FALSE(batch.Commit());
        // Removed inside the block, so that whatever the batch does on destruction meets a
        // connection that accepts commits again.
        sqlite3_commit_hook(store->Handle(), nullptr, nullptr);
    }
    EXPECT_GE(log.Count(LogLevel::Error, "not saved"), 1);
    // The rollback undid the row on disk, yet the running game must go on reading the value it
    // set.
    EXPECT_EQ(store->GetInt("Coins"), 50);
    log.Clear();
    // Sets the value the store already reports. A setter that skipped equal values would leave the
    // disk without it, which the reopen below would reveal.
    store->SetInt("Coins", 50);
    EXPECT_EQ(log.Lines().size(), 0u);
    store.reset();
    store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Coins"), 50);
}

TEST_F(SettingsStoreTest, FailedWriteLogsOneErrorAndHoldsForThisRun) {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("Keep", 1);
    // query_only makes this connection refuse writes while reads go on, so writes fail although
    // the file is sound.
    ASSERT_EQ(sqlite3_exec(store->Handle(), "PRAGMA query_only=1", nullptr, nullptr, nullptr), SQLITE_OK);

    LogCapture log;
    store->SetInt("Coins", 50);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "'Coins'"), 1);
    EXPECT_EQ(store->GetInt("Coins"), 50);
    store->DeleteKey("Keep");
    EXPECT_EQ(log.Count(LogLevel::Error, "'Keep'"), 1);
    EXPECT_FALSE(store->HasKey("Keep"));

    // Once writing works again, setting the same value must retry rather than be skipped.
    ASSERT_EQ(sqlite3_exec(store->Handle(), "PRAGMA query_only=0", nullptr, nullptr, nullptr), SQLITE_OK);
    log.Clear();
    store->SetInt("Coins", 50);
    EXPECT_EQ(log.Lines().size(), 0u);
    // After the reopen only the disk counts. Coins was set again once writes worked and is there;
    // the delete of Keep was not repeated, so that key comes back.
    store.reset();
    store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Coins"), 50);
    EXPECT_TRUE(store->HasKey("Keep"));  // that delete never reached the disk
}

TEST_F(SettingsStoreTest, CurrentIsClearedWhenItsStoreGoesAway) {
    auto store = SettingsStore::OpenInMemory();
    ASSERT_NE(store, nullptr);
    // Takes a raw pointer and does not own the store, so the store's destruction has to clear it,
    // or Current() would dangle.
    SettingsStore::SetCurrent(store.get());
    EXPECT_EQ(SettingsStore::Current(), store.get());
    auto other = SettingsStore::OpenInMemory();
    other.reset();  // not the current one: leaves it alone
    EXPECT_EQ(SettingsStore::Current(), store.get());
    store.reset();
    EXPECT_EQ(SettingsStore::Current(), nullptr);
}

// Rows of a table another module keeps in the same file, read behind the store's back.
int CountRows(sqlite3* db, const std::string& table) {
    sqlite3_stmt* stmt = nullptr;
    // A table name cannot be bound as a parameter, so it is spliced in; pass only fixed names.
    // Failures give -1, which cannot be mistaken for the 0 of an empty table.
    if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return -1;
    const int n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return n;
}

std::string IntegrityOf(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
        return "cannot check";
    // The first row is "ok" for a sound database and otherwise describes a problem. The text
    // belongs to the statement, so it is copied before finalize releases it.
    std::string verdict =
        sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
    sqlite3_finalize(stmt);
    return verdict;
}

TEST_F(SettingsStoreTest, FailuresThatAreNotDamageLeaveTheFileAsItIs) {
    using Fault = test::FaultyVfs::Fault;
    for (Fault fault : {Fault::ReadIoErr, Fault::ShmIoErr, Fault::WriteIoErr, Fault::WriteFull}) {
        // Prints the enum's number, so a failure trace shows 1, 4, 3 or 2 in the order of this
        // loop.
        SCOPED_TRACE(static_cast<int>(fault));
        fs::remove_all(m_Dir.Path());
        fs::create_directories(m_Dir.Path());
        {
            auto store = OpenStore();
            ASSERT_NE(store, nullptr);
            store->SetInt("MoneyMoney", 500);
        }
        // Read after the store has closed, so the log is already folded in and the bytes hold the
        // 500.
        const std::string before = ReadBytes(File());
        {
            // Declared before the store, so it is destroyed after it: the store's connection works
            // through this VFS until it closes.
            test::FaultyVfs vfs;
            vfs.Arm(fault);
            LogCapture log;
            std::string error;
            auto store = SettingsStore::Open(File(), &error);
            // Either outcome is accepted, as long as a failed open explains itself in one line and
            // a successful one keeps serving values from this run.
            if (store) {
                // Opened without writing: it goes on for the run, its writes reported one by one.
                EXPECT_EQ(store->GetInt("MoneyMoney"), 500);
                store->SetInt("MoneyMoney", 800);
                EXPECT_EQ(store->GetInt("MoneyMoney"), 800);
                EXPECT_LE(log.Count(LogLevel::Error), 1);
            } else {
                EXPECT_NE(error.find(File().string()), std::string::npos) << error;
                EXPECT_EQ(error.find('\n'), std::string::npos) << error;
                EXPECT_EQ(log.Count(LogLevel::Error), 0);
            }
            // Guards the test itself: if no call had hit the fault, everything above would pass
            // without proving anything.
            EXPECT_GT(vfs.failures(), 0);
        }
        EXPECT_EQ(MovedAside().size(), 0u);
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        // 500 and not 800: a value set while the fault was armed must not have reached the disk.
        EXPECT_EQ(store->GetInt("MoneyMoney"), 500);
        // For the read and shared-memory faults the main file must even match byte for byte after
        // one more open and close. The write faults are held to the value only.
        if (fault != Fault::WriteFull && fault != Fault::WriteIoErr) {
            store.reset();
            EXPECT_EQ(ReadBytes(File()), before);
        }
    }

    // A settings table of another shape is not damage either: one line, the file stays.
    fs::remove_all(m_Dir.Path());
    fs::create_directories(m_Dir.Path());
    // This table has no key or value column, so the store cannot use it although SQLite finds
    // nothing wrong with the file.
    RawExec("CREATE TABLE settings(name TEXT); INSERT INTO settings VALUES('theirs');");
    std::string error;
    EXPECT_EQ(SettingsStore::Open(File(), &error), nullptr);
    EXPECT_NE(error.find(File().string()), std::string::npos) << error;
    EXPECT_EQ(MovedAside().size(), 0u);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(CountRows(raw, "settings"), 1);
    sqlite3_close(raw);
}

TEST_F(SettingsStoreTest, IndexThatNoLongerMatchesItsTableIsFoundAtOpen) {
    {
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        store->SetInt("A", 1);
        store->SetInt("MoneyMoney", 500);
        ASSERT_EQ(sqlite3_exec(store->Handle(),
                               "CREATE TABLE played(level INTEGER); INSERT INTO played VALUES(0), (1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    // Put back the key index as it was before a key changed: each b-tree is sound on its own.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(
                  raw, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_settings_1'", -1,
                  &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // SQLite numbers pages from 1, so page n starts at byte (n - 1) * 4096; page 3 would start at
    // 8192. With two short keys the whole index fits in its root page, so swapping that one page
    // restores all of it.
    const int indexPage = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    ASSERT_EQ(sqlite3_close(raw), SQLITE_OK);
    const std::string original = ReadBytes(File());
    const size_t pageSize = 4096;
    // Changes the table row and its index entry together, and the close inside RawExec brings both
    // into the main file before it is read again.
    RawExec("UPDATE settings SET key = 'Zed' WHERE key = 'MoneyMoney'");
    std::string bytes = ReadBytes(File());
    // Now the table holds Zed while the index still lists MoneyMoney. Only a check that compares
    // the two can notice.
    bytes.replace((indexPage - 1) * pageSize, pageSize,
                  original.substr((indexPage - 1) * pageSize, pageSize));
    WriteBytes(File(), bytes);

    LogCapture log;
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "damaged"), 1);
    EXPECT_EQ(MovedAside().size(), 1u);
    // Reading Zed shows that the rescue copied the table's rows and did not trust the index.
    EXPECT_EQ(store->GetInt("Zed"), 500) << "the rows of the table are what still reads";
    EXPECT_EQ(store->GetInt("A"), 1);
    EXPECT_EQ(CountRows(store->Handle(), "played"), 2) << "other modules' tables are kept";
    // The key that the stale index still listed: written now, it must become a row of its own and
    // survive the next open.
    store->SetInt("MoneyMoney", 700);
    store.reset();
    store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("MoneyMoney"), 700) << "a write after the repair is not lost";
    EXPECT_EQ(IntegrityOf(store->Handle()), "ok");
}

TEST_F(SettingsStoreTest, DamageFoundByALaterWriteRebuildsTheDatabaseWithTheWrite) {
    // Stays open while the file is changed underneath, so the damage is met by a running store and
    // not by an opening one.
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("MoneyMoney", 100);
    store->SetInt("UserLanguage", 3);
    ASSERT_EQ(sqlite3_exec(store->Handle(),
                           "CREATE TABLE played(level INTEGER); INSERT INTO played VALUES(0), (1), (2);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Another hand points the key index at the wrong b-tree while the game runs.
    RawExec(
        "PRAGMA writable_schema=ON;"
        "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = 'played') "
        "WHERE name = 'sqlite_autoindex_settings_1';");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &raw), SQLITE_OK);
    // Editing sqlite_master directly does not tell other connections. Changing the schema version
    // makes the open store reload the schema, so its next write follows the wrong root page
    // instead of the one it remembers.
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA schema_version = 1000", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    LogCapture log;
    store->SetInt("MoneyMoney", 300);
    // One line has to cover the whole event: the damage found, the rebuild and the write that ran
    // into it.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].msg.find("damaged"), std::string::npos) << log.Lines()[0].msg;
    EXPECT_EQ(MovedAside().size(), 1u) << "the damaged file is kept for a look later";
    EXPECT_EQ(store->GetInt("MoneyMoney"), 300);
    // The index was pointed at this table's b-tree, and its three rows must still come through the
    // rebuild.
    EXPECT_EQ(CountRows(store->Handle(), "played"), 3);
    store->SetInt("RateUs", 1);
    EXPECT_EQ(log.Lines().size(), 1u) << "writes work again";

    store.reset();
    log.Clear();
    store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(store->GetInt("MoneyMoney"), 300);
    // Not part of the failing write, so its value must have been carried over from the damaged
    // file.
    EXPECT_EQ(store->GetInt("UserLanguage"), 3);
    EXPECT_EQ(store->GetInt("RateUs"), 1);
}

TEST_F(SettingsStoreTest, DataFolderLockRefusesASecondGameAndCleansUpLeftoverProbes) {
    WriteBytes(m_Dir.Path() / ".write-probe-99999999", "");
    std::string error;
    auto first = DataDirLock::Acquire(m_Dir.Path(), &error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_FALSE(fs::exists(m_Dir.Path() / ".write-probe-99999999")) << "a killed run's probe is removed";

    // Asked for by the same process, so a lock that counts per process, such as a plain fcntl
    // record lock, would wrongly let it through.
    auto second = DataDirLock::Acquire(m_Dir.Path(), &error);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(error.find(m_Dir.Path().string()), std::string::npos) << error;
    EXPECT_NE(error.find("in use"), std::string::npos) << error;

    first.reset();
    EXPECT_NE(DataDirLock::Acquire(m_Dir.Path(), &error), nullptr) << "released with its holder";
}

}  // namespace
}  // namespace engine
