#include "app/views/Trailer.h"

#include "content/TableInfoHolder.h"
#include "menu/GUIMsgBoxProcess.h"
#include "shell/AppLog.h"
#include "shell/PlatformHelpers.h"
#include "telemetry/AppEvents.h"

sTrailerOutcome watchTrailer(std::int32_t contextId) {
  sTrailerOutcome outcome;
  outcome.tableId = contextId == -1 ? gActiveTableID : contextId;
  cZaruvidWatchTrailerEvent(outcome.tableId).Trigger();
  const Jy::SharedPointer<cTableInfoBase> record =
      gTableInfoHolder.FindTableInfoPtrByContextID(outcome.tableId);
  if (record && record->HasTrailer()) {
    // A player that refuses the address has logged why; the table does have
    // a trailer, so no coming-soon text is shown.
    outcome.played = PlayYoutube(record->GetTrailer());
    return outcome;
  }
  outcome.messageKey = record ? record->GetComingSoonMsgKey() : Jy::PureString("COMING_SOON_MESSAGE");
  JY_LOG(log_app, Jy::logInfo, "No trailer for table %n: %n", outcome.tableId, outcome.messageKey);
  // The process manager keeps the box until it has ended.
  auto* box = new cGUIMsgBoxProcess(outcome.messageKey, 2, 1, 0, nullptr);
  box->AddFunction("MBOK", 0, {}, 0);
  return outcome;
}
