/*
 * Downloads a table and the rest of its group as a step machine in OnWork. Step 0 decides whether
 * to ask about the size, and steps 1–2 ask and wait. Step 4 fills mPending with the group's
 * context ids. Step 3 pops the next id that still has a record and starts its JXTableDownloader
 * and progress box. Step 5 drives the downloader each frame until it finishes, which returns to
 * step 3, or fails, which ends the process. Cancel, OnStop and a cancel press share the teardown
 * helpers CloseProgressBox and ReleaseDownloader. Create always builds a
 * cJXiOSDownloadTableProcess.
 */
#include "content/DownloadTableProcess.h"

#include "content/TableInfo.h"
#include "content/TableInfoHolder.h"
#include "online/InternetCheckProcess.h"
#include "shell/StringTable.h"

namespace {

// The text of a key in the current language; the key itself without tables.
Jy::Ucs2 localized(const char* key) {
  // Without a string table, the key's own characters are shown, so a box never comes up blank.
  if (StringTable::sInstance != nullptr) return StringTable::sInstance->getData(Jy::PureString(key));
  Jy::Ucs2 text;
  text.set(key, static_cast<std::int32_t>(Jy::PureString(key).length));
  return text;
}

}  // namespace

PlatformLib::PPtr<cZaruvidDownloadTableProcess> cZaruvidDownloadTableProcess::Create(const sParams& params) {
  return PlatformLib::PPtr<cZaruvidDownloadTableProcess>(new cJXiOSDownloadTableProcess(params));
}

cJXiOSDownloadTableProcess::cJXiOSDownloadTableProcess(const sParams& params)
    : cZaruvidDownloadTableProcess(params),
      mCurrentContextId(params.contextId),
      mAskSize(!params.quiet && !params.showName) {}

void cJXiOSDownloadTableProcess::ShowNotice(const Jy::PureString& key) {
  // The notice is shown without waiting: its answer is never read, and the process goes on or ends
  // regardless.
  if (mParams.noMessageBoxes) return;
  if (cContentBoxPresenter* presenter = GetContentBoxPresenter()) presenter->Ask(key, 0, 1, {{"MBOK", 0}});
}

bool cJXiOSDownloadTableProcess::OnStart(double) {
  // With no connection, the failure event goes out with reason "NO_INTERNET", 0 seconds and code
  // -1. The process is then cancelled before any step runs.
  if (cLOMInternetCheckProcess::Get()->IsInternetAvailable()) return true;
  cZaruvidDownloadTableFailedEvent(mParams.contextId, "NO_INTERNET", 0.0f, -1).Trigger();
  ShowNotice("GO_ONLINE");
  Cancel();
  return false;
}

void cJXiOSDownloadTableProcess::CloseProgressBox() {
  if (!mProgressBox.IsNull()) mProgressBox->Invalidate(true);
  mProgressBox = PlatformLib::PPtr<cContentBox>();
}

void cJXiOSDownloadTableProcess::ReleaseDownloader() {
  if (!mDownloader.IsNull()) mDownloader->stopDownload();
  mDownloader = PlatformLib::PPtr<JXTableDownloader>();
}

bool cJXiOSDownloadTableProcess::OnWork(double) {
  // The cancel press is checked before the step switch, so it stops both the waiting steps and a
  // running download.
  if (!mProgressBox.IsNull() && mProgressBox->IsCancelPressed()) {
    Cancel();
    return false;
  }
  switch (mStep) {
    case 0:
      mStep = mAskSize ? 1 : 4;
      return false;
    case 1: {
      cContentBoxPresenter* presenter = GetContentBoxPresenter();
      if (presenter != nullptr)
        mSizeWarningBox = presenter->Ask("DOWNLOAD_SIZE_WARNING", 0, 1, {{"GUI_YES", 0}, {"GUI_NO", 1}});
      if (mSizeWarningBox.IsNull()) {
        // Nobody to ask counts as a no.
        cZaruvidTableDownloadSkippedEvent().Trigger();
        return true;
      }
      mStep = 2;
      return false;
    }
    case 2: {
      if (!mSizeWarningBox->IsClosed()) return false;
      const std::int32_t answer = mSizeWarningBox->GetResult();
      // Result 1 is "GUI_NO": the download is skipped and the process ends without an error.
      if (answer == 1) {
        mSizeWarningBox = PlatformLib::PPtr<cContentBox>();
        cZaruvidTableDownloadSkippedEvent().Trigger();
        return true;
      }
      // A box closed without a choice waits here until the process is
      // cancelled.
      if (answer == 0) {
        mSizeWarningBox = PlatformLib::PPtr<cContentBox>();
        mStep = 4;
      }
      return false;
    }
    case 3: {
      CloseProgressBox();
      // Ids are taken from the end of the list, and ids whose record has gone are skipped. An
      // empty list ends the process successfully.
      while (mPending.count > 0) {
        const std::int32_t id = mPending.items[mPending.count - 1];
        mPending.resize(mPending.count - 1);
        const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(id);
        if (record.get() == nullptr) continue;
        mCurrentContextId = id;
        mDownloader = PlatformLib::PPtr<JXTableDownloader>(new JXTableDownloader);
        mDownloader->download(record->GetPackageName(), id);
        cZaruvidDownloadTableEvent(id).Trigger();
        // This starts the event's clock; the failure event later reports the elapsed time from it.
        mFinishedEvent.Start(id);
        cContentBoxPresenter* presenter = GetContentBoxPresenter();
        if (presenter != nullptr && (!mParams.quiet || mParams.forceProgress)) {
          Jy::Ucs2 text = localized("DOWNLOADING_TABLE");
          if (mParams.showName) {
            const Jy::Ucs2 downloading = text;
            // With showName set, the text becomes "<table name>", an empty line, then the
            // localized "DOWNLOADING_TABLE" text.
            text.format(Jy::PureString("%n\n\n%n"), record->GetName(), downloading);
          }
          mProgressBox = presenter->Progress(text, 0.0f, 0, "MBCANCEL");
          if (!mProgressBox.IsNull()) mProgressBox->SetProgress(0.0f);
        }
        // Step 5 matches no case, so it falls through to the downloader update below.
        mStep = 5;
        return false;
      }
      return true;
    }
    case 4:
      gTableInfoHolder.SetupSameGroupTableContextIDsForTable(mCurrentContextId, mPending);
      mStep = 3;
      return false;
    default:
      break;
  }
  // This is reached only from step 5, after step 3 has set mDownloader.
  mDownloader->Update();
  switch (mDownloader->m_status) {
    case cDownloaderBase::StatusFinished:
      // The downloader is dropped before the rescan, and step 3 then starts the next pending id.
      mDownloader = PlatformLib::PPtr<JXTableDownloader>();
      mParams.progress(1.0f);
      refreshFsTableInfo();
      mFinishedEvent.Finished(0);
      mFinishedEvent.Trigger();
      mStep = 3;
      return false;
    case cDownloaderBase::StatusFailed: {
      // One failure ends the whole process; ids still pending are not fetched.
      SetError(-1);
      // The key and code are read before ReleaseDownloader drops the downloader.
      const Jy::String key = mDownloader->m_errorMessageKey;
      cZaruvidDownloadTableFailedEvent(mCurrentContextId, key, mFinishedEvent.GetElapsedTimeInSeconds(),
                                       mDownloader->m_ErrorCode)
          .Trigger();
      ShowNotice(key);
      ReleaseDownloader();
      return true;
    }
    default: {
      const float progress = mDownloader->m_progress;
      if (!mProgressBox.IsNull() && !mParams.quiet) mProgressBox->SetProgress(progress);
      // The delegate receives progress every frame, independent of the box.
      mParams.progress(progress);
      return false;
    }
  }
}

bool cJXiOSDownloadTableProcess::OnStop(double) {
  CloseProgressBox();
  // Only a size box that is still open is invalidated; the pointer is dropped either way.
  if (!mSizeWarningBox.IsNull() && !mSizeWarningBox->IsClosed()) mSizeWarningBox->Invalidate(true);
  mSizeWarningBox = PlatformLib::PPtr<cContentBox>();
  ReleaseDownloader();
  return true;
}

void cJXiOSDownloadTableProcess::Cancel() {
  // The base Cancel runs first, then the local teardown.
  cZaruvidDownloadTableProcess::Cancel();
  // The partial file stays: the next download of the package resumes it.
  ReleaseDownloader();
  CloseProgressBox();
  if (!mSizeWarningBox.IsNull() && !mSizeWarningBox->IsClosed()) mSizeWarningBox->Invalidate(true);
  mSizeWarningBox = PlatformLib::PPtr<cContentBox>();
}
