/*
 * Wraps the current default SQLite file system so that each file it opens gets a small shim placed
 * in front of the base system's own file record. The shim's method table forwards every call to
 * that base record, with two exceptions: writes to a write-ahead log bump a shared counter, and a
 * successful sync of a log resets it. The base pointer and the counter are static, so every
 * instance shares them. Construct the watch before opening the database, and destroy it only after
 * those connections close.
 */
#pragma once

// A SQLite file system over the machine's own that counts the writes to
// each write-ahead log since that log's last sync: what a power loss could
// still take. While installed it is the default, so a database opened
// meanwhile goes through it.
//
//   SyncWatch watch;
//   ... open a database, commit ...
//   watch.GetUnsyncedLogWrites();  // 0 once the commits are on disk

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace LocalServerTest {

class SyncWatch {
 public:
  SyncWatch() {
    // The default is captured before registering this one; otherwise Open would end up forwarding
    // to itself.
    sBase = sqlite3_vfs_find(nullptr);
    // The whole structure is copied so that delete, access, randomness and every other call still
    // go straight to the base; only xOpen is replaced below.
    std::memcpy(&mVfs, sBase, sizeof mVfs);
    mVfs.zName = "pinball-sync-watch";
    // SQLite allocates this many bytes for each open file. For example, if the base needs 120
    // bytes, the block holds the shim followed by those 120 bytes.
    mVfs.szOsFile = static_cast<int>(sizeof(File)) + sBase->szOsFile;
    mVfs.xOpen = &Open;
    // The copied list link belonged to the base, so it is cleared; registering links this one in
    // afresh.
    mVfs.pNext = nullptr;
    sUnsynced = 0;
    // The second argument makes this the default, which is how databases opened afterwards pick it
    // up.
    sqlite3_vfs_register(&mVfs, 1);
  }
  ~SyncWatch() { sqlite3_vfs_unregister(&mVfs); }
  SyncWatch(const SyncWatch&) = delete;
  SyncWatch& operator=(const SyncWatch&) = delete;

  // One counter covers every log, so a sync of any log clears writes made to all of them. It
  // counts write calls, not bytes.
  long GetUnsyncedLogWrites() const { return sUnsynced; }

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
    // The base system's file record lives directly after the shim, in the extra bytes reserved by
    // szOsFile.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    // The flag is fixed at open time, so only files SQLite opens as write-ahead logs are counted.
    shim->log = (flags & SQLITE_OPEN_WAL) != 0;
    const int result = sBase->xOpen(sBase, name, shim->real, flags, outFlags);
    // A null method table tells SQLite the open failed and that close must not be called. Keeping
    // it null avoids forwarding a close to a base file that never opened.
    shim->base.pMethods = shim->real->pMethods != nullptr ? &kMethods : nullptr;
    return result;
  }

  static int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    if (IsLog(file)) ++sUnsynced;
    return Real(file)->pMethods->xWrite(Real(file), data, amount, offset);
  }
  static int Sync(sqlite3_file* file, int flags) {
    const int result = Real(file)->pMethods->xSync(Real(file), flags);
    // A failed sync leaves the count alone, because those writes may still be lost.
    if (IsLog(file) && result == SQLITE_OK) sUnsynced = 0;
    return result;
  }
  static int Close(sqlite3_file* file) { return Real(file)->pMethods->xClose(Real(file)); }
  static int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    return Real(file)->pMethods->xRead(Real(file), data, amount, offset);
  }
  static int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    return Real(file)->pMethods->xTruncate(Real(file), size);
  }
  static int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return Real(file)->pMethods->xFileSize(Real(file), size);
  }
  static int Lock(sqlite3_file* file, int level) { return Real(file)->pMethods->xLock(Real(file), level); }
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

  // Version 3 tells SQLite that the shared-memory and fetch slots are present. Each slot forwards
  // unchanged to the base file.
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

  sqlite3_vfs mVfs{};
  static inline sqlite3_vfs* sBase = nullptr;
  // The counter is atomic because connections on other threads can write or sync while a test
  // reads it.
  static inline std::atomic<long> sUnsynced{0};
};

}  // namespace LocalServerTest
