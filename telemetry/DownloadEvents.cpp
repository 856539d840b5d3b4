/*
 * Registers each event class's named getter properties and holds the timing, table lookup and pane
 * lookup behind the table events. The timed events work in two calls. Start records the start and
 * copies it into the finish time, so the elapsed time reads 0 until Finished stamps the real end.
 * The download timer uses double seconds and leaves raising the event to its caller. The
 * table-load timer uses float seconds and raises the event itself.
 */
#include "telemetry/DownloadEvents.h"

#include "jy/core/Time.h"
#include "telemetry/AppEvents.h"
#include "telemetry/TableGameEvents.h"

namespace {

// Seconds since start-up, as the timed events keep them.
float UptimeSeconds() {
  // Converts the uptime's units to seconds by multiplying by the reciprocal of kUnitsPerSecond, so
  // a value equal to kUnitsPerSecond gives 1.0.
  return static_cast<float>(Jy::BigTime::uptime().value) *
         (1.0f / static_cast<float>(Jy::BigTime::kUnitsPerSecond));
}

}  // namespace

std::int32_t TableUIDOf(std::int32_t contextId) { return TableEventSource::PLTIDOf(contextId); }

// One function-local static reader is shared by every caller. Because of that, each event's
// "TableName" is the active table's name, not the name of the context the event stores.
const Jy::Ucs2& ActiveTableName() {
  // The table-page events read the same name of the active table.
  static const cZaruvidPlayStoreEventsEventBase reader;
  return reader.GetTableName();
}

RTI_DEFINE_EVENT_CLASS(cZaruvidDownloadTableEvent)
void cZaruvidDownloadTableEvent::InitClass(cClassRTIBase* rti, cZaruvidDownloadTableEvent*) {
  // Listeners read these values by property name, so renaming a string here changes what they see.
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidDownloadTableEvent, "ContextID", GetContextID);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidDownloadTableEvent, "TableName", GetTableName);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidDownloadTableFinishedEvent)
void cZaruvidDownloadTableFinishedEvent::InitClass(cClassRTIBase* rti, cZaruvidDownloadTableFinishedEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidDownloadTableFinishedEvent, "ContextID", GetContextID);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidDownloadTableFinishedEvent, "ErrorCode", GetErrorCode);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidDownloadTableFinishedEvent, "ElapsedSeconds", GetElapsedTimeInSeconds);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidDownloadTableFinishedEvent, "TableName", GetTableName);
}

// The error code is left as it was until Finished sets it.
void cZaruvidDownloadTableFinishedEvent::Start(std::int32_t contextId) {
  mContextID = contextId;
  mStartTime = Jy::BigTime::uptime().toSeconds();
  // Copying the start time here makes GetElapsedTimeInSeconds return 0 if Finished never runs.
  mFinishTime = mStartTime;
}

void cZaruvidDownloadTableFinishedEvent::Finished(std::int32_t errorCode) {
  mErrorCode = errorCode;
  mFinishTime = Jy::BigTime::uptime().toSeconds();
}

RTI_DEFINE_EVENT_CLASS(cZaruvidDownloadTableFailedEvent)
void cZaruvidDownloadTableFailedEvent::InitClass(cClassRTIBase* rti, cZaruvidDownloadTableFailedEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidDownloadTableFailedEvent, "ContextID", GetContextID);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidDownloadTableFailedEvent, "ErrorKey", GetErrorKey);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidDownloadTableFailedEvent, "ElapsedSeconds", GetElapsedSeconds);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidDownloadTableFailedEvent, "ErrorCode", GetErrorCode);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidTableDownloadSkippedEvent)
void cZaruvidTableDownloadSkippedEvent::InitClass(cClassRTIBase*, cZaruvidTableDownloadSkippedEvent*) {}

RTI_DEFINE_EVENT_CLASS(cZaruvidSmartTableDownloadStartedEvent)
void cZaruvidSmartTableDownloadStartedEvent::InitClass(cClassRTIBase* rti,
                                                       cZaruvidSmartTableDownloadStartedEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidSmartTableDownloadStartedEvent, "TableName", GetTableName);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidSmartTableDownloadFinishedEvent)
void cZaruvidSmartTableDownloadFinishedEvent::InitClass(cClassRTIBase* rti,
                                                        cZaruvidSmartTableDownloadFinishedEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidSmartTableDownloadFinishedEvent, "TableName", GetTableName);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidTableLoadedEvent)
void cZaruvidTableLoadedEvent::InitClass(cClassRTIBase*, cZaruvidTableLoadedEvent*) {}

// Clearing mFinished lets each new Start be followed by exactly one triggered event.
void cZaruvidTableLoadedEvent::Start(bool preloaded) {
  mPreloaded = preloaded;
  mFinished = false;
  mStartTime = UptimeSeconds();
  mFinishTime = mStartTime;
}

void cZaruvidTableLoadedEvent::Finished() {
  // A second Finished call returns before Trigger and does not move the finish time, so the first
  // end time stands.
  if (mFinished) return;
  mFinished = true;
  mFinishTime = UptimeSeconds();
  Trigger();
}

// Reads the active context at call time instead of storing a context id, so the result follows
// whatever table is active when it is asked.
std::int32_t cZaruvidTableLoadedEvent::GetTableUID() const {
  return TableUIDOf(TableEventSource::ActiveContextID());
}

RTI_DEFINE_EVENT_CLASS(cLeaderboardFilterChangedEvent)
void cLeaderboardFilterChangedEvent::InitClass(cClassRTIBase*, cLeaderboardFilterChangedEvent*) {}

cLeaderboardFilterChangedEvent::cLeaderboardFilterChangedEvent(std::int32_t contextId,
                                                               const Jy::PureString& paneName)
    : mContextID(contextId), mFilter(kPaneFilter), mPane(0) {
  static const char* const kPanes[] = {"LocalLBPane", "LBPane", "SuperscorePane", "WizardscorePane"};
  // Each match sets the pane to its index plus one: "SuperscorePane" matches at i = 2 and gives 3.
  for (std::int32_t i = 0; i < 4; ++i)
    if (paneName == kPanes[i]) mPane = i + 1;
}

RTI_DEFINE_EVENT_CLASS(cTableGuidePageChangedEvent)
void cTableGuidePageChangedEvent::InitClass(cClassRTIBase*, cTableGuidePageChangedEvent*) {}

// Like the table-load event, this looks up the active context at call time.
std::int32_t cTableGuidePageChangedEvent::GetTableUID() const {
  return TableUIDOf(TableEventSource::ActiveContextID());
}
