#pragma once

#include <cstdint>

#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/process/Job.h"

// The table guide keeps the running table's state while it shows its own
// pages, and brings it back afterwards. Storing and restoring a table touch
// the table and so run on the main thread (when the job starts, and when it
// is handed back); the queue's worker only copies the bytes.

// Job "SaveTable" (queue "Default"): the running game's state, at most
// 524,288 bytes. No running game leaves no buffer; a state that does not
// fit fails the job (error 1) and leaves no buffer either.
class SaveTableJob : public PlatformLib::Job {
 public:
  static constexpr std::int32_t kMaxStateSize = 0x80000;
  static constexpr std::int32_t kErrorTooLarge = 1;

  SaveTableJob();

  // Null until the job has run, and after a failed or empty save.
  const PlatformLib::PPtr<PlatformLib::DataBuffer>& GetData() const { return mData; }

 protected:
  ~SaveTableJob() override;
  void OnStart() override;
  void OnRun() override;

 private:
  PlatformLib::PPtr<PlatformLib::DataBuffer> mCaptured;
  std::int32_t mCapturedLength = 0;
  PlatformLib::PPtr<PlatformLib::DataBuffer> mData;
};

// Job "LoadTable" (queue "Default"): applies a stored state to the running
// table once the job is handed back; a refused state (or no table) fails
// the job with error 1.
class LoadTableJob : public PlatformLib::Job {
 public:
  static constexpr std::int32_t kErrorRefused = 1;

  explicit LoadTableJob(const PlatformLib::PPtr<PlatformLib::DataBuffer>& data);

  bool IsApplied() const { return mApplied; }

 protected:
  ~LoadTableJob() override;
  void OnRun() override;
  void OnFinished() override;

 private:
  PlatformLib::PPtr<PlatformLib::DataBuffer> mData;
  PlatformLib::PPtr<PlatformLib::DataBuffer> mCopy;
  bool mApplied = false;
};
