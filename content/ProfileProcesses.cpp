#include "content/ProfileProcesses.h"

#include <unistd.h>

#include <atomic>

#include "content/UserProfile.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Mutex.h"
#include "platformlib/io/FileData.h"
#include "shell/AppLog.h"
#include "shell/PlatformHelpers.h"

namespace {

std::atomic<std::uint64_t> gGeneration{0};

// The newest image written to each path so far.
struct WrittenImage {
  Jy::String path;
  std::uint64_t generation = 0;
};
Jy::Mutex gWriteLock;
Jy::DynamicArray<WrittenImage> gWritten;

std::uint64_t* writtenGeneration(const Jy::PureString& path) {
  for (WrittenImage& written : gWritten) {
    if (written.path == path) return &written.generation;
  }
  WrittenImage& added = gWritten.add();
  added.path = path;
  return &added.generation;
}

// Writes one image on a worker thread; error -1 when the file could not be
// written (the text says why).
class ProfileSaveJob final : public PlatformLib::Job {
 public:
  ProfileSaveJob(const Jy::PureString& path, const PlatformLib::PPtr<PlatformLib::DataBuffer>& data,
                 std::uint64_t generation)
      : Job("SaveProfile", "File", CompletionDelegate()), mPath(path), mData(data), mGeneration(generation) {
    SetRunInline(false);
  }

  const Jy::String& GetErrorText() const { return mErrorText; }

 protected:
  void OnRun() override {
    if (IsCanceled()) return;
    if (!WriteProfileFile(mPath, *mData, mGeneration, &mErrorText)) SetError(kProfileLoadNoFile);
  }

 private:
  Jy::String mPath;
  PlatformLib::PPtr<PlatformLib::DataBuffer> mData;
  std::uint64_t mGeneration;
  Jy::String mErrorText;
};

Jy::String pathOrDefault(const Jy::PureString& path) {
  return path.length > 0 ? Jy::String(path) : getProfileName();
}

}  // namespace

Jy::String getProfileName() {
  const Jy::String documents = getDocumentPath();
  Jy::String path;
  // Without a documents folder: beside the program, never at the root.
  if (documents.length > 0) {
    path.format("%n/%n", documents, UserProfile::kFileName);
  } else {
    path = UserProfile::kFileName;
  }
  return path;
}

std::uint64_t NextProfileGeneration() { return gGeneration.fetch_add(1, std::memory_order_relaxed) + 1; }

bool WriteProfileFile(const Jy::PureString& path, const PlatformLib::DataBuffer& image,
                      std::uint64_t generation, Jy::String* error) {
  Jy::MutexLock hold(gWriteLock);
  std::uint64_t* written = writtenGeneration(path);
  if (*written >= generation) return true;
  PlatformLib::eFileErrorCodes code = PlatformLib::eFileErrorNone;
  if (!PlatformLib::SaveFileData(path, &image, PlatformLib::eFileSecurityPlain, &code, error,
                                 PlatformLib::eFileSaveOwnerOnly)) {
    return false;
  }
  *written = generation;
  return true;
}

void StartProfileCopy(const Jy::PureString& path, const PlatformLib::PPtr<PlatformLib::DataBuffer>& data) {
  // The queue holds the job until it has run.
  PlatformLib::PPtr<PlatformLib::Job> job(new ProfileSaveJob(path, data, NextProfileGeneration()));
  job->Start();
}

// ---------------------------------------------------------------- loading

cZaruvidLoadProfileProcess::cZaruvidLoadProfileProcess(const Jy::PureString& path)
    : Process("cZaruvidLoadProfileProcess", false), mPath(pathOrDefault(path)) {}

PlatformLib::PPtr<cZaruvidLoadProfileProcess> cZaruvidLoadProfileProcess::Create(const Jy::PureString& path) {
  return PlatformLib::PPtr<cZaruvidLoadProfileProcess>(new cDefaultLoadProfileProcess(path));
}

bool cDefaultLoadProfileProcess::OnWork(double) {
  // Four frames pass first: the start-up shows its splash meanwhile.
  if (mStep < kReadStep) {
    ++mStep;
    return false;
  }
  if (mStep == kReadStep) Read();
  return true;
}

void cDefaultLoadProfileProcess::FinishNow() {
  if (mStep != kDoneStep) Read();
}

void cDefaultLoadProfileProcess::Read() {
  mStep = kDoneStep;
  RemoveStaleTemporary();
  const PlatformLib::FileInfo info(mPath);
  if (!info.Exists() || info.size < 1) {
    JY_LOG(log_app, Jy::logNotice, "No profile at %n yet: the defaults stand", mPath);
    SetError(kProfileLoadNoFile);
    return;
  }
  if (info.size > kMaxProfileFileBytes) {
    JY_LOG(log_app, Jy::logWarning, "Profile %n is damaged: %n bytes, more than a profile can be", mPath,
           info.size);
    SetError(kProfileLoadCorrupt);
    return;
  }
  mData = PlatformLib::ReadWholeFile(mPath);
  if (mData.IsNull()) {
    JY_LOG(log_app, Jy::logWarning, "Profile %n cannot be read: the defaults stand", mPath);
    SetError(kProfileLoadNoFile);
  }
}

void cDefaultLoadProfileProcess::RemoveStaleTemporary() {
  // A save cut off by a kill leaves the new contents beside the profile;
  // the profile itself is whole (the save replaces it only once complete),
  // so the leftover only takes room. Under the write lock: a save running
  // now owns that file.
  Jy::MutexLock hold(gWriteLock);
  Jy::String temporary = PlatformLib::MapFileName(mPath);
  temporary += Jy::PureString(".tmp");
  Jy::String terminated;
  terminated.setTerminated(temporary);
  if (::unlink(terminated.data) == 0) {
    JY_LOG(log_app, Jy::logNotice, "Removed %n, left by a profile save that did not finish", temporary);
  }
}

// ---------------------------------------------------------------- saving

cZaruvidSaveProfileProcess::cZaruvidSaveProfileProcess(const PlatformLib::PPtr<PlatformLib::DataBuffer>& data,
                                                       const Jy::PureString& path)
    : Process("cZaruvidSaveProfileProcess", false),
      mData(data),
      mPath(pathOrDefault(path)),
      mGeneration(NextProfileGeneration()) {}

PlatformLib::PPtr<cZaruvidSaveProfileProcess> cZaruvidSaveProfileProcess::Create(
    const PlatformLib::PPtr<PlatformLib::DataBuffer>& data, bool, const Jy::PureString& path) {
  return PlatformLib::PPtr<cZaruvidSaveProfileProcess>(new cDefaultSaveProfileProcess(data, path));
}

void cDefaultSaveProfileProcess::Conclude(bool saved, const Jy::PureString& error) {
  if (mOutcome != Outcome::Open) return;
  mOutcome = saved ? Outcome::Saved : Outcome::Failed;
  if (saved) return;
  JY_LOG(log_app, Jy::logError, "Profile not saved: %n", error);
  SetError(kProfileLoadNoFile);
}

bool cDefaultSaveProfileProcess::OnWork(double) {
  switch (mStep) {
    case 0:
      // A save cancelled before its second frame writes nothing.
      mStep = 1;
      return false;
    case 1: {
      mStep = 2;
      mJob = new ProfileSaveJob(mPath, mData, mGeneration);
      // A cancelled job (a newer save, the exit save) leaves the outcome to
      // whoever cancelled it.
      WaitForJob(mJob.Get(), PlatformLib::eSubProcessFinishTask::Nothing,
                 PlatformLib::eSubProcessFinishTask::Nothing, PlatformLib::eSubProcessFinishTask::Nothing);
      return false;
    }
    default: {
      if (!mJob.IsNull() && mJob->IsFinished() && !mJob->IsCanceled()) {
        const auto& job = static_cast<const ProfileSaveJob&>(*mJob);
        Conclude(!job.HasError(), job.GetErrorText());
      }
      mJob.Set(nullptr);
      return true;
    }
  }
}

bool cDefaultSaveProfileProcess::FinishNow() {
  if (mOutcome != Outcome::Open) return IsSaved();
  // A job that has not run yet never will; one running finishes first (the
  // write lock), and this same image is then not written twice.
  if (!mJob.IsNull()) mJob->Cancel();
  mStep = 2;
  Jy::String error;
  const bool saved = WriteProfileFile(mPath, *mData, mGeneration, &error);
  Conclude(saved, error);
  return saved;
}
