#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "telemetry/AppEvents.h"

// The notification, legal-text, tutorial, start-up pop-up and tournament
// events. Each is raised by building it and calling Trigger(); those nothing
// raises are registered so that listeners and configurations can name them.

// Refers to this file's object so that its classes are always registered.
void EnsureSessionEventClassesLinked();

// The game was started from a notification with this text. Not raised.
class cStartWithPushNotificationEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cStartWithPushNotificationEvent)

 public:
  explicit cStartWithPushNotificationEvent(const Jy::PureString& text = Jy::PureString()) : mText(text) {}
  const Jy::String& GetText() const { return mText; }

 private:
  Jy::String mText;
};

// The notification package changed its version. Not raised.
class cPushNotificationVersionChangedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cPushNotificationVersionChangedEvent)

 public:
  cPushNotificationVersionChangedEvent() = default;
};

// Tournament-platform events: registered, never raised. The match events
// carry whether the match was paid (-1 unknown) and the bet. Properties
// "Paid" and "Bet".
class cSkillzBaseEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cSkillzBaseEvent)

 public:
  cSkillzBaseEvent() = default;
  std::int32_t GetPaid() const { return mPaid; }
  float GetBet() const { return mBet; }

 private:
  std::int32_t mPaid = -1;
  float mBet = 0.0f;
};

class cSkillzOpenEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cSkillzOpenEvent)

 public:
  cSkillzOpenEvent() = default;
};

class cSkillzClosedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cSkillzClosedEvent)

 public:
  cSkillzClosedEvent() = default;
};

class cSkillzMatchStart : public cSkillzBaseEvent {
  RTI_DECLARE_EVENT_CLASS(cSkillzMatchStart)

 public:
  cSkillzMatchStart() = default;
};

// The result values of a finished match; nothing sets or reads them.
class cSkillzMatchFinished : public cSkillzBaseEvent {
  RTI_DECLARE_EVENT_CLASS(cSkillzMatchFinished)

 public:
  cSkillzMatchFinished() = default;
  std::int64_t GetScore() const { return mScore; }
  std::int32_t GetRank() const { return mRank; }

 private:
  std::int64_t mScore = 0;
  std::int32_t mRank = 0;
};

class cSkillzMatchAborted : public cSkillzBaseEvent {
  RTI_DECLARE_EVENT_CLASS(cSkillzMatchAborted)

 public:
  cSkillzMatchAborted() = default;
};

// Answers to the licence text; registered, never raised.
class cEULAAcceptEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cEULAAcceptEvent)

 public:
  cEULAAcceptEvent() = default;
};

class cEULARefuseEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cEULARefuseEvent)

 public:
  cEULARefuseEvent() = default;
};

class cEULAReadEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cEULAReadEvent)

 public:
  cEULAReadEvent() = default;
};

// The player accepted or refused the current privacy policy.
class cPPAcceptedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cPPAcceptedEvent)

 public:
  cPPAcceptedEvent() = default;
};

class cPPRefusedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cPPRefusedEvent)

 public:
  cPPRefusedEvent() = default;
};

// The player skipped the tutorial.
class cTutorialSkippedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cTutorialSkippedEvent)

 public:
  cTutorialSkippedEvent() = default;
};

// The tutorial ran to its end after this many seconds.
class cTutorialEndEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cTutorialEndEvent)

 public:
  explicit cTutorialEndEvent(float seconds = 0.0f) : mSeconds(seconds) {}
  float GetSeconds() const { return mSeconds; }

 private:
  float mSeconds;
};

// The start-up pop-up opened: its table's context id (-1 for none) and its
// form (1 a picture box, 0 a plain message box; -1 unknown).
class cStartPopUpOpened {
  RTI_DECLARE_EVENT_ROOT_CLASS(cStartPopUpOpened)

 public:
  cStartPopUpOpened(std::int32_t contextID = -1, std::int32_t form = -1)
      : mContextID(contextID), mForm(form) {}
  std::int32_t GetContextID() const { return mContextID; }
  std::int32_t GetForm() const { return mForm; }
  // The PLTID of the pop-up's table in the table list; -1 when the list
  // does not know the table (or none is installed).
  std::int32_t GetPLTID() const;

 private:
  std::int32_t mContextID;
  std::int32_t mForm;
};
