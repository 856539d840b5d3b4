#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/process/Job.h"
#include "platformlib/process/Process.h"

// Reading and writing the profile file as processes, so that the profile's
// own per-frame code never touches the disk: the load process reads the file
// once at start-up, the save process hands a finished image to a file job on
// a worker thread. Main thread only.

// "<documents>/profile.dat" (just "profile.dat" without a documents folder).
Jy::String getProfileName();

// Load results besides success.
enum : std::int32_t {
  // No file, an empty one, or one that cannot be read: no profile yet.
  kProfileLoadNoFile = -1,
  // Damaged (here: larger than a profile can be).
  kProfileLoadCorrupt = 2,
  // Damaged, but read from a copy.
  kProfileLoadCorruptCopy = 3,
};

// Far above a full profile (128 tables with 64 KiB of storage each).
inline constexpr std::int64_t kMaxProfileFileBytes = 64 * 1024 * 1024;

class cZaruvidLoadProfileProcess : public PlatformLib::Process {
 public:
  // The platform's load process for the file at path (getProfileName() when
  // empty).
  static PlatformLib::PPtr<cZaruvidLoadProfileProcess> Create(const Jy::PureString& path = Jy::PureString());

  // The file's bytes; null when there were none to read.
  const PlatformLib::PPtr<PlatformLib::DataBuffer>& GetData() const { return mData; }
  // Reads the file now on the calling thread, unless that was done: for a
  // start that has no splash to show while the load waits its frames.
  virtual void FinishNow() = 0;
  const Jy::String& GetPath() const { return mPath; }

 protected:
  explicit cZaruvidLoadProfileProcess(const Jy::PureString& path);

  PlatformLib::PPtr<PlatformLib::DataBuffer> mData;
  std::int32_t mReserved = 0;
  Jy::String mPath;
};

// Waits four frames (the start-up splash shows meanwhile), reads the whole
// file on the fifth and finishes: with its bytes, or with kProfileLoadNoFile
// (missing, empty, unreadable) or kProfileLoadCorrupt (too large), each with
// a clear message in the log.
class cDefaultLoadProfileProcess final : public cZaruvidLoadProfileProcess {
 public:
  explicit cDefaultLoadProfileProcess(const Jy::PureString& path) : cZaruvidLoadProfileProcess(path) {}

  void FinishNow() override;

 protected:
  bool OnWork(double dt) override;

 private:
  static constexpr std::int32_t kReadStep = 4;
  static constexpr std::int32_t kDoneStep = 5;
  void Read();
  // Removes "<profile>.tmp" left by a save that a kill cut off.
  void RemoveStaleTemporary();

  std::int32_t mStep = 0;
};

class cZaruvidSaveProfileProcess : public PlatformLib::Process {
 public:
  // The platform's save process for the image, to the file at path
  // (getProfileName() when empty); the flag is not used.
  static PlatformLib::PPtr<cZaruvidSaveProfileProcess> Create(
      const PlatformLib::PPtr<PlatformLib::DataBuffer>& data, bool flag,
      const Jy::PureString& path = Jy::PureString());

  // True once the image is on the disk; a process that ended without (an
  // error, a cancel) leaves the save to be done again.
  virtual bool IsSaved() const = 0;
  // Ends the save at once on the calling thread (the exit save): true when
  // the image is on the disk afterwards.
  virtual bool FinishNow() = 0;

  const PlatformLib::PPtr<PlatformLib::DataBuffer>& GetData() const { return mData; }

 protected:
  cZaruvidSaveProfileProcess(const PlatformLib::PPtr<PlatformLib::DataBuffer>& data,
                             const Jy::PureString& path);

  PlatformLib::PPtr<PlatformLib::DataBuffer> mData;
  std::int32_t mReserved = 0;
  Jy::String mPath;
  // Images are numbered as they are made: an older one never replaces a
  // newer one on the disk, whichever thread gets there last.
  std::uint64_t mGeneration;
};

// Its first step only moves on (a save cancelled in its first frame writes
// nothing); the second hands the image to a file job on a worker thread and
// the process finishes with that job: error -1 when the write failed.
class cDefaultSaveProfileProcess final : public cZaruvidSaveProfileProcess {
 public:
  cDefaultSaveProfileProcess(const PlatformLib::PPtr<PlatformLib::DataBuffer>& data,
                             const Jy::PureString& path)
      : cZaruvidSaveProfileProcess(data, path) {}

  bool IsSaved() const override { return mOutcome == Outcome::Saved; }
  bool FinishNow() override;

 protected:
  bool OnWork(double dt) override;

 private:
  enum class Outcome : std::int32_t { Open, Saved, Failed };
  void Conclude(bool saved, const Jy::PureString& error);

  std::int32_t mStep = 0;
  Outcome mOutcome = Outcome::Open;
  PlatformLib::PPtr<PlatformLib::Job> mJob;
};

// Writes a profile image as a whole file, owner-readable only (it holds the
// game-server login): a temporary file beside the target, flushed to the
// disk and renamed over it, then the folder flushed, so a crash or a kill at
// any moment leaves the old file or the new one, never a mixture. Writes of
// one path are serialised, and an image older than one already written
// there is skipped (counted as written). Any thread.
bool WriteProfileFile(const Jy::PureString& path, const PlatformLib::DataBuffer& image,
                      std::uint64_t generation, Jy::String* error);
// The next image number.
std::uint64_t NextProfileGeneration();
// Writes a copy of profile bytes to path on a worker thread (a damaged
// file kept before it is replaced).
void StartProfileCopy(const Jy::PureString& path, const PlatformLib::PPtr<PlatformLib::DataBuffer>& data);
