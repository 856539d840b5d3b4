#pragma once

// A SQLite file system over the machine's own that fails writes on demand,
// as a full disk or a failing device would, and refuses locks, as when
// another process holds them: while installed it is the default, so a
// database opened meanwhile goes through it. Every xWrite of every file is
// counted from 1; the ones in the failing range answer SQLITE_FULL (or
// SQLITE_IOERR_WRITE) without writing. So are the locks that keep other
// connections out (a file lock past shared, an exclusive lock of the log's
// index, as a writer, a checkpoint or a recovery takes): the ones in their
// failing range answer SQLITE_BUSY. Reads (xRead) are counted and fail
// the same way, as a failing device's. Made without shared memory, it is a
// file system where the write-ahead log cannot be kept. It also counts the
// writes to the write-ahead logs since their last sync: what a power loss
// could still take.
//
//   FailingVfs vfs;
//   vfs.Fail(5, 1);   // the 5th write fails, the others go through
//   ... open and use a database ...
//   vfs.GetWrites();  // how many were asked for

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace LocalServerTest {

class FailingVfs {
 public:
  explicit FailingVfs(bool sharedMemory = true) {
    sBase = sqlite3_vfs_find(nullptr);
    sMethods = sharedMemory ? &kMethods : &kWithoutSharedMemory;
    std::memcpy(&mVfs, sBase, sizeof mVfs);
    mVfs.zName = "pinball-failing";
    mVfs.szOsFile = static_cast<int>(sizeof(File)) + sBase->szOsFile;
    mVfs.xOpen = &Open;
    mVfs.pNext = nullptr;
    sWrites = 0;
    sFirst = 0;
    sCount = 0;
    sLocks = 0;
    sFirstLock = 0;
    sLockCount = 0;
    sReads = 0;
    sFirstRead = 0;
    sReadCount = 0;
    sUnsynced = 0;
    sqlite3_vfs_register(&mVfs, 1);
  }
  ~FailingVfs() { sqlite3_vfs_unregister(&mVfs); }
  FailingVfs(const FailingVfs&) = delete;
  FailingVfs& operator=(const FailingVfs&) = delete;

  // Writes number first .. first + count - 1 fail (count < 0: all from
  // first on); first 0 fails none.
  void Fail(long first, long count, int code = SQLITE_FULL) {
    sFirst = first;
    sCount = count;
    sCode = code;
  }
  // The same for the locks.
  void FailLocks(long first, long count) {
    sFirstLock = first;
    sLockCount = count;
  }
  // The same for the reads, failing with SQLITE_IOERR_READ.
  void FailReads(long first, long count) {
    sFirstRead = first;
    sReadCount = count;
  }
  void CountFromZero() {
    sWrites = 0;
    sLocks = 0;
    sReads = 0;
  }
  long GetReads() const { return sReads; }
  // Writes to a write-ahead log since its last sync; 0 once its commits are
  // on disk.
  long GetUnsyncedLogWrites() const { return sUnsynced; }
  long GetWrites() const { return sWrites; }
  long GetLocks() const { return sLocks; }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
    bool log;
  };
  static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }
  static bool IsLog(sqlite3_file* file) { return reinterpret_cast<File*>(file)->log; }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    File* shim = reinterpret_cast<File*>(file);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->log = (flags & SQLITE_OPEN_WAL) != 0;
    const int result = sBase->xOpen(sBase, name, shim->real, flags, outFlags);
    shim->base.pMethods = shim->real->pMethods != nullptr ? sMethods : nullptr;
    return result;
  }

  static bool InRange(long n, long first, long count) {
    return first > 0 && n >= first && (count < 0 || n < first + count);
  }
  static bool LockRefused() { return InRange(++sLocks, sFirstLock, sLockCount); }

  static int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    if (InRange(++sWrites, sFirst, sCount)) return sCode;
    const int result = Real(file)->pMethods->xWrite(Real(file), data, amount, offset);
    if (result == SQLITE_OK && IsLog(file)) ++sUnsynced;
    return result;
  }
  static int Close(sqlite3_file* file) { return Real(file)->pMethods->xClose(Real(file)); }
  static int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    if (InRange(++sReads, sFirstRead, sReadCount)) return SQLITE_IOERR_READ;
    return Real(file)->pMethods->xRead(Real(file), data, amount, offset);
  }
  static int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    return Real(file)->pMethods->xTruncate(Real(file), size);
  }
  static int Sync(sqlite3_file* file, int flags) {
    const int result = Real(file)->pMethods->xSync(Real(file), flags);
    if (result == SQLITE_OK && IsLog(file)) sUnsynced = 0;
    return result;
  }
  static int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return Real(file)->pMethods->xFileSize(Real(file), size);
  }
  static int Lock(sqlite3_file* file, int level) {
    if (level > SQLITE_LOCK_SHARED && LockRefused()) return SQLITE_BUSY;
    return Real(file)->pMethods->xLock(Real(file), level);
  }
  static int Unlock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xUnlock(Real(file), level);
  }
  static int CheckReservedLock(sqlite3_file* file, int* out) {
    return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
  }
  static int FileControl(sqlite3_file* file, int op, void* arg) {
    return Real(file)->pMethods->xFileControl(Real(file), op, arg);
  }
  static int SectorSize(sqlite3_file* file) { return Real(file)->pMethods->xSectorSize(Real(file)); }
  static int DeviceCharacteristics(sqlite3_file* file) {
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
  }
  static int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return Real(file)->pMethods->xShmMap(Real(file), region, size, extend, out);
  }
  static int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    if ((flags & SQLITE_SHM_LOCK) != 0 && (flags & SQLITE_SHM_EXCLUSIVE) != 0 && LockRefused())
      return SQLITE_BUSY;
    return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
  }
  static void ShmBarrier(sqlite3_file* file) { Real(file)->pMethods->xShmBarrier(Real(file)); }
  static int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
  }
  static int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return Real(file)->pMethods->xFetch(Real(file), offset, amount, out);
  }
  static int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return Real(file)->pMethods->xUnfetch(Real(file), offset, page);
  }

  static constexpr sqlite3_io_methods kMethods = {3,
                                                  &Close,
                                                  &Read,
                                                  &Write,
                                                  &Truncate,
                                                  &Sync,
                                                  &FileSize,
                                                  &Lock,
                                                  &Unlock,
                                                  &CheckReservedLock,
                                                  &FileControl,
                                                  &SectorSize,
                                                  &DeviceCharacteristics,
                                                  &ShmMap,
                                                  &ShmLock,
                                                  &ShmBarrier,
                                                  &ShmUnmap,
                                                  &Fetch,
                                                  &Unfetch};

  // Version 1: no shared memory, so no write-ahead log.
  static inline const sqlite3_io_methods kWithoutSharedMemory = [] {
    sqlite3_io_methods methods = kMethods;
    methods.iVersion = 1;
    methods.xShmMap = nullptr;
    methods.xShmLock = nullptr;
    methods.xShmBarrier = nullptr;
    methods.xShmUnmap = nullptr;
    methods.xFetch = nullptr;
    methods.xUnfetch = nullptr;
    return methods;
  }();

  sqlite3_vfs mVfs{};
  static inline const sqlite3_io_methods* sMethods = &kMethods;
  static inline sqlite3_vfs* sBase = nullptr;
  static inline std::atomic<long> sWrites{0};
  static inline std::atomic<long> sFirst{0};
  static inline std::atomic<long> sCount{0};
  static inline std::atomic<int> sCode{SQLITE_FULL};
  static inline std::atomic<long> sLocks{0};
  static inline std::atomic<long> sFirstLock{0};
  static inline std::atomic<long> sLockCount{0};
  static inline std::atomic<long> sReads{0};
  static inline std::atomic<long> sFirstRead{0};
  static inline std::atomic<long> sReadCount{0};
  static inline std::atomic<long> sUnsynced{0};
};

}  // namespace LocalServerTest
