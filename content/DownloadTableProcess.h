#pragma once

#include <cstdint>

#include "content/ContentBoxes.h"
#include "content/Downloaders.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Delegate.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"
#include "telemetry/DownloadEvents.h"

// Fetches the package of one table together with the not-installed tables
// of its group (the requested one last), each with a JXTableDownloader, and
// rescans the installed tables after each so that the table list shows it
// installed. It checks the connection first, can warn about the size, shows
// a progress box with a cancel button, raises the download events and shows
// the failure's message. A failure ends the whole process (error -1);
// packages installed before it stay.
class cZaruvidDownloadTableProcess : public PlatformLib::Process {
 public:
  struct sParams {
    std::int32_t contextId = -1;
    // No size question, no progress box and no progress updates.
    bool quiet = false;
    // Neither the no-connection box nor the failure box (events still go).
    bool noMessageBoxes = false;
    // The progress box names the table; never asks about the size.
    bool showName = false;
    // A progress box even when quiet (then without updates).
    bool forceProgress = false;
    // Every frame of a running download with its progress, and 1.0 when a
    // package is installed.
    Jy::Delegate<void(float)> progress;
  };

  static PlatformLib::PPtr<cZaruvidDownloadTableProcess> Create(const sParams& params);

  const sParams& GetParams() const { return mParams; }

 protected:
  explicit cZaruvidDownloadTableProcess(const sParams& params)
      : Process("cZaruvidDownloadTableProcess", true), mParams(params) {}
  ~cZaruvidDownloadTableProcess() override = default;

  sParams mParams;
};

class cJXiOSDownloadTableProcess final : public cZaruvidDownloadTableProcess {
 public:
  explicit cJXiOSDownloadTableProcess(const sParams& params);

  void Cancel() override;

  std::int32_t GetStep() const { return mStep; }
  std::int32_t GetCurrentContextId() const { return mCurrentContextId; }

 protected:
  ~cJXiOSDownloadTableProcess() override = default;
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  bool OnStop(double dt) override;

 private:
  void CloseProgressBox();
  void ReleaseDownloader();
  void ShowNotice(const Jy::PureString& key);

  std::int32_t mCurrentContextId;
  cZaruvidDownloadTableFinishedEvent mFinishedEvent;
  std::int32_t mStep = 0;
  PlatformLib::PPtr<JXTableDownloader> mDownloader;
  PlatformLib::PPtr<cContentBox> mProgressBox;
  PlatformLib::PPtr<cContentBox> mSizeWarningBox;
  bool mAskSize;
  Jy::DynamicArray<std::int32_t> mPending;
};
