#pragma once

#include <cstdint>

#include "content/Downloaders.h"
#include "content/VODHandler.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/process/Process.h"

// The update of a data package: asks the server for a package newer than the
// held version, lets a downloader install it in the library folder, reads the
// installed file back whole and offers it, with its version, to the owner.
// Three outcomes: an error (nothing changed); finished with the new version
// equal to the held one (nothing newer, or the file did not read back); or
// finished with a greater version and the package's bytes.
class cPackageUpdateProcess : public PlatformLib::Process {
 public:
  PlatformLib::PPtr<PlatformLib::DataBuffer> GetData() const { return mData; }
  std::int32_t GetHeldVersion() const { return mHeldVersion; }
  std::int32_t GetNewVersion() const { return mNewVersion; }

 protected:
  cPackageUpdateProcess(const Jy::PureString& name, std::int32_t heldVersion);
  ~cPackageUpdateProcess() override;

  // The steps of the platform processes: 0 starts the downloader, 1 waits
  // for its final status.
  bool WorkSteps();
  virtual PlatformLib::PPtr<cPackageDownloader> CreateDownloader() const = 0;
  virtual PlatformLib::PPtr<PlatformLib::DataBuffer> LoadCached() const = 0;

 private:
  std::int32_t mHeldVersion;
  std::int32_t mNewVersion;
  PlatformLib::PPtr<PlatformLib::DataBuffer> mData;
  std::int32_t mStep = 0;
  PlatformLib::PPtr<cPackageDownloader> mDownloader;
};

// The catalogue package "VODData.jyp".
class cUpdateVODDataProcess : public cPackageUpdateProcess {
 public:
  static PlatformLib::PPtr<cUpdateVODDataProcess> Create(std::int32_t heldVersion);

 protected:
  explicit cUpdateVODDataProcess(std::int32_t heldVersion)
      : cPackageUpdateProcess("UpdateVODDataProcess", heldVersion) {}
  ~cUpdateVODDataProcess() override = default;
};

class AppleUpdateVODDataProcess final : public cUpdateVODDataProcess {
 public:
  explicit AppleUpdateVODDataProcess(std::int32_t heldVersion) : cUpdateVODDataProcess(heldVersion) {}

 protected:
  ~AppleUpdateVODDataProcess() override = default;
  bool OnWork(double dt) override;
  PlatformLib::PPtr<cPackageDownloader> CreateDownloader() const override;
  PlatformLib::PPtr<PlatformLib::DataBuffer> LoadCached() const override;
};

// The notification package "PushNotifData.jyp".
class cUpdatePushNotifDataProcess : public cPackageUpdateProcess {
 public:
  static PlatformLib::PPtr<cUpdatePushNotifDataProcess> Create(std::int32_t heldVersion);

 protected:
  explicit cUpdatePushNotifDataProcess(std::int32_t heldVersion)
      : cPackageUpdateProcess("cUpdatePushNotifDataProcess", heldVersion) {}
  ~cUpdatePushNotifDataProcess() override = default;
};

class cJXiOSUpdatePushNotifDataProcess final : public cUpdatePushNotifDataProcess {
 public:
  explicit cJXiOSUpdatePushNotifDataProcess(std::int32_t heldVersion)
      : cUpdatePushNotifDataProcess(heldVersion) {}

 protected:
  ~cJXiOSUpdatePushNotifDataProcess() override = default;
  bool OnWork(double dt) override;
  PlatformLib::PPtr<cPackageDownloader> CreateDownloader() const override;
  PlatformLib::PPtr<PlatformLib::DataBuffer> LoadCached() const override;
};

// The installed packages in the library folder, read whole; none when the
// file is missing, empty, larger than VODHandler::kMaxPackageBytes or reads
// short.
PlatformLib::PPtr<PlatformLib::DataBuffer> loadCachedVod();
PlatformLib::PPtr<PlatformLib::DataBuffer> loadCachedPushData();

// The catalogue holder's hourly check through cUpdateVODDataProcess.
cVODUpdate* CreateVODDataUpdate(std::int32_t currentVersion);
