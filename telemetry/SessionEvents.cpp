/*
 * Defines the runtime type descriptors of the session events. Most are root classes without
 * properties. The tournament base exposes its two fields, and the three match events name that
 * base as parent so they carry its properties. cStartPopUpOpened also turns its context id into a
 * PLTID through the table metric source. EnsureSessionEventClassesLinked has an empty body:
 * calling it only pulls this object file, with its descriptors, into the link.
 */
#include "telemetry/SessionEvents.h"

// Descriptors in declaration order; a class names its parent in InitClass.
RTI_DEFINE_EVENT_CLASS(cStartWithPushNotificationEvent)
void cStartWithPushNotificationEvent::InitClass(cClassRTIBase*, cStartWithPushNotificationEvent*) {}

RTI_DEFINE_EVENT_CLASS(cPushNotificationVersionChangedEvent)
void cPushNotificationVersionChangedEvent::InitClass(cClassRTIBase*, cPushNotificationVersionChangedEvent*) {}

RTI_DEFINE_EVENT_CLASS(cSkillzBaseEvent)
void cSkillzBaseEvent::InitClass(cClassRTIBase* rti, cSkillzBaseEvent*) {
  // Registered by field, not by getter: "Paid" reads mPaid (-1 by default) and "Bet" reads mBet (0
  // by default).
  RTI_ADD_PROPERTY(rti, cSkillzBaseEvent, "Paid", mPaid);
  RTI_ADD_PROPERTY(rti, cSkillzBaseEvent, "Bet", mBet);
}

RTI_DEFINE_EVENT_CLASS(cSkillzOpenEvent)
void cSkillzOpenEvent::InitClass(cClassRTIBase*, cSkillzOpenEvent*) {}

RTI_DEFINE_EVENT_CLASS(cSkillzClosedEvent)
void cSkillzClosedEvent::InitClass(cClassRTIBase*, cSkillzClosedEvent*) {}

RTI_DEFINE_EVENT_CLASS(cSkillzMatchStart)
void cSkillzMatchStart::InitClass(cClassRTIBase* rti, cSkillzMatchStart*) {
  RTI_ADD_PARENT(rti, cSkillzBaseEvent);
}

RTI_DEFINE_EVENT_CLASS(cSkillzMatchFinished)
void cSkillzMatchFinished::InitClass(cClassRTIBase* rti, cSkillzMatchFinished*) {
  RTI_ADD_PARENT(rti, cSkillzBaseEvent);
}

RTI_DEFINE_EVENT_CLASS(cSkillzMatchAborted)
void cSkillzMatchAborted::InitClass(cClassRTIBase* rti, cSkillzMatchAborted*) {
  RTI_ADD_PARENT(rti, cSkillzBaseEvent);
}

RTI_DEFINE_EVENT_CLASS(cEULAAcceptEvent)
void cEULAAcceptEvent::InitClass(cClassRTIBase*, cEULAAcceptEvent*) {}

RTI_DEFINE_EVENT_CLASS(cEULARefuseEvent)
void cEULARefuseEvent::InitClass(cClassRTIBase*, cEULARefuseEvent*) {}

RTI_DEFINE_EVENT_CLASS(cEULAReadEvent)
void cEULAReadEvent::InitClass(cClassRTIBase*, cEULAReadEvent*) {}

RTI_DEFINE_EVENT_CLASS(cPPAcceptedEvent)
void cPPAcceptedEvent::InitClass(cClassRTIBase*, cPPAcceptedEvent*) {}

RTI_DEFINE_EVENT_CLASS(cPPRefusedEvent)
void cPPRefusedEvent::InitClass(cClassRTIBase*, cPPRefusedEvent*) {}

RTI_DEFINE_EVENT_CLASS(cTutorialSkippedEvent)
void cTutorialSkippedEvent::InitClass(cClassRTIBase*, cTutorialSkippedEvent*) {}

RTI_DEFINE_EVENT_CLASS(cTutorialEndEvent)
void cTutorialEndEvent::InitClass(cClassRTIBase*, cTutorialEndEvent*) {}

RTI_DEFINE_EVENT_CLASS(cStartPopUpOpened)
void cStartPopUpOpened::InitClass(cClassRTIBase*, cStartPopUpOpened*) {}

// -1 comes back both when no table metric source is installed and when the lookup fails. It is
// returned explicitly, so a value a failed lookup may have written to pltid never leaks out.
std::int32_t cStartPopUpOpened::GetPLTID() const {
  const cTableMetricSource* tables = cTableMetricSource::Get();
  std::int32_t pltid = -1;
  if (tables == nullptr || !tables->FindPLTIDByContextID(mContextID, pltid)) return -1;
  return pltid;
}

void EnsureSessionEventClassesLinked() {}
