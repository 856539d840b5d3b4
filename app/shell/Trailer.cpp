#include "app/shell/Trailer.h"

#include "app/platform/AppLog.h"
#include "app/platform/PlatformHelpers.h"
#include "content/TableInfoHolder.h"

sTrailerOutcome watchTrailer(std::int32_t contextId) {
  sTrailerOutcome outcome;
  outcome.tableId = contextId == -1 ? gActiveTableID : contextId;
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
  return outcome;
}
