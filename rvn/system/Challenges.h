#pragma once

#include <cstdint>

#include "platformlib/core/Event.h"
#include "vornix/VXEngine.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXPropertyValueProvider.h"
#include "vornix/VXTargetClass.h"
#include "vornix/stock/Timer.h"

class AnimationPlayer;
class IntNumber;

// A goal the table script sets the player inside a normal game: its tasks
// count progress steps towards a required total, optionally against a
// countdown of Timeout seconds. It finishes when the steps reach the total
// and fails when the countdown runs out or the script calls "Failed"; the
// application hears it through four process-wide events.
class Challenge : public VXTargetClass<Challenge, VXTarget>, public VXAlarmable {
 public:
  std::int64_t ChallengeID = 0;
  float Timeout = 0.0f;

  static void DescribeType(VXTypeBuilder<Challenge>& type);

  // Raised by Reset, by every progress step, on finishing (reaching the
  // total, each expiry, each "Failed": IsFailed tells them apart) and with
  // the seconds of each bonus.
  static PlatformLib::Event<void(Challenge*)>& ResetEvent();
  static PlatformLib::Event<void(Challenge*)>& ProgressEvent();
  static PlatformLib::Event<void(Challenge*)>& FinishedEvent();
  static PlatformLib::Event<void(Challenge*, float)>& BonusTimeEvent();

  // Makes the countdown ("<name>._Timer") for a positive Timeout and sums
  // the Counts of the tasks: tasks sharing one counter count once.
  void Initialize() override;
  void Reset() override;
  // The countdown ran out.
  void Alarmed(Timer* timer) override;

  void OnResetChallenge();
  void OnTimePenalty() {}
  void OnFailed();

  // ---- for the tasks
  // Arms the countdown unless it runs or has just expired.
  void StartTimer();
  void Progress();
  // Extends a countdown; a challenge without one has nothing to extend.
  void AddBonusTime(float seconds);
  // Pauses the countdown once every task of this challenge is complete.
  void ChildTaskCompleted();

  Timer* GetTimer() const { return mTimer; }
  std::int32_t GetSteps() const { return mSteps; }
  std::int32_t GetRequired() const { return mRequired; }
  bool IsFailed() const { return mFailed; }

 private:
  bool TimerRunsOrJustExpired() const;
  void StopTimer();
  void RemoveCallbacks();
  void Finish() { FinishedEvent().Trigger(this); }

  Timer* mTimer = nullptr;
  std::int32_t mSteps = 0;
  std::int32_t mRequired = 0;
  bool mFailed = false;
};

class VXObjectPVPChallenge : public VXObjectPVP<Challenge> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Challenge"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Challenge,True)"); }
};

// A position of the challenge position model, chosen in the table editor.
class VXGeometryPVPChallengePositions : public VXStringPVP {
 public:
  VXStr GetDefinition(std::int32_t) override {
    return VXStr::Ref("GeometrySelector(\"challenge_positions.jym\")");
  }
};

// One counted part of a challenge. It counts towards Count in its own
// counter, or in the shared "IntNumber" Counter when one is set, only while
// active. A table started for a challenge loads the task's marker model and
// its two animation players.
class ChallengeTask : public VXTargetClass<ChallengeTask, VXProcessableTarget<kProcessTimers>> {
 public:
  std::int64_t CounterInternal = 0;
  std::int64_t GroupID = 0;
  VXStr Geometry;
  VXStr ModelName;
  VXStr LoopAnimationName;
  VXStr ProgressAnimationName;
  Challenge* Parent = nullptr;
  std::int64_t Count = 0;
  IntNumber* Counter = nullptr;
  float BonusTime = 0.0f;

  static inline std::int32_t sActivated = -1;
  static inline std::int32_t sDeactivated = -1;
  static inline std::int32_t sCompleted = -1;

  static void DescribeType(VXTypeBuilder<ChallengeTask>& type);

  void AddToLoadRepository() override;
  // A task without a parent challenge cannot work: the table is refused.
  void Initialize() override;
  void Reset() override;
  // The frame after completion: processing goes off again.
  void Process(float dt) override;

  void OnActivate();
  void OnDeactivate();
  void OnProgress() { AddSteps(1); }
  void OnAddProgress(const std::int64_t& amount) { AddSteps(amount); }
  void OnResetTask() {}

  // Counter's Number when Counter is set, else CounterInternal.
  std::int64_t GetCounter() const;
  bool IsTaskActive() const { return mActive; }
  bool IsComplete() const { return GetCounter() >= Count; }
  AnimationPlayer* GetLoopPlayer() const { return mLoopPlayer; }
  AnimationPlayer* GetProgressPlayer() const { return mProgressPlayer; }

 private:
  void SetCounter(std::int64_t value);
  void AddSteps(std::int64_t amount);

  bool mActive = false;
  AnimationPlayer* mLoopPlayer = nullptr;
  AnimationPlayer* mProgressPlayer = nullptr;
};

// Tells the script which challenge the table was started for (-1: none).
class ChallengeSelectorInterface : public VXTargetClass<ChallengeSelectorInterface, VXTarget> {
 public:
  static inline std::int32_t sChallengeID = -1;
  static void DescribeType(VXTypeBuilder<ChallengeSelectorInterface>& type);
  void OnGet();
};
