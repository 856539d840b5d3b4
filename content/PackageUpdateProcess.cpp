/*
 * Runs a package update as a process. WorkSteps, driven from each subclass's OnWork, starts a
 * downloader, waits for its final status, and on a newer version reads the installed file back
 * from the library folder. The subclasses supply the downloader and the cached-file loader.
 * cVODUpdateFromProcess lets the catalogue holder poll a VOD process, and cancels it if it is
 * dropped before it finishes.
 */
#include "content/PackageUpdateProcess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "shell/PlatformHelpers.h"

namespace {

PlatformLib::PPtr<PlatformLib::DataBuffer> loadLibraryFile(const char* fileName) {
  const Jy::String library = getLibraryPath();
  // Without a library path there is nothing to read, so a null buffer is returned.
  if (library.length == 0) return PlatformLib::PPtr<PlatformLib::DataBuffer>();
  Jy::String path;
  path.format("%n/%n", library, fileName);
  const std::string name(path.data, static_cast<std::size_t>(path.length));
  // O_CLOEXEC keeps the descriptor out of any child process.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return PlatformLib::PPtr<PlatformLib::DataBuffer>();
  struct stat info {};
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer;
  // If fstat fails, or the file is empty or larger than kMaxPackageBytes, buffer stays null and
  // only the descriptor is closed.
  if (::fstat(fd, &info) == 0 && info.st_size > 0 && info.st_size <= VODHandler::kMaxPackageBytes) {
    const auto size = static_cast<std::int32_t>(info.st_size);
    buffer = PlatformLib::PPtr<PlatformLib::DataBuffer>(new PlatformLib::DataBuffer(size));
    std::int32_t got = 0;
    while (got < size) {
      const ssize_t n = ::read(fd, buffer->GetData() + got, static_cast<std::size_t>(size - got));
      // A read interrupted by a signal is retried. End of file or any other error stops the loop.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::int32_t>(n);
    }
    // A short read drops the whole buffer, so callers get either the complete file or nothing.
    if (got != size) buffer = PlatformLib::PPtr<PlatformLib::DataBuffer>();
  }
  ::close(fd);
  return buffer;
}

// The catalogue holder's view of a running update process.
class cVODUpdateFromProcess final : public cVODUpdate {
 public:
  explicit cVODUpdateFromProcess(PlatformLib::PPtr<cUpdateVODDataProcess> process)
      : mProcess(std::move(process)) {}
  ~cVODUpdateFromProcess() override {
    // Dropping the view before the process finishes cancels it.
    if (mProcess->GetState() != PlatformLib::eProcessState::Finished) mProcess->Cancel();
  }
  bool IsFinished() const override { return mProcess->GetState() == PlatformLib::eProcessState::Finished; }
  // A cancelled process counts as failed, like one with an error.
  bool HasFailed() const override { return mProcess->HasError() || mProcess->IsCanceled(); }
  std::int32_t GetFoundVersion() const override { return mProcess->GetNewVersion(); }
  const std::uint8_t* GetData(std::int32_t& length) const override {
    const PlatformLib::PPtr<PlatformLib::DataBuffer> data = mProcess->GetData();
    if (data.IsNull()) {
      length = 0;
      return nullptr;
    }
    length = data->GetLength();
    // The pointer refers to the buffer the process still holds in mData, so it stays valid while
    // the process keeps that buffer.
    return data->GetData();
  }

 private:
  PlatformLib::PPtr<cUpdateVODDataProcess> mProcess;
};

}  // namespace

PlatformLib::PPtr<PlatformLib::DataBuffer> loadCachedVod() {
  return loadLibraryFile(VODDownloader::kFileName);
}

PlatformLib::PPtr<PlatformLib::DataBuffer> loadCachedPushData() {
  return loadLibraryFile(cPushNotifDownloader::kFileName);
}

cPackageUpdateProcess::cPackageUpdateProcess(const Jy::PureString& name, std::int32_t heldVersion)
    : Process(name, true), mHeldVersion(heldVersion), mNewVersion(heldVersion) {}

cPackageUpdateProcess::~cPackageUpdateProcess() {
  // A download still running when the process is destroyed is stopped.
  if (!mDownloader.IsNull()) mDownloader->stopDownload();
}

bool cPackageUpdateProcess::WorkSteps() {
  if (mStep == 0) {
    mDownloader = CreateDownloader();
    mDownloader->download(mHeldVersion);
    mStep = 1;
    // Returning false keeps the process being called, and each later call polls the downloader.
    return false;
  }
  mDownloader->Update();
  switch (mDownloader->m_status) {
    case cDownloaderBase::StatusFailed:
      // The downloader is released here, so the destructor has nothing to stop.
      mDownloader = PlatformLib::PPtr<cPackageDownloader>();
      SetError(-1);
      return true;
    case cDownloaderBase::StatusFinished: {
      const std::int32_t offered = mDownloader->m_newVersion;
      // Only a strictly newer version is taken. With 5 held, an offer of 7 reads the file, while
      // an offer of 5 or -1 finishes with version 5.
      if (offered >= 0 && mHeldVersion < offered) {
        mData = LoadCached();
        // If the file does not read back, the process still finishes without an error, keeping the
        // held version and no data.
        if (!mData.IsNull()) mNewVersion = offered;
      }
      mDownloader = PlatformLib::PPtr<cPackageDownloader>();
      return true;
    }
    default:
      return false;
  }
}

PlatformLib::PPtr<cUpdateVODDataProcess> cUpdateVODDataProcess::Create(std::int32_t heldVersion) {
  // Every VOD update made through Create is the Apple process.
  return PlatformLib::PPtr<cUpdateVODDataProcess>(new AppleUpdateVODDataProcess(heldVersion));
}

bool AppleUpdateVODDataProcess::OnWork(double) { return WorkSteps(); }

PlatformLib::PPtr<cPackageDownloader> AppleUpdateVODDataProcess::CreateDownloader() const {
  return PlatformLib::PPtr<cPackageDownloader>(new VODDownloader);
}

PlatformLib::PPtr<PlatformLib::DataBuffer> AppleUpdateVODDataProcess::LoadCached() const {
  return loadCachedVod();
}

PlatformLib::PPtr<cUpdatePushNotifDataProcess> cUpdatePushNotifDataProcess::Create(std::int32_t heldVersion) {
  return PlatformLib::PPtr<cUpdatePushNotifDataProcess>(new cJXiOSUpdatePushNotifDataProcess(heldVersion));
}

bool cJXiOSUpdatePushNotifDataProcess::OnWork(double) { return WorkSteps(); }

PlatformLib::PPtr<cPackageDownloader> cJXiOSUpdatePushNotifDataProcess::CreateDownloader() const {
  return PlatformLib::PPtr<cPackageDownloader>(new cPushNotifDownloader);
}

PlatformLib::PPtr<PlatformLib::DataBuffer> cJXiOSUpdatePushNotifDataProcess::LoadCached() const {
  return loadCachedPushData();
}

cVODUpdate* CreateVODDataUpdate(std::int32_t currentVersion) {
  // The returned object is new, and the caller owns it.
  return new cVODUpdateFromProcess(cUpdateVODDataProcess::Create(currentVersion));
}
