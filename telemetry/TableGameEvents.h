#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "telemetry/EventEmitterRTIClass.h"

// The events of a table game: the session start and its resume, a game's
// start and end, pause, restart and leaving the table, achievements, the
// rate-us prompt after a game, the content progress after a game, the end
// of a hot-seat game and the player's own best score beaten. The table's
// game-flow object, the playable table and the screens over them raise them
// by building one and calling Trigger().
//
// Most values are not kept in the event: they are read from the running
// game when a listener asks, which, since raising is synchronous, is the
// moment of the raise. Telemetry sits below the table and the catalogue, so
// the running game answers through a source the application installs.

// Descriptors of a static library are linked only when something refers to
// their object file: the lookups by name call this.
void EnsureTableGameEventClassesLinked();

// What the table events read of the running game and of the table list.
struct TableEventSource {
  // The running game, as one look at it.
  struct sRunning {
    std::int32_t contextID = -1;  // of the running table's description
    std::int32_t pltID = -1;      // of the running table's description
    // -1 split screen, 0 single, 1 online, 2 to 4 hot seat.
    std::int32_t gameType = -2;
    Jy::String name;       // UTF-8
    Jy::String directory;  // the description's first text, the table's folder path
    bool tableRunning = false;
    bool gameInProgress = false;
    // The table host ended a game since it was loaded or last restarted.
    bool gameOver = false;
    bool hasCompetition = false;
    std::uint32_t resourceOwnerCRC = 0;
    Jy::String resourceOwnerReport;
  };
  // False while no table game-flow object exists (then nothing is filled).
  bool (*running)(sRunning& out) = nullptr;
  // The PLTID of the table list's record for a context id; -1 without one.
  std::int32_t (*pltIDOf)(std::int32_t contextID) = nullptr;
  // The context id of the table selected in the menus (-1 none).
  std::int32_t (*activeContextID)() = nullptr;
  // Whether the table list's record for a context id can be started; false
  // without one.
  bool (*startable)(std::int32_t contextID) = nullptr;
  // The profile's rate-us counter.
  std::int32_t (*rateUsCounter)() = nullptr;

  // Installs the source (a default one answers: no table, no record) and
  // answers the previous.
  static TableEventSource Set(const TableEventSource& source);
  static const TableEventSource& Get();
  // The running game; false (and the defaults) without a table game-flow
  // object.
  static bool Running(sRunning& out);
  static std::int32_t PLTIDOf(std::int32_t contextID);
  static std::int32_t ActiveContextID();
  static bool Startable(std::int32_t contextID);
};

// Base of the table and game events: which table was running and when.
// Properties "GameType", "TableName", "TableNameUTF8", "GameEnded",
// "HasCompetition".
class cZaruvidTableEventBase {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidTableEventBase)

 public:
  static constexpr std::int32_t kNameCapacity = 128;

  cZaruvidTableEventBase();

  // -2 without a table game-flow object.
  std::int32_t GetGameType() const;
  // The running table's name now; empty without a table game-flow object.
  // Valid until the next call.
  const Jy::Ucs2& GetTableName() const;
  // The name as it was when the event was built (empty when it did not fit
  // 128 bytes).
  Jy::PureString GetTableNameUTF8() const { return Jy::PureString(mName, mNameLength); }
  // False only while a running table has a game in progress.
  bool GetGameEnded() const;
  bool GetHasCompetition() const;

  // The PLTID of the event's table: the table list's record, else the
  // running description's, else -1.
  std::int32_t GetTableUID() const;
  // The last component of the running table's folder, without extension;
  // empty for an empty path. Valid until the next call.
  Jy::PureString GetTableEncodedName() const;
  // -1 without a table game-flow object; otherwise its game type, with
  // single play counted as one player.
  std::int32_t GetPlayerNum() const;
  long long GetTimeStamp() const { return mTimeStamp; }
  // What the running table's resource owners were used for; empty without
  // a running table.
  Jy::String GetUsedResourceOwners() const;
  std::uint32_t GetVXCRC() const;
  std::int32_t GetContextID() const { return mContextID; }

  // The last path component without extension ("tables/Mars.pxp" ->
  // "Mars"); a view into the path.
  static Jy::PureString EncodedNameOf(const Jy::PureString& path);

 private:
  std::int32_t mContextID = -1;
  std::int32_t mNameLength = 0;
  char mName[kNameCapacity] = {};
  long long mTimeStamp = 0;
};

// A game session on a table begins. Nothing raises this class itself:
// TriggerForGame raises the session start that fits the game type.
class cZaruvidStartSessionEvent : public cZaruvidTableEventBase {
  RTI_DECLARE_EVENT_CLASS(cZaruvidStartSessionEvent)

 public:
  // Hot seat (2 to 4): the local high-score session; single play: the single
  // game session; split screen, online play or no table: nothing.
  static void TriggerForGame();
};

class cZaruvidSingleGameSessionStartEvent : public cZaruvidStartSessionEvent {
  RTI_DECLARE_EVENT_CLASS(cZaruvidSingleGameSessionStartEvent)
};

class cZaruvidLocalHSGameSessionStartEvent : public cZaruvidStartSessionEvent {
  RTI_DECLARE_EVENT_CLASS(cZaruvidLocalHSGameSessionStartEvent)
};

class cZaruvidGameStartedEvent : public cZaruvidTableEventBase {
  RTI_DECLARE_EVENT_CLASS(cZaruvidGameStartedEvent)
};

// Properties "Score", "Time" (whole seconds, rounded), "ScoreSpeed".
class cZaruvidSingleGameEndEvent : public cZaruvidTableEventBase {
  RTI_DECLARE_EVENT_CLASS(cZaruvidSingleGameEndEvent)

 public:
  // A negative legal state (the game counts) is kept as 0.
  cZaruvidSingleGameEndEvent(long long score = 0, long long seconds = 0, long long scoreSpeed = 0,
                             long long tableTime = 0, std::int32_t legalState = 0)
      : mScore(score),
        mTime(seconds),
        mScoreSpeed(scoreSpeed),
        mTableTime(tableTime),
        mLegalState(legalState < 0 ? 0 : legalState) {}
  long long GetScore() const { return mScore; }
  long long GetTime() const { return mTime; }
  long long GetScoreSpeed() const { return mScoreSpeed; }
  // The time value the table script reported with the end of the game.
  long long GetTableTime() const { return mTableTime; }
  std::int32_t GetLegalState() const { return mLegalState; }

  // Whole seconds of play, rounded to nearest: 0 when no game began.
  static long long PlaySeconds(float gameClock, float gameStartTime);

 private:
  long long mScore;
  long long mTime;
  long long mScoreSpeed;
  long long mTableTime;
  std::int32_t mLegalState;
};

class cZaruvidLocalHSGameEndEvent : public cZaruvidTableEventBase {
  RTI_DECLARE_EVENT_CLASS(cZaruvidLocalHSGameEndEvent)
};

class cZaruvidRestartTableEvent : public cZaruvidTableEventBase {
  RTI_DECLARE_EVENT_CLASS(cZaruvidRestartTableEvent)
};

// Play goes on after a pause or the table guide. Nothing raises this class
// itself: TriggerForGame chooses as the session start does.
class cZaruvidResumeGameEvent : public cZaruvidTableEventBase {
  RTI_DECLARE_EVENT_CLASS(cZaruvidResumeGameEvent)

 public:
  static void TriggerForGame();
};

class cZaruvidResumeSingleGameEvent : public cZaruvidResumeGameEvent {
  RTI_DECLARE_EVENT_CLASS(cZaruvidResumeSingleGameEvent)
};

class cZaruvidResumeLocalHSGameEvent : public cZaruvidResumeGameEvent {
  RTI_DECLARE_EVENT_CLASS(cZaruvidResumeLocalHSGameEvent)
};

class cZaruvidExitSessionEvent : public cZaruvidTableEventBase {
  RTI_DECLARE_EVENT_CLASS(cZaruvidExitSessionEvent)
};

class cZaruvidPauseGameEvent : public cZaruvidTableEventBase {
  RTI_DECLARE_EVENT_CLASS(cZaruvidPauseGameEvent)
};

// The resource owners the running table used, as checked at the end of a
// game.
class cZaruvidContentProgressEvent : public cZaruvidTableEventBase {
  RTI_DECLARE_EVENT_CLASS(cZaruvidContentProgressEvent)

 public:
  cZaruvidContentProgressEvent();
  std::uint32_t GetCheckValue() const { return mCheckValue; }
  const Jy::String& GetUsageReport() const { return mUsageReport; }

 private:
  std::uint32_t mCheckValue = 0;
  Jy::String mUsageReport;
};

// The rate-us prompt after a single game and the player's answers. Property
// of the base only.
class cRateUsEvent : public cZaruvidTableEventBase {
 public:
  cRateUsEvent(long long score, long long referenceScore);
  long long GetScore() const { return mScore; }
  long long GetReferenceScore() const { return mReferenceScore; }
  std::int32_t GetPromptCounter() const { return mPromptCounter; }
  // The game's score against the best before it, in percent; 100 without
  // a best score.
  float GetScorePercentage() const;

 private:
  long long mReferenceScore;
  long long mScore;
  std::int32_t mPromptCounter;
};

#define PINBALL_RATE_US_EVENT(T)                                                                           \
  class T : public cRateUsEvent {                                                                          \
    RTI_DECLARE_CLASS_KIND(T, tEventEmitterRTIClass)                                                       \
                                                                                                           \
   public:                                                                                                 \
    explicit T(long long score = 0, long long referenceScore = 0) : cRateUsEvent(score, referenceScore) {} \
    void Trigger() override { T::s_ClassRTI.mEvent.Trigger(cObjectPtr(this, GetClass())); }                \
  };
PINBALL_RATE_US_EVENT(cRateUsPopupEvent)
PINBALL_RATE_US_EVENT(cRateUsCompletedEvent)
PINBALL_RATE_US_EVENT(cRateUsLaterEvent)
PINBALL_RATE_US_EVENT(cRateUsNeverEvent)
#undef PINBALL_RATE_US_EVENT

// The friends competition found that the player beat their own best.
class cBeatOwnHighscoreEvent {
  RTI_DECLARE_EVENT_ROOT_CLASS(cBeatOwnHighscoreEvent)

 public:
  cBeatOwnHighscoreEvent() = default;
};

// An achievement unlocked for the first time. Nothing raises this class
// itself: Trigger(value) raises the game or the table form.
class cZaruvidAchievementEventBase {
  RTI_DECLARE_EVENT_ROOT_CLASS(cZaruvidAchievementEventBase)

 public:
  cZaruvidAchievementEventBase() = default;
  // Without a table game-flow object nothing; after the running table's
  // game ended the game form, otherwise the table form.
  static void Trigger(long long value);
  long long GetValue() const { return mValue; }
  // The PLTID of the table selected in the menus; -1 without a record.
  std::int32_t GetTableUID() const { return TableEventSource::PLTIDOf(TableEventSource::ActiveContextID()); }

 protected:
  long long mValue = -1;
};

class cZaruvidAchievementGameEvent : public cZaruvidAchievementEventBase {
  RTI_DECLARE_EVENT_CLASS(cZaruvidAchievementGameEvent)

 public:
  explicit cZaruvidAchievementGameEvent(long long value = -1) { mValue = value; }
};

class cZaruvidAchievementTableEvent : public cZaruvidAchievementEventBase {
  RTI_DECLARE_EVENT_CLASS(cZaruvidAchievementTableEvent)

 public:
  explicit cZaruvidAchievementTableEvent(long long value = -1) { mValue = value; }
};
