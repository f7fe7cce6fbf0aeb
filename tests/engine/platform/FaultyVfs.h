/*
 * Copies the default VFS, replaces only xOpen, and gives SQLite file handles whose methods forward
 * to a real handle stored behind them. A test builds one object, arms a fault and runs code that
 * opens databases by plain path; each matching call then returns an SQLite error without reaching
 * the real file. The callbacks find the armed fault through static pointers, so only one object
 * may live at a time. Connections opened through it must be closed before it goes, as they keep
 * using its VFS.
 */
#pragma once
// An SQLite VFS over the default one that fails chosen calls while armed, to play a full disk,
// a failing device or shared memory that cannot grow. Installed as the default VFS for its
// lifetime, so code under test opens its databases through it unchanged.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

namespace engine::test {

class FaultyVfs {
public:
    enum class Fault { None, ReadIoErr, WriteFull, WriteIoErr, ShmIoErr };

    FaultyVfs() {
        // Looked up before registering: afterwards the default would be this object, and Open
        // would call itself.
        s_Base = sqlite3_vfs_find(nullptr);
        s_Self = this;
        m_Vfs = *s_Base;
        m_Vfs.zName = "quillo-faulty";
        // SQLite allocates this many bytes per handle: the File header plus the room the real
        // handle needs behind it.
        m_Vfs.szOsFile = static_cast<int>(sizeof(File)) + s_Base->szOsFile;
        m_Vfs.xOpen = &Open;
        EXPECT_EQ(sqlite3_vfs_register(&m_Vfs, 1), SQLITE_OK);
    }
    ~FaultyVfs() {
        sqlite3_vfs_unregister(&m_Vfs);
        // SQLite picks an arbitrary default after an unregister, so the former one is named again.
        sqlite3_vfs_register(s_Base, 1);
        s_Self = nullptr;
    }
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // Stays armed until changed, so every matching call fails, not just the first.
    void Arm(Fault fault) { m_Fault = fault; }
    int failures() const { return m_Failures; }

private:
    struct File {
        // Must stay first: SQLite's sqlite3_file pointer is cast straight to File.
        sqlite3_file base;
        sqlite3_file* real;  // follows this struct in the same allocation
    };

    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    // Counts as a side effect, so ask only where a true result is returned as an error at once.
    static bool Failing(Fault fault) {
        if (s_Self == nullptr || s_Self->m_Fault != fault) return false;
        ++s_Self->m_Failures;
        return true;
    }

    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        // Zeroed so that pMethods reads as null if the real open fails before setting it.
        std::memset(f->real, 0, static_cast<size_t>(s_Base->szOsFile));
        const int rc = s_Base->xOpen(s_Base, name, f->real, flags, outFlags);
        // SQLite calls xClose whenever pMethods is set, even after a failed open, so this mirrors
        // what the real handle needs.
        f->base.pMethods = f->real->pMethods != nullptr ? &kMethods : nullptr;
        return rc;
    }
    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
        if (Failing(Fault::ReadIoErr)) return SQLITE_IOERR_READ;
        return Real(f)->pMethods->xRead(Real(f), p, n, at);
    }
    static int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
        if (Failing(Fault::WriteFull)) return SQLITE_FULL;
        if (Failing(Fault::WriteIoErr)) return SQLITE_IOERR_WRITE;
        return Real(f)->pMethods->xWrite(Real(f), p, n, at);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        return Real(f)->pMethods->xTruncate(Real(f), size);
    }
    static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
    }
    static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
    static int CheckReserved(sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    }
    static int FileControl(sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int Device(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
    static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        if (Failing(Fault::ShmIoErr)) return SQLITE_IOERR_SHMMAP;
        return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int deleteFlag) {
        return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
    }
    // No memory-mapped reads: every read goes through Read, where faults are.
    static int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
        *out = nullptr;
        // Success with a null pointer means no mapping is available, and SQLite falls back to
        // xRead.
        return SQLITE_OK;
    }
    static int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

    // Entries are positional and must follow the order of sqlite3_io_methods; version 3 is the one
    // that includes xFetch and xUnfetch.
    static constexpr sqlite3_io_methods kMethods = {
        3,        &Close,      &Read,          &Write,       &Truncate,   &Sync,   &FileSize,
        &Lock,    &Unlock,     &CheckReserved, &FileControl, &SectorSize, &Device, &ShmMap,
        &ShmLock, &ShmBarrier, &ShmUnmap,      &Fetch,       &Unfetch};

    static inline sqlite3_vfs* s_Base = nullptr;
    static inline FaultyVfs* s_Self = nullptr;
    sqlite3_vfs m_Vfs{};
    Fault m_Fault = Fault::None;
    int m_Failures = 0;
};

}  // namespace engine::test
