#pragma once

#include <cstdint>

#include "vornix/VXTargetClass.h"

class Timer;
class VXTable;

// Gives lost balls back for a while: the ball manager asks Save whenever a
// ball drains in a game. Started by saveBallOnce it saves one ball, by
// saveBall every ball until its time runs out. The table's rule tweaks can
// scale or make endless every save time. The base saves nothing.
class BallSaverBase : public VXTargetClass<BallSaverBase, VXTarget> {
 public:
  bool Once = false;
  float defaultTime = 0.0f;

  static inline std::int32_t sOn = -1;
  static inline std::int32_t sOff = -1;
  static inline std::int32_t sBallSaved = -1;

  static void DescribeType(VXTypeBuilder<BallSaverBase>& type);

  // Makes the save timer "<name>._SaveTimer".
  void PreInitialize() override;
  void Initialize() override { Once = false; }

  virtual void OnsaveBallOff() {}
  // A length of 0 or below (or no number) means defaultTime.
  virtual void SaveBall(float) {}
  virtual void SaveBallOnce(float) {}
  virtual bool BallSaverIsOn() { return false; }
  virtual void Process(float) {}
  // Whether the lost ball is saved. (Save with a handler writes the state.)
  using VXTarget::Save;
  virtual bool Save() { return false; }

  Timer* GetSaveTimer() const { return mTimer; }

 protected:
  // The length after the rule tweaks.
  float SaveLength(float length) const;
  bool ShouldTurnOffAfterSave() const;
  bool TimerRunsAhead() const;
  Timer* mTimer = nullptr;

 private:
  void OnsaveBall() { SaveBall(0.0f); }
  void OnsaveBallOnce() { SaveBallOnce(defaultTime); }
  void OnsaveBallOffSlot() { OnsaveBallOff(); }
  void OnsetDefaultTime(const float& time) { defaultTime = time; }
  VXTable* Table() const;
};

// Switches off the moment its time runs out.
class BallSaver : public VXTargetClass<BallSaver, BallSaverBase> {
 public:
  bool Run = false;

  static void DescribeType(VXTypeBuilder<BallSaver>& type);
  void OnsaveBallOff() override;
  void SaveBall(float length) override;
  void SaveBallOnce(float length) override;
  bool BallSaverIsOn() override;
  void Process(float dt) override;
  using BallSaverBase::Save;
  bool Save() override;
};

// At the end of its time announces prepareOff and keeps saving until the
// script answers offReady. Active: 0 off, 1 on, 2 ending.
class BallSaverNG : public VXTargetClass<BallSaverNG, BallSaverBase> {
 public:
  enum BSNGState : std::int32_t { kOff = 0, kOn = 1, kEnding = 2 };

  std::int32_t Active = kOff;

  static inline std::int32_t sPrepareOff = -1;

  static void DescribeType(VXTypeBuilder<BallSaverNG>& type);
  void Initialize() override;
  void Reset() override { Initialize(); }
  void OnsaveBallOff() override;
  void SaveBall(float length) override;
  void SaveBallOnce(float length) override;
  bool BallSaverIsOn() override { return Active != kOff; }
  void Process(float dt) override;
  using BallSaverBase::Save;
  bool Save() override;
  void OnsaveBall_time(const float& length) { SaveBall(length); }
  void OnoffReady();

 private:
  // Starts the timer with the length unless more than that remains.
  void Lengthen(float length);
};

// Counts the extra balls still to earn (Limit) and those earned and not
// used (Reached).
class ExtraBallHandler : public VXTargetClass<ExtraBallHandler, VXTarget> {
 public:
  std::int32_t Limit = 0;
  std::int32_t Reached = 0;
  std::int64_t ExtraPerBall = 2;

  static inline std::int32_t sExtraBall = -1;
  static inline std::int32_t sShootAgain = -1;

  static void DescribeType(VXTypeBuilder<ExtraBallHandler>& type);
  // The allowance after the rule tweaks becomes Limit and ExtraPerBall.
  void OnsetExtraPerBall(const std::int64_t& allowance);
  // One extra ball earned; false when none is left to earn.
  bool ExtraReached();
  // One earned extra ball used.
  void UsingExtra();
};
