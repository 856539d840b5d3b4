/*
 * Implements the table's challenges: a Challenge sums the Counts of its ChallengeTasks when
 * initialized, can own a countdown Timer object that it adds to the engine, and tells the
 * application about reset, progress, finish and bonus time through four process-wide events. Tasks
 * call back into their parent (StartTimer, Progress, AddBonusTime, ChildTaskCompleted) as the
 * script activates them and adds progress. ChallengeSelectorInterface reports the challenge the
 * host table was started for.
 */
#include "rvn/system/Challenges.h"

#include <limits>

#include "jy/core/String.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "rvn/system/OnlineValues.h"
#include "table/PlayTable.h"
#include "vornix/stock/Numbers.h"
#include "vornix/stock/VariableInterfaces.h"

namespace {

constexpr std::uint32_t kAllVersions = 0xFFFFFFFF;

// __builtin_add_overflow reports a wrapped sum, and the sign of b then picks the bound, e.g. max +
// 1 gives max and min + (-1) gives min.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int32_t SaturateTo32(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// The text up to its first `marker`, the whole text without one.
Jy::PureString CutBefore(const VXStr& text, const char* marker) {
  // For example "loop.jya" gives "loop", "a.jya.jya" gives "a", and "loop" stays "loop".
  const Jy::PureString whole = text.view();
  const std::int32_t at = whole.firstIndexOf(marker);
  return at >= 0 ? Jy::PureString(whole.data, at) : whole;
}

}  // namespace

// --- Challenge ----------------------------------------------------------------

void Challenge::DescribeType(VXTypeBuilder<Challenge>& type) {
  type.Name("Challenge").SaveVersions(20, kAllVersions);
  type.Implements<VXAlarmable>().InterfaceName("VXAlarmable");
  type.Property<&Challenge::ChallengeID>("ChallengeID", VX_PROVIDER(VXInt64PVP, 0), 0);
  type.Property<&Challenge::Timeout>("Timeout", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Slot<&Challenge::OnResetChallenge>("ResetChallenge");
  type.Slot<&Challenge::OnTimePenalty>("TimePenalty");
  type.Slot<&Challenge::OnFailed>("Failed");
}

PlatformLib::Event<void(Challenge*)>& Challenge::ResetEvent() {
  // Each event is a function-local static, so it is made on first use and shared by every
  // challenge; listeners tell challenges apart by the pointer passed in.
  static PlatformLib::Event<void(Challenge*)> event;
  return event;
}

PlatformLib::Event<void(Challenge*)>& Challenge::ProgressEvent() {
  static PlatformLib::Event<void(Challenge*)> event;
  return event;
}

PlatformLib::Event<void(Challenge*)>& Challenge::FinishedEvent() {
  static PlatformLib::Event<void(Challenge*)> event;
  return event;
}

PlatformLib::Event<void(Challenge*, float)>& Challenge::BonusTimeEvent() {
  static PlatformLib::Event<void(Challenge*, float)> event;
  return event;
}

void Challenge::Initialize() {
  // Cleared first so that a Timeout of zero or less leaves no countdown; every timer method below
  // checks for null.
  mTimer = nullptr;
  if (Timeout > 0.0f) {
    Jy::String name;
    name.format("%n._Timer", GetName());
    VXEngine& engine = *GetEngine();
    mTimer = static_cast<Timer*>(
        engine.AddObject(Jy::PureString("Timer"), VXStr(),
                         engine.Allocate(name.data, static_cast<std::uint32_t>(name.length)), true));
  }
  mSteps = 0;
  mRequired = 0;
  mFailed = false;

  // Tasks sharing one counter object count once, with the Count of the
  // first of them.
  Jy::DynamicArray<IntNumber*> counted;
  std::int64_t required = 0;
  VXTypeManager::VXMultiMapIterator tasks =
      GetEngine()->GetTypeManager().GetIterator(VXStr::Ref("ChallengeTask"));
  VXTarget* object = nullptr;
  while (tasks.GetNext(object)) {
    const auto* task = static_cast<ChallengeTask*>(object);
    if (task->Parent != this) continue;
    if (task->Counter != nullptr) {
      bool seen = false;
      for (const IntNumber* other : counted) seen = seen || other == task->Counter;
      if (seen) continue;
      counted.add(task->Counter);
    }
    required = SaturatingAdd(required, task->Count);
  }
  // The sum is kept in 64 bits and clamped to 32 only here, so large Counts cannot wrap.
  mRequired = SaturateTo32(required);
}

bool Challenge::TimerRunsOrJustExpired() const {
  // True also once the countdown has fired and stopped, while its alarmed flag is still set.
  return mTimer != nullptr && (mTimer->IsProcessing() || mTimer->alarmed);
}

void Challenge::RemoveCallbacks() {
  // Walks backwards so that removeAt does not skip entries, and removes every copy of this.
  // Callers check mTimer for null first.
  Jy::DynamicArray<VXTarget*>& callbacks = mTimer->callbacks;
  for (std::int32_t i = callbacks.count - 1; i >= 0; --i)
    if (callbacks.items[i] == this) callbacks.removeAt(i);
}

void Challenge::StartTimer() {
  if (mTimer == nullptr || TimerRunsOrJustExpired()) return;
  // Removing before adding keeps this registered only once, so one expiry calls Alarmed once.
  RemoveCallbacks();
  mTimer->callbacks.add(this);
  mTimer->OnsetAlarmDelta(Timeout);
}

void Challenge::StopTimer() {
  if (mTimer == nullptr) return;
  RemoveCallbacks();
  mTimer->Onpause();
}

void Challenge::Reset() {
  mSteps = 0;
  mFailed = false;
  // ResetEvent fires whether or not there is a countdown.
  if (TimerRunsOrJustExpired()) StopTimer();
  ResetEvent().Trigger(this);
}

void Challenge::Alarmed(Timer*) {
  // Both expiry and "Failed" finish the challenge, so FinishedEvent can fire more than once for
  // one challenge.
  mFailed = true;
  Finish();
}

void Challenge::OnFailed() {
  mFailed = true;
  Finish();
}

void Challenge::OnResetChallenge() {
  // Re-arms the full Timeout only for a running or just-expired countdown; steps and task counters
  // are left as they are.
  if (TimerRunsOrJustExpired()) mTimer->OnsetAlarmDelta(Timeout);
  // A retried challenge starts from no points.
  if (auto* board =
          static_cast<ScoreBoard*>(GetEngine()->GetTypeManager().GetSingleton(VXStr::Ref("ScoreBoard"))))
    board->Score = 0;
}

void Challenge::Progress() {
  // The cap stops overflow. ProgressEvent fires before the check, so listeners see the last step
  // before FinishedEvent, which fires only on equality: with mRequired 0 it never fires from here.
  if (mSteps < std::numeric_limits<std::int32_t>::max()) ++mSteps;
  ProgressEvent().Trigger(this);
  if (mSteps == mRequired) Finish();
}

void Challenge::AddBonusTime(float seconds) {
  if (mTimer == nullptr) return;
  // Adds to what is left, e.g. 4 s remaining plus 10 s of bonus arms 14 s.
  mTimer->OnsetAlarmDelta(mTimer->Remaining() + seconds);
  BonusTimeEvent().Trigger(this, seconds);
}

void Challenge::ChildTaskCompleted() {
  VXTypeManager::VXMultiMapIterator tasks =
      GetEngine()->GetTypeManager().GetIterator(VXStr::Ref("ChallengeTask"));
  VXTarget* object = nullptr;
  while (tasks.GetNext(object)) {
    const auto* task = static_cast<ChallengeTask*>(object);
    // Returns at the first incomplete task of this challenge, so the countdown pauses only after
    // the last one completes.
    if (task->Parent == this && !task->IsComplete()) return;
  }
  StopTimer();
}

// --- ChallengeTask ------------------------------------------------------------

void ChallengeTask::DescribeType(VXTypeBuilder<ChallengeTask>& type) {
  using T = ChallengeTask;
  type.Name("ChallengeTask").SaveVersions(20, kAllVersions);
  type.Property<&T::CounterInternal>("CounterInternal", VX_PROVIDER(VXInt64PVP, 0), 3);
  type.Property<&T::GroupID>("GroupID", VX_PROVIDER(VXInt64PVP, 0), VXPropertyDesc::kSaved, 21);
  type.Property<&T::Geometry>("Geometry", VX_PROVIDER(VXGeometryPVPChallengePositions, ""));
  type.Property<&T::ModelName>("ModelName", VX_PROVIDER(VXStringPVP, "challenge_arrow.jym"));
  type.Property<&T::LoopAnimationName>("LoopAnimationName",
                                       VX_PROVIDER(VXStringPVP, "challenge_arrow_loop.jya"));
  type.Property<&T::ProgressAnimationName>("ProgressAnimationName",
                                           VX_PROVIDER(VXStringPVP, "challenge_arrow_progress.jya"));
  type.Property<&T::Parent>("Parent", VX_PROVIDER(VXObjectPVPChallenge, nullptr));
  type.Property<&T::Count>("Count", VX_PROVIDER(VXInt64PVP, 0), 3);
  type.Property<&T::Counter>("Counter", VX_PROVIDER(VXObjectPVPIntNumber, nullptr));
  type.Property<&T::BonusTime>("BonusTime", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Slot<&T::OnActivate>("Activate");
  type.Slot<&T::OnDeactivate>("Deactivate");
  type.Slot<&T::OnProgress>("Progress");
  type.Slot<&T::OnAddProgress>("AddProgress");
  type.Slot<&T::OnResetTask>("ResetTask");
  sActivated = type.Signal<VXVoid>("Activated");
  sDeactivated = type.Signal<VXVoid>("Deactivated");
  sCompleted = type.Signal<VXVoid>("Completed");
}

void ChallengeTask::AddToLoadRepository() {
  PlayTable* host = HostOf(*this);
  // Without a selected challenge nothing is loaded and both players stay null.
  if (host == nullptr || host->GetSelectedChallenge() == PlayTable::kNoChallenge) return;
  // A name holding ".jym" anywhere is used unchanged; "arrow" becomes "arrow.jym".
  if (ModelName.view().firstIndexOf(".jym") >= 0) {
    host->addModelRepository(ModelName.view());
  } else {
    Jy::String file;
    file.format("%n.jym", ModelName);
    host->addModelRepository(file);
  }
  // The players take the name without its extension: "challenge_arrow_loop.jya" gives
  // "challenge_arrow_loop".
  mLoopPlayer = host->addAnimationPlayer(CutBefore(LoopAnimationName, ".jya"));
  mProgressPlayer = host->addAnimationPlayer(CutBefore(ProgressAnimationName, ".jya"));
}

void ChallengeTask::Initialize() {
  RegisterProcessable();
  mActive = false;
  if (Parent != nullptr) return;
  // The table is refused only when the engine is a VXTable; on any other engine the task just
  // stays without a parent.
  if (auto* table = dynamic_cast<VXTable*>(GetEngine())) {
    Jy::String reason;
    reason.format("the challenge task \"%n\" has no \"Parent\" challenge", GetName());
    table->RefuseTable(reason);
  }
}

void ChallengeTask::Reset() {
  mActive = false;
  // With a shared Counter this zeroes it for every task that uses it.
  SetCounter(0);
  VXProcessableTarget::Reset();
}

std::int64_t ChallengeTask::GetCounter() const {
  return Counter != nullptr ? Counter->number : CounterInternal;
}

void ChallengeTask::SetCounter(std::int64_t value) {
  if (Counter != nullptr) {
    Counter->SetNumber(value);
  } else {
    CounterInternal = value;
  }
}

void ChallengeTask::Process(float) {
  // AddSteps turns processing on when the task completes, and this turns it off again on the next
  // frame.
  if (IsComplete()) DisableProcess();
}

void ChallengeTask::OnActivate() {
  // Activating twice does nothing; the first activation also arms the parent's countdown if it is
  // idle.
  if (mActive || Parent == nullptr) return;
  mActive = true;
  Parent->StartTimer();
  Raise(sActivated);
}

void ChallengeTask::OnDeactivate() {
  if (!mActive) return;
  mActive = false;
  Raise(sDeactivated);
}

void ChallengeTask::AddSteps(std::int64_t amount) {
  if (!mActive || Parent == nullptr) return;
  // The parent counts one step per call, however large amount is, while the counter grows by
  // amount.
  SetCounter(SaturatingAdd(GetCounter(), amount));
  Parent->Progress();
  // The bonus is added after Progress, so it still applies when that step finished the challenge.
  if (BonusTime > 0.0f) Parent->AddBonusTime(BonusTime);
  if (!IsComplete()) return;
  EnableProcess();
  // Completion makes the task inactive without raising Deactivated; only Completed is raised.
  mActive = false;
  Parent->ChildTaskCompleted();
  Raise(sCompleted);
}

// --- ChallengeSelectorInterface -----------------------------------------------

void ChallengeSelectorInterface::DescribeType(VXTypeBuilder<ChallengeSelectorInterface>& type) {
  type.Name("ChallengeSelectorInterface").SaveVersions(20, kAllVersions);
  type.Slot<&ChallengeSelectorInterface::OnGet>("Get");
  sChallengeID = type.Signal<std::int64_t>("ChallengeID");
}

void ChallengeSelectorInterface::OnGet() {
  PlayTable* host = HostOf(*this);
  // A task with no host table answers kNoChallenge.
  Raise(sChallengeID, host != nullptr ? host->GetSelectedChallenge() : PlayTable::kNoChallenge);
}
