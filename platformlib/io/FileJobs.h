#pragma once

#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/FileData.h"
#include "platformlib/process/Job.h"

// Saving and loading whole files as jobs. They keep the run-inline flag, so
// Start runs the work at once on the starting thread and the job is finished
// when Start returns; the caller reads the result, code and text from it.

namespace PlatformLib {

class SaveFileJob : public Job {
 public:
  // options: eFileSaveOptions (owner-only for files that hold secrets).
  SaveFileJob(const Jy::PureString& path, const PPtr<DataBuffer>& data, eFileSecurityLevel level,
              std::uint32_t options = eFileSaveDefault);

  // Synchronous save; code and text may be null.
  static void SaveData(const Jy::PureString& path, const DataBuffer* data, eFileSecurityLevel level,
                       eFileErrorCodes* code, Jy::String* text);

  const Jy::String& GetPath() const { return mPath; }
  const Jy::String& GetErrorText() const { return mErrorText; }

 protected:
  void OnRun() override;

 private:
  Jy::String mPath;
  PPtr<DataBuffer> mData;
  eFileSecurityLevel mLevel;
  std::uint32_t mOptions;
  Jy::String mErrorText;
};

// A save into the cache folder: the path is
// System::GetExternalCacheFilePath(name).
class SaveFileToCacheJob : public SaveFileJob {
 public:
  SaveFileToCacheJob(const Jy::PureString& name, const PPtr<DataBuffer>& data, eFileSecurityLevel level,
                     std::uint32_t options = eFileSaveDefault);
};

class LoadFileJob : public Job {
 public:
  LoadFileJob(const Jy::PureString& path, eFileSecurityLevel level, bool remove);

  // Synchronous load: the payload, or null with code and text set (both may
  // be null).
  static PPtr<DataBuffer> LoadData(const Jy::PureString& path, eFileSecurityLevel level, bool remove,
                                   eFileErrorCodes* code, Jy::String* text);

  const Jy::String& GetPath() const { return mPath; }
  // Null until a successful run.
  const PPtr<DataBuffer>& GetResult() const { return mResult; }
  const Jy::String& GetErrorText() const { return mErrorText; }

 protected:
  void OnRun() override;

 private:
  Jy::String mPath;
  eFileSecurityLevel mLevel;
  bool mRemove;
  PPtr<DataBuffer> mResult;
  Jy::String mErrorText;
};

// A load from the cache folder: the path is
// System::GetExternalCacheFilePath(name).
class LoadFileFromCacheJob : public LoadFileJob {
 public:
  LoadFileFromCacheJob(const Jy::PureString& name, eFileSecurityLevel level, bool remove);
};

}  // namespace PlatformLib
