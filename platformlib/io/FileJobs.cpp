#include "platformlib/io/FileJobs.h"

#include "platformlib/system/System.h"

namespace PlatformLib {

namespace {
// Both directions carry the save job's name, as stored settings expect.
constexpr const char kJobName[] = "SaveFile";
constexpr const char kQueueName[] = "File";
}  // namespace

SaveFileJob::SaveFileJob(const Jy::PureString& path, const PPtr<DataBuffer>& data, eFileSecurityLevel level,
                         std::uint32_t options)
    : Job(kJobName, kQueueName, CompletionDelegate()),
      mPath(path),
      mData(data),
      mLevel(level),
      mOptions(options) {}

void SaveFileJob::SaveData(const Jy::PureString& path, const DataBuffer* data, eFileSecurityLevel level,
                           eFileErrorCodes* code, Jy::String* text) {
  SaveFileData(path, data, level, code, text);
}

void SaveFileJob::OnRun() {
  eFileErrorCodes code = eFileErrorNone;
  SaveFileData(mPath, mData.Get(), mLevel, &code, &mErrorText, mOptions);
  if (code != eFileErrorNone) SetError(code);
}

LoadFileJob::LoadFileJob(const Jy::PureString& path, eFileSecurityLevel level, bool remove)
    : Job(kJobName, kQueueName, CompletionDelegate()), mPath(path), mLevel(level), mRemove(remove) {}

PPtr<DataBuffer> LoadFileJob::LoadData(const Jy::PureString& path, eFileSecurityLevel level, bool remove,
                                       eFileErrorCodes* code, Jy::String* text) {
  return LoadFileData(path, level, remove, code, text);
}

void LoadFileJob::OnRun() {
  eFileErrorCodes code = eFileErrorNone;
  mResult = LoadData(mPath, mLevel, mRemove, &code, &mErrorText);
  if (!mResult) SetError(code);
}

// A name whose path does not fit comes back as the empty path, which the
// save and the load refuse as a file that cannot be created or opened.
SaveFileToCacheJob::SaveFileToCacheJob(const Jy::PureString& name, const PPtr<DataBuffer>& data,
                                       eFileSecurityLevel level, std::uint32_t options)
    : SaveFileJob(Singleton<System>::Get()->GetExternalCacheFilePath(name).view(), data, level, options) {}

LoadFileFromCacheJob::LoadFileFromCacheJob(const Jy::PureString& name, eFileSecurityLevel level, bool remove)
    : LoadFileJob(Singleton<System>::Get()->GetExternalCacheFilePath(name).view(), level, remove) {}

}  // namespace PlatformLib
