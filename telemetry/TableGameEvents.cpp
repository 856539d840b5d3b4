/*
 * Keeps the installed TableEventSource as a file-static copy and sends every read of the running
 * game through it; each null hook gives a fixed fallback (-1, false or the default look). The
 * table events' descriptors follow, each naming its parents in InitClass. The base event snapshots
 * the context id, the UTF-8 name and the server time stamp when it is built, while most getters
 * ask the source again when read. The raisers pick a concrete subclass from the game type or the
 * game-over flag, build a temporary and trigger it.
 */
#include "telemetry/TableGameEvents.h"

#include <cstring>
#include <utility>

#include "online/GameServerTime.h"

namespace {

// Default-constructed with every hook null: until Set installs a source, Running answers false and
// the lookups answer -1 or false.
TableEventSource gSource;

}  // namespace

// ---------------------------------------------------------------- source

TableEventSource TableEventSource::Set(const TableEventSource& source) {
  // std::exchange copies the new hooks in and returns the old set, so a caller can put the
  // previous source back afterwards.
  return std::exchange(gSource, source);
}

const TableEventSource& TableEventSource::Get() { return gSource; }

bool TableEventSource::Running(sRunning& out) {
  // out is reset before the call so the hook fills a fresh default look. It is reset again on
  // failure, because a hook that returns false may already have written part of out, and callers
  // rely on the defaults then.
  out = sRunning();
  if (gSource.running == nullptr || !gSource.running(out)) {
    out = sRunning();
    return false;
  }
  return true;
}

std::int32_t TableEventSource::PLTIDOf(std::int32_t contextID) {
  // Each lookup answers its no-record value when the hook is null: -1 here and for the active
  // context, false for Startable.
  return gSource.pltIDOf != nullptr ? gSource.pltIDOf(contextID) : -1;
}

std::int32_t TableEventSource::ActiveContextID() {
  return gSource.activeContextID != nullptr ? gSource.activeContextID() : -1;
}

bool TableEventSource::Startable(std::int32_t contextID) {
  return gSource.startable != nullptr && gSource.startable(contextID);
}

// ---------------------------------------------------------------- classes

// Descriptors in declaration order; a class names its parents in InitClass,
// which runs once the registry is initialised.
RTI_DEFINE_EVENT_CLASS(cZaruvidTableEventBase)
void cZaruvidTableEventBase::InitClass(cClassRTIBase* rti, cZaruvidTableEventBase*) {
  // Getter properties are evaluated when read. GameType, TableName, GameEnded and HasCompetition
  // therefore show the running game at read time, while TableNameUTF8 shows the name copied at
  // construction.
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidTableEventBase, "GameType", GetGameType);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidTableEventBase, "TableName", GetTableName);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidTableEventBase, "TableNameUTF8", GetTableNameUTF8);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidTableEventBase, "GameEnded", GetGameEnded);
  RTI_ADD_GETTER_PROPERTY(rti, cZaruvidTableEventBase, "HasCompetition", GetHasCompetition);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidStartSessionEvent)
void cZaruvidStartSessionEvent::InitClass(cClassRTIBase* rti, cZaruvidStartSessionEvent*) {
  RTI_ADD_PARENT(rti, cZaruvidTableEventBase);
}

// A table event with the base's properties and none of its own.
#define PINBALL_TABLE_EVENT_CLASS(T) \
  RTI_DEFINE_EVENT_CLASS(T)          \
  void T::InitClass(cClassRTIBase* rti, T*) { RTI_ADD_PARENT(rti, cZaruvidTableEventBase); }

RTI_DEFINE_EVENT_CLASS(cZaruvidSingleGameSessionStartEvent)
void cZaruvidSingleGameSessionStartEvent::InitClass(cClassRTIBase* rti,
                                                    cZaruvidSingleGameSessionStartEvent*) {
  RTI_ADD_PARENT(rti, cZaruvidStartSessionEvent);
  RTI_ADD_PARENT(rti, cZaruvidTableEventBase);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidLocalHSGameSessionStartEvent)
void cZaruvidLocalHSGameSessionStartEvent::InitClass(cClassRTIBase* rti,
                                                     cZaruvidLocalHSGameSessionStartEvent*) {
  RTI_ADD_PARENT(rti, cZaruvidStartSessionEvent);
  RTI_ADD_PARENT(rti, cZaruvidTableEventBase);
}

PINBALL_TABLE_EVENT_CLASS(cZaruvidGameStartedEvent)

RTI_DEFINE_EVENT_CLASS(cZaruvidSingleGameEndEvent)
void cZaruvidSingleGameEndEvent::InitClass(cClassRTIBase* rti, cZaruvidSingleGameEndEvent*) {
  RTI_ADD_PARENT(rti, cZaruvidTableEventBase);
  // Only these three fields become properties; mTableTime and mLegalState have getters but are not
  // registered.
  RTI_ADD_PROPERTY(rti, cZaruvidSingleGameEndEvent, "Score", mScore);
  RTI_ADD_PROPERTY(rti, cZaruvidSingleGameEndEvent, "Time", mTime);
  RTI_ADD_PROPERTY(rti, cZaruvidSingleGameEndEvent, "ScoreSpeed", mScoreSpeed);
}

PINBALL_TABLE_EVENT_CLASS(cZaruvidLocalHSGameEndEvent)
PINBALL_TABLE_EVENT_CLASS(cZaruvidRestartTableEvent)

RTI_DEFINE_EVENT_CLASS(cZaruvidResumeGameEvent)
void cZaruvidResumeGameEvent::InitClass(cClassRTIBase* rti, cZaruvidResumeGameEvent*) {
  RTI_ADD_PARENT(rti, cZaruvidTableEventBase);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidResumeSingleGameEvent)
void cZaruvidResumeSingleGameEvent::InitClass(cClassRTIBase* rti, cZaruvidResumeSingleGameEvent*) {
  RTI_ADD_PARENT(rti, cZaruvidResumeGameEvent);
  RTI_ADD_PARENT(rti, cZaruvidTableEventBase);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidResumeLocalHSGameEvent)
void cZaruvidResumeLocalHSGameEvent::InitClass(cClassRTIBase* rti, cZaruvidResumeLocalHSGameEvent*) {
  RTI_ADD_PARENT(rti, cZaruvidResumeGameEvent);
  RTI_ADD_PARENT(rti, cZaruvidTableEventBase);
}

PINBALL_TABLE_EVENT_CLASS(cZaruvidExitSessionEvent)
PINBALL_TABLE_EVENT_CLASS(cZaruvidPauseGameEvent)

RTI_DEFINE_EVENT_CLASS(cBeatOwnHighscoreEvent)
void cBeatOwnHighscoreEvent::InitClass(cClassRTIBase*, cBeatOwnHighscoreEvent*) {}

RTI_DEFINE_EVENT_CLASS(cZaruvidAchievementEventBase)
void cZaruvidAchievementEventBase::InitClass(cClassRTIBase*, cZaruvidAchievementEventBase*) {}

RTI_DEFINE_EVENT_CLASS(cZaruvidAchievementGameEvent)
void cZaruvidAchievementGameEvent::InitClass(cClassRTIBase* rti, cZaruvidAchievementGameEvent*) {
  RTI_ADD_PARENT(rti, cZaruvidAchievementEventBase);
}

RTI_DEFINE_EVENT_CLASS(cZaruvidAchievementTableEvent)
void cZaruvidAchievementTableEvent::InitClass(cClassRTIBase* rti, cZaruvidAchievementTableEvent*) {
  RTI_ADD_PARENT(rti, cZaruvidAchievementEventBase);
}

// The rate-us classes name the table base directly. cRateUsEvent has no descriptor of its own, so
// its score getters are not properties.
PINBALL_TABLE_EVENT_CLASS(cZaruvidContentProgressEvent)
PINBALL_TABLE_EVENT_CLASS(cRateUsPopupEvent)
PINBALL_TABLE_EVENT_CLASS(cRateUsCompletedEvent)
PINBALL_TABLE_EVENT_CLASS(cRateUsLaterEvent)
PINBALL_TABLE_EVENT_CLASS(cRateUsNeverEvent)

#undef PINBALL_TABLE_EVENT_CLASS

void EnsureTableGameEventClassesLinked() {}

// ---------------------------------------------------------------- base

cZaruvidTableEventBase::cZaruvidTableEventBase()
    : mTimeStamp(PlatformLib::GameServerTime::Get()->GetTimeStamp(true)) {
  // The time stamp is already set by the initialiser list. Without a game-flow object, the context
  // id stays -1 and the name stays empty.
  TableEventSource::sRunning running;
  if (!TableEventSource::Running(running)) return;
  mContextID = running.contextID;
  // A name that does not fit is dropped, not cut inside a character.
  if (running.name.length <= 0 || running.name.length > kNameCapacity) return;
  // Example: a 20-byte name is copied with length 20; a 129-byte name leaves mName empty and
  // mNameLength 0, although mContextID is already set. mName is not NUL-terminated, so readers
  // must use mNameLength.
  std::memcpy(mName, running.name.data, static_cast<std::size_t>(running.name.length));
  mNameLength = running.name.length;
}

std::int32_t cZaruvidTableEventBase::GetGameType() const {
  TableEventSource::sRunning running;
  // On failure, running keeps its defaults, so a missing game-flow object yields the default game
  // type -2 without a separate check.
  TableEventSource::Running(running);
  return running.gameType;
}

const Jy::Ucs2& cZaruvidTableEventBase::GetTableName() const {
  // Events are raised and read on the main thread only; one text serves
  // every reader until the next call.
  static Jy::Ucs2 name;
  // Cleared on every call, so a failed look never hands back the previous table's name.
  name = Jy::PureUcs2();
  TableEventSource::sRunning running;
  if (!TableEventSource::Running(running)) return name;
  // If set fails, the shared text is cleared rather than left partly written.
  if (running.name.length > 0 && !name.set(running.name.data, running.name.length)) name = Jy::PureUcs2();
  return name;
}

bool cZaruvidTableEventBase::GetGameEnded() const {
  TableEventSource::sRunning running;
  if (!TableEventSource::Running(running)) return true;
  // A missing game-flow object counts as ended. Otherwise the game is ended unless both flags
  // hold; for example, a running table with no game in progress gives true.
  return !(running.tableRunning && running.gameInProgress);
}

bool cZaruvidTableEventBase::GetHasCompetition() const {
  TableEventSource::sRunning running;
  TableEventSource::Running(running);
  return running.tableRunning && running.hasCompetition;
}

std::int32_t cZaruvidTableEventBase::GetTableUID() const {
  // Uses the context id captured at construction. The running description's pltID is consulted
  // only when the table list answers -1, and it is itself -1 when no look is available.
  const std::int32_t listed = TableEventSource::PLTIDOf(mContextID);
  if (listed != -1) return listed;
  TableEventSource::sRunning running;
  if (!TableEventSource::Running(running)) return -1;
  return running.pltID;
}

Jy::PureString cZaruvidTableEventBase::EncodedNameOf(const Jy::PureString& path) {
  // Example "tables/Mars.pxp": end stays 15, begin stops after the '/' at 7, and stop becomes 11,
  // giving "Mars". "tables/Mars/" first trims end to 11 and also gives "Mars". '/', '|' and '\\'
  // all count as separators. An empty path, or one of separators only, gives an empty view.
  std::int32_t end = path.length;
  // A folder path ends in its separator: the folder's own name is wanted.
  while (end > 0 && (path.data[end - 1] == '/' || path.data[end - 1] == '|' || path.data[end - 1] == '\\'))
    --end;
  std::int32_t begin = end;
  while (begin > 0 && path.data[begin - 1] != '/' && path.data[begin - 1] != '|' &&
         path.data[begin - 1] != '\\')
    --begin;
  std::int32_t stop = end;
  // The scan runs backwards, so only the last dot counts: "a.b.c" gives "a.b", and a name starting
  // with a dot gives an empty result.
  for (std::int32_t i = end; i > begin; --i) {
    if (path.data[i - 1] == '.') {
      stop = i - 1;
      break;
    }
  }
  return Jy::PureString(path.data + begin, stop - begin);
}

Jy::PureString cZaruvidTableEventBase::GetTableEncodedName() const {
  // The view must outlive the call: the path is kept until the next one.
  static Jy::String directory;
  TableEventSource::sRunning running;
  TableEventSource::Running(running);
  // Without a look, running.directory is the default empty string, so the result is an empty view.
  directory = running.directory;
  return EncodedNameOf(directory);
}

std::int32_t cZaruvidTableEventBase::GetPlayerNum() const {
  TableEventSource::sRunning running;
  if (!TableEventSource::Running(running)) return -1;
  // Single play (0) counts as 1 and other types pass through: hot seat gives 2 to 4, online 1, and
  // split screen -1, the same value as no game-flow object.
  return running.gameType == 0 ? 1 : running.gameType;
}

Jy::String cZaruvidTableEventBase::GetUsedResourceOwners() const {
  TableEventSource::sRunning running;
  TableEventSource::Running(running);
  // Only a running table's report is passed on; a game-flow object without a running table gives
  // an empty string, and GetVXCRC gives 0 in the same case.
  return running.tableRunning ? running.resourceOwnerReport : Jy::String();
}

std::uint32_t cZaruvidTableEventBase::GetVXCRC() const {
  TableEventSource::sRunning running;
  TableEventSource::Running(running);
  return running.tableRunning ? running.resourceOwnerCRC : 0u;
}

// ---------------------------------------------------------------- raisers

namespace {

// Hot seat, single play, or nothing for the other game types.
template <class HotSeat, class Single>
void TriggerByGameType() {
  TableEventSource::sRunning running;
  if (!TableEventSource::Running(running)) return;
  // Types 2 to 4 raise the hot-seat class and 0 the single class; -1 and 1 raise nothing. The
  // temporary's constructor snapshots the table at this moment.
  if (running.gameType >= 2 && running.gameType <= 4) {
    HotSeat().Trigger();
  } else if (running.gameType == 0) {
    Single().Trigger();
  }
}

}  // namespace

void cZaruvidStartSessionEvent::TriggerForGame() {
  TriggerByGameType<cZaruvidLocalHSGameSessionStartEvent, cZaruvidSingleGameSessionStartEvent>();
}

void cZaruvidResumeGameEvent::TriggerForGame() {
  TriggerByGameType<cZaruvidResumeLocalHSGameEvent, cZaruvidResumeSingleGameEvent>();
}

long long cZaruvidSingleGameEndEvent::PlaySeconds(float gameClock, float gameStartTime) {
  // A negative start time means no game began. Adding 0.5 before truncation rounds to nearest:
  // start 10.0 with clock 75.4 gives 65.9, so 65; clock 75.6 gives 66.1, so 66.
  if (gameStartTime < 0.0f) return 0;
  return static_cast<long long>(gameClock - gameStartTime + 0.5f);
}

cZaruvidContentProgressEvent::cZaruvidContentProgressEvent() {
  TableEventSource::sRunning running;
  // The fields stay 0 and empty unless a table is running; the base constructor has already taken
  // its own snapshot by now.
  if (!TableEventSource::Running(running) || !running.tableRunning) return;
  mCheckValue = running.resourceOwnerCRC;
  mUsageReport = running.resourceOwnerReport;
}

// The prompt counter is read from the installed hook when the event is built, and is 0 when no
// hook is installed.
cRateUsEvent::cRateUsEvent(long long score, long long referenceScore)
    : mReferenceScore(referenceScore),
      mScore(score),
      mPromptCounter(gSource.rateUsCounter != nullptr ? gSource.rateUsCounter() : 0) {}

float cRateUsEvent::GetScorePercentage() const {
  // A reference below 1 gives 100. For example, score 1500 against 2000 gives 75.0, and 3000
  // against 2000 gives 150.0.
  if (mReferenceScore < 1) return 100.0f;
  return static_cast<float>(mScore) * 100.0f / static_cast<float>(mReferenceScore);
}

void cZaruvidAchievementEventBase::Trigger(long long value) {
  TableEventSource::sRunning running;
  if (!TableEventSource::Running(running)) return;
  // Game over on a running table raises the game form; any other state with a game-flow object
  // raises the table form. The chosen subclass's constructor stores value in mValue.
  if (running.tableRunning && running.gameOver) {
    cZaruvidAchievementGameEvent(value).Trigger();
  } else {
    cZaruvidAchievementTableEvent(value).Trigger();
  }
}
