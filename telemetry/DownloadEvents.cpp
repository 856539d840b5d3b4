#include "telemetry/DownloadEvents.h"

#include "jy/core/Time.h"

RTI_DEFINE_EVENT_CLASS(cZaruvidDownloadTableEvent)
void cZaruvidDownloadTableEvent::InitClass(cClassRTIBase* rti, cZaruvidDownloadTableEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidDownloadTableEvent, "ContextID", GetContextID);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidDownloadTableFinishedEvent)
void cZaruvidDownloadTableFinishedEvent::InitClass(cClassRTIBase* rti, cZaruvidDownloadTableFinishedEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidDownloadTableFinishedEvent, "ContextID", GetContextID);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidDownloadTableFinishedEvent, "ErrorCode", GetErrorCode);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidDownloadTableFinishedEvent, "ElapsedSeconds", GetElapsedTimeInSeconds);
}

void cZaruvidDownloadTableFinishedEvent::Start(std::int32_t contextId) {
  mContextID = contextId;
  mStartTime = Jy::BigTime::uptime().toSeconds();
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
