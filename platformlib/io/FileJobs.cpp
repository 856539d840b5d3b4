#include "platformlib/io/FileJobs.h"

namespace PlatformLib {

namespace {
// Both directions carry the save job's name, as stored settings expect.
constexpr const char kJobName[] = "SaveFile";
constexpr const char kQueueName[] = "File";
}  // namespace

SaveFileJob::SaveFileJob(const Jy::PureString& path, const PPtr<DataBuffer>& data, eFileSecurityLevel level)
    : Job(kJobName, kQueueName, CompletionDelegate()), mPath(path), mData(data), mLevel(level) {}

void SaveFileJob::SaveData(const Jy::PureString& path, const DataBuffer* data, eFileSecurityLevel level,
                           eFileErrorCodes* code, Jy::String* text) {
  SaveFileData(path, data, level, code, text);
}

void SaveFileJob::OnRun() {
  eFileErrorCodes code = eFileErrorNone;
  SaveData(mPath, mData.Get(), mLevel, &code, &mErrorText);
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

}  // namespace PlatformLib
