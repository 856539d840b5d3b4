#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "telemetry/EventEmitterRTIClass.h"

// The events of table downloads: a package download started, finished (timed
// from its start), failed or was declined by the player. Each is raised by
// building it and calling Trigger().

// Property "ContextID".
class cZaruvidDownloadTableEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidDownloadTableEvent)

 public:
  explicit cZaruvidDownloadTableEvent(std::int32_t contextId = -1) : mContextID(contextId) {}
  std::int32_t GetContextID() const { return mContextID; }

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
  const Jy::String& GetErrorKey() const { return mErrorKey; }
  float GetElapsedSeconds() const { return mElapsedSeconds; }
  std::int32_t GetErrorCode() const { return mErrorCode; }

 private:
  std::int32_t mContextID;
  Jy::String mErrorKey;
  float mElapsedSeconds;
  std::int32_t mErrorCode;
};

namespace PlatformLib {
// Where a table download was declined; the game declines only in the table
// download process (0).
enum DownloadSkipSource : std::int32_t {
  DownloadSkipSourceDownloadProcess = 0,
  DownloadSkipSourceOther1 = 1,
  DownloadSkipSourceOther2 = 2,
};
}  // namespace PlatformLib

// The player declined a table download.
class cZaruvidTableDownloadSkippedEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidTableDownloadSkippedEvent)

 public:
  explicit cZaruvidTableDownloadSkippedEvent(
      PlatformLib::DownloadSkipSource source = PlatformLib::DownloadSkipSourceDownloadProcess)
      : mSource(source) {}
  PlatformLib::DownloadSkipSource GetSource() const { return mSource; }

 private:
  PlatformLib::DownloadSkipSource mSource;
};
