#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "telemetry/EventEmitterRTIClass.h"

// The events of what the player does around the tables: a package download
// started, finished (timed from its start), failed or was declined, a table
// loaded, the leaderboard's filter or pane changed, a page of a table's guide
// shown. Each is raised by building it and calling Trigger(). GetTableUID
// names the event's own table (the PLTID of its record, -1 without one);
// "TableName" is the name of the table active in the menus, whatever table
// the event carries.

// The table list's record for a context id: its PLTID, -1 without one.
std::int32_t TableUIDOf(std::int32_t contextId);
// The display name of the table active in the menus; empty without a record.
// Valid until the next call.
const Jy::Ucs2& ActiveTableName();

// Property "ContextID".
class cZaruvidDownloadTableEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidDownloadTableEvent)

 public:
  explicit cZaruvidDownloadTableEvent(std::int32_t contextId = -1) : mContextID(contextId) {}
  std::int32_t GetContextID() const { return mContextID; }
  std::int32_t GetTableUID() const { return TableUIDOf(mContextID); }
  const Jy::Ucs2& GetTableName() const { return ActiveTableName(); }

 private:
  std::int32_t mContextID;
};

// Times one package: Start records the table and sets both times to the
// uptime; Finished records the outcome and the finish time. Properties
// "ContextID", "ErrorCode", "ElapsedSeconds".
class cZaruvidDownloadTableFinishedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidDownloadTableFinishedEvent)

 public:
  cZaruvidDownloadTableFinishedEvent() = default;
  void Start(std::int32_t contextId);
  void Finished(std::int32_t errorCode);
  float GetElapsedTimeInSeconds() const { return static_cast<float>(mFinishTime - mStartTime); }
  std::int32_t GetContextID() const { return mContextID; }
  std::int32_t GetErrorCode() const { return mErrorCode; }
  std::int32_t GetTableUID() const { return TableUIDOf(mContextID); }
  const Jy::Ucs2& GetTableName() const { return ActiveTableName(); }

 private:
  std::int32_t mContextID = -1;
  std::int32_t mErrorCode = 0;
  double mStartTime = 0.0;
  double mFinishTime = 0.0;
};

// Properties "ContextID", "ErrorKey", "ElapsedSeconds", "ErrorCode".
class cZaruvidDownloadTableFailedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidDownloadTableFailedEvent)

 public:
  cZaruvidDownloadTableFailedEvent(std::int32_t contextId = -1, const Jy::PureString& key = Jy::PureString(),
                                   float elapsedSeconds = 0.0f, std::int32_t errorCode = 0)
      : mContextID(contextId), mErrorKey(key), mElapsedSeconds(elapsedSeconds), mErrorCode(errorCode) {}
  std::int32_t GetContextID() const { return mContextID; }
  std::int32_t GetTableUID() const { return TableUIDOf(mContextID); }
  const Jy::String& GetErrorKey() const { return mErrorKey; }
  float GetElapsedSeconds() const { return mElapsedSeconds; }
  std::int32_t GetErrorCode() const { return mErrorCode; }

 private:
  std::int32_t mContextID;
  Jy::String mErrorKey;
  float mElapsedSeconds;
  std::int32_t mErrorCode;
};

// The player declined a table download.
class cZaruvidTableDownloadSkippedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidTableDownloadSkippedEvent)

 public:
  // Who skipped it: 0 the player declined (the default), 1 and 2 the
  // download's own reasons; other values are not reported.
  explicit cZaruvidTableDownloadSkippedEvent(std::int32_t source = 0) : mSource(source) {}
  std::int32_t GetSource() const { return mSource; }

 private:
  std::int32_t mSource;
};

// A smart download of a table started; registered for listeners, nothing in
// this game raises it. Property "TableName".
class cZaruvidSmartTableDownloadStartedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidSmartTableDownloadStartedEvent)

 public:
  explicit cZaruvidSmartTableDownloadStartedEvent(std::int32_t contextId = -1) : mContextID(contextId) {}
  std::int32_t GetTableUID() const { return TableUIDOf(mContextID); }
  const Jy::Ucs2& GetTableName() const { return ActiveTableName(); }

 private:
  std::int32_t mContextID;
};

// A smart download of a table finished; registered for listeners, nothing in
// this game raises it. Property "TableName".
class cZaruvidSmartTableDownloadFinishedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidSmartTableDownloadFinishedEvent)

 public:
  explicit cZaruvidSmartTableDownloadFinishedEvent(std::int32_t contextId = -1, std::int32_t second = 0,
                                                   const Jy::PureString& text = Jy::PureString())
      : mContextID(contextId), mSecond(second), mText(text) {}
  std::int32_t GetTableUID() const { return TableUIDOf(mContextID); }
  std::int32_t GetSecond() const { return mSecond; }
  const Jy::String& GetText() const { return mText; }
  const Jy::Ucs2& GetTableName() const { return ActiveTableName(); }

 private:
  std::int32_t mContextID;
  std::int32_t mSecond;
  Jy::String mText;
};

// Times the loading of a table: Start when the loading screen shows,
// Finished when it went, which raises the event once per Start.
class cZaruvidTableLoadedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidTableLoadedEvent)

 public:
  cZaruvidTableLoadedEvent() = default;
  void Start(bool preloaded);
  void Finished();
  float GetElapsedTimeInSeconds() const { return mFinishTime - mStartTime; }
  bool IsPreloaded() const { return mPreloaded; }
  bool IsFinished() const { return mFinished; }
  // The table active in the menus.
  std::int32_t GetTableUID() const;

 private:
  float mStartTime = 0.0f;
  float mFinishTime = 0.0f;
  bool mFinished = false;
  bool mPreloaded = false;
};

// The leaderboard screen's table, filter or pane changed.
class cLeaderboardFilterChangedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cLeaderboardFilterChangedEvent)

 public:
  // The filter a pane reports when it names itself.
  static constexpr std::int32_t kPaneFilter = 99;

  explicit cLeaderboardFilterChangedEvent(std::int32_t contextId = -1, std::int32_t filter = 0,
                                          std::int32_t pane = 0)
      : mContextID(contextId), mFilter(filter), mPane(pane) {}
  // A pane by its class name: "LocalLBPane" 1, "LBPane" 2, "SuperscorePane"
  // 3, "WizardscorePane" 4, any other 0; the filter is kPaneFilter.
  cLeaderboardFilterChangedEvent(std::int32_t contextId, const Jy::PureString& paneName);
  // -1 without a lookup for context id -1.
  std::int32_t GetTableUID() const { return mContextID == -1 ? -1 : TableUIDOf(mContextID); }
  std::int32_t GetContextID() const { return mContextID; }
  std::int32_t GetFilter() const { return mFilter; }
  std::int32_t GetPane() const { return mPane; }

 private:
  std::int32_t mContextID;
  std::int32_t mFilter;
  std::int32_t mPane;
};

// A page of the active table's guide is shown.
class cTableGuidePageChangedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cTableGuidePageChangedEvent)

 public:
  explicit cTableGuidePageChangedEvent(std::int32_t page = 0) : mPage(page) {}
  std::int32_t GetPage() const { return mPage; }
  // The table active in the menus.
  std::int32_t GetTableUID() const;

 private:
  std::int32_t mPage;
};
