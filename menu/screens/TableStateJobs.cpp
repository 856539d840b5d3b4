/*
 * Moves a running table's state in and out of memory as two jobs that do not run inline.
 * SaveTableJob writes the state into a kMaxStateSize buffer when it starts, then, when it runs,
 * copies just the written bytes into the buffer it hands out. LoadTableJob copies the given bytes
 * when it runs and applies them to the current game when it finishes. It reports kErrorRefused
 * when there is no game, nothing to load or the game rejects the state.
 */
#include "menu/screens/TableStateJobs.h"

#include <cstring>

#include "gui/GUILog.h"
#include "menu/MenuTableGame.h"
#include "vornix/DataBufferIOHandler.h"

SaveTableJob::SaveTableJob() : Job("SaveTable", "Default", {}) { SetRunInline(false); }

SaveTableJob::~SaveTableJob() = default;

void SaveTableJob::OnStart() {
  cMenuTableGame* game = cMenuTableGame::Current();
  // No game, no table or no running game leaves mData unset without an error, which the guide
  // treats as nothing to restore.
  if (game == nullptr || !game->HasTable() || !game->IsGameRunning()) return;
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(kMaxStateSize));
  DataBufferIOHandler out(buffer);
  if (!game->GetStoredState(out)) {
    // An incomplete state must not be kept: restoring it would break the
    // table.
    JY_LOG(log_gui, Jy::logError, "the table's state does not fit %n bytes: it is not saved", kMaxStateSize);
    SetError(kErrorTooLarge);
    return;
  }
  mCaptured = buffer;
  // The handler's position is the number of bytes written; OnRun trims the copy to it, e.g. 3000
  // bytes written give a 3000-byte buffer.
  mCapturedLength = static_cast<std::int32_t>(out.GetPosition());
}

void SaveTableJob::OnRun() {
  if (mCaptured.IsNull()) return;
  PlatformLib::PPtr<PlatformLib::DataBuffer> data(new PlatformLib::DataBuffer(mCapturedLength));
  if (mCapturedLength > 0)
    std::memcpy(data->GetData(), mCaptured->GetData(), static_cast<std::size_t>(mCapturedLength));
  mCaptured = PlatformLib::PPtr<PlatformLib::DataBuffer>();
  mData = data;
}

LoadTableJob::LoadTableJob(const PlatformLib::PPtr<PlatformLib::DataBuffer>& data)
    : Job("LoadTable", "Default", {}), mData(data) {
  SetRunInline(false);
}

LoadTableJob::~LoadTableJob() = default;

void LoadTableJob::OnRun() {
  // A null buffer leaves mCopy null, which OnFinished reports as refused.
  if (mData.IsNull()) return;
  const std::int32_t length = mData->GetLength();
  PlatformLib::PPtr<PlatformLib::DataBuffer> copy(new PlatformLib::DataBuffer(length));
  if (length > 0) std::memcpy(copy->GetData(), mData->GetData(), static_cast<std::size_t>(length));
  mCopy = copy;
}

void LoadTableJob::OnFinished() {
  cMenuTableGame* game = cMenuTableGame::Current();
  if (game == nullptr || mCopy.IsNull()) {
    SetError(kErrorRefused);
    return;
  }
  DataBufferIOHandler in(mCopy);
  mApplied = game->SetStoredState(in);
  if (!mApplied) {
    JY_LOG(log_gui, Jy::logError, "the table refused the stored state");
    SetError(kErrorRefused);
  }
}
