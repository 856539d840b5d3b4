#include "telemetry/TableGameEvents.h"

RTI_DEFINE_EVENT_CLASS(cZaruvidStartSessionEvent)
void cZaruvidStartSessionEvent::InitClass(cClassRTIBase*, cZaruvidStartSessionEvent*) {}

RTI_DEFINE_EVENT_CLASS(cZaruvidGameStartedEvent)
void cZaruvidGameStartedEvent::InitClass(cClassRTIBase*, cZaruvidGameStartedEvent*) {}

RTI_DEFINE_EVENT_CLASS(cZaruvidSingleGameEndEvent)
void cZaruvidSingleGameEndEvent::InitClass(cClassRTIBase* rti, cZaruvidSingleGameEndEvent*) {
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidSingleGameEndEvent, "Score", GetScore);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidSingleGameEndEvent, "Time", GetTime);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidSingleGameEndEvent, "ScoreSpeed", GetScoreSpeed);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidSingleGameEndEvent, "BestOneMinuteScore", GetBestOneMinuteScore);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidSingleGameEndEvent, "LegalState", GetLegalState);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidContentProgressEvent)
void cZaruvidContentProgressEvent::InitClass(cClassRTIBase*, cZaruvidContentProgressEvent*) {}

RTI_DEFINE_EVENT_CLASS(cZaruvidLocalHSGameEndEvent)
void cZaruvidLocalHSGameEndEvent::InitClass(cClassRTIBase*, cZaruvidLocalHSGameEndEvent*) {}

RTI_DEFINE_EVENT_CLASS(cBeatOwnHighscoreEvent)
void cBeatOwnHighscoreEvent::InitClass(cClassRTIBase*, cBeatOwnHighscoreEvent*) {}

void EnsureTableGameEventClassesLinked() {}
