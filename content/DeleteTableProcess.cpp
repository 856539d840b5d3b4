/*
 * Deletes a table's downloaded package in two processes. cDeleteTableProcess moves through mStep
 * across frames: 0 finds the record and asks, 1 waits for the answer and starts the removal, 2
 * rescans, and 3 or higher closes the boxes and ends. The removal itself is the process that
 * Create builds, which this one waits for. That process looks the record up again by context id
 * and unlinks the file only when RemovablePath accepts the record's data path. OnWork returns
 * false to run again next frame and true to end.
 */
#include "content/DeleteTableProcess.h"

#include <unistd.h>

#include <string>

#include "content/TableInfo.h"
#include "content/TableInfoHolder.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "shell/AppLog.h"
#include "shell/PlatformHelpers.h"

cDeleteTableProcess::cDeleteTableProcess(std::int32_t contextId)
    : Process("cDeleteTableProcess", true), mContextId(contextId) {}

bool cDeleteTableProcess::OnWork(double) {
  switch (mStep) {
    case 0: {
      Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(mContextId);
      if (record.get() == nullptr || !record->IsStartable()) return true;
      // A base table stands for its active skin, so the skin's record and context id decide which
      // package goes. A missing or not-startable skin ends the process quietly, with no box.
      if (record->IsBaseTable()) {
        record = record->GetActiveSkin();
        if (record.get() == nullptr || !record->IsStartable()) return true;
      }
      mPackageContextId = record->contextId;
      // The name is GetFileName(false) with ".jyp" appended, and it is handed to Create. The file
      // actually removed comes from the record's data path.
      mPackageFileName.format("%n.jyp", record->GetFileName(false));
      cContentBoxPresenter* presenter = GetContentBoxPresenter();
      // Nobody to ask: nothing is deleted.
      if (presenter == nullptr) return true;
      // Result 0 is "DELETE_TABLE" and result 1 is "GUI_NO"; any other result counts as no in step
      // 1.
      mConfirmBox = presenter->Ask("AYS_DELETE_TABLE", 0, 1, {{"DELETE_TABLE", 0}, {"GUI_NO", 1}});
      if (mConfirmBox.IsNull()) return true;
      mStep = 1;
      return false;
    }
    case 1: {
      // This step polls every frame until the question box closes.
      if (!mConfirmBox->IsClosed()) return false;
      if (mConfirmBox->GetResult() != 0) {
        // "GUI_NO", or the question closed without a choice.
        mStep = 3;
        return false;
      }
      if (cContentBoxPresenter* presenter = GetContentBoxPresenter())
        mWaitBox = presenter->Wait("PLEASEWAIT", kWaitMinimumSeconds, 0, 10, "MBCANCEL");
      // The step is set before handing over to the sub-process, so work that resumes after it goes
      // straight to the rescan.
      mStep = 2;
      PlatformLib::PPtr<cDeleteTableInternalProcess> removal =
          cDeleteTableInternalProcess::Create(mPackageContextId, mPackageFileName);
      WaitForProcess(removal.Get(), PlatformLib::eSubProcessFinishTask::Work,
                     PlatformLib::eSubProcessFinishTask::Work, PlatformLib::eSubProcessFinishTask::Work);
      return false;
    }
    case 2:
      mStep = 3;
      // The rescan runs even when the removal left the file in place (not a download), so the list
      // always reflects what is on disk.
      refreshFsTableInfo();
      gTableInfoHolder.ValidateTables();
      return false;
    // This step is also reached directly after "GUI_NO". Both boxes are closed, and their pointers
    // are dropped before the process ends.
    default:
      if (!mConfirmBox.IsNull()) mConfirmBox->Invalidate(false);
      if (!mWaitBox.IsNull()) mWaitBox->Invalidate(false);
      mConfirmBox = PlatformLib::PPtr<cContentBox>();
      mWaitBox = PlatformLib::PPtr<cContentBox>();
      return true;
  }
}

PlatformLib::PPtr<cDeleteTableInternalProcess> cDeleteTableInternalProcess::Create(
    std::int32_t contextId, const Jy::PureString& packageFileName) {
  return PlatformLib::PPtr<cDeleteTableInternalProcess>(
      new ciOSDeleteTableProcess(contextId, packageFileName));
}

// For example, with library "/lib", the data path "/lib/pack.jyp|" loses its "|" and passes.
// "/lib/sub/pack.jyp" fails because the name holds a '/'. "/library/x.jyp" fails because "/lib" is
// followed by 'r', not '/'.
Jy::String ciOSDeleteTableProcess::RemovablePath(const Jy::PureString& dataPath,
                                                 const Jy::PureString& library) {
  std::string path = dataPath.data != nullptr
                         ? std::string(dataPath.data, static_cast<std::size_t>(dataPath.length))
                         : std::string();
  if (!path.empty() && path.back() == '|') path.pop_back();
  const std::string folder = library.data != nullptr
                                 ? std::string(library.data, static_cast<std::size_t>(library.length))
                                 : std::string();
  // The length test requires at least one character after the separator, and it also keeps
  // path[folder.size()] in range.
  if (folder.empty() || path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
      path[folder.size()] != '/')
    return Jy::String();
  const std::string name = path.substr(folder.size() + 1);
  // A name of exactly ".jyp" (4 bytes) is refused, as is any name holding "..".
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos || name.size() <= 4 ||
      name.compare(name.size() - 4, 4, ".jyp") != 0)
    return Jy::String();
  return Jy::String(path.c_str());
}

bool ciOSDeleteTableProcess::OnWork(double) {
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(mContextId);
  // A record that vanished since the question leaves nothing to remove.
  if (record.get() == nullptr) return true;
  const Jy::String library = getLibraryPath();
  const Jy::String path = RemovablePath(record->GetDataPath(), library);
  if (path.length == 0) {
    JY_LOG(log_app, Jy::logNotice, "Table %n is not a download: its package stays", mContextId);
    return true;
  }
  // Jy::fileSystem keeps packages open: close them before the file goes.
  if (Jy::fileSystem != nullptr) Jy::fileSystem->closeCached();
  ::unlink(std::string(path.data, static_cast<std::size_t>(path.length)).c_str());
  return true;
}
