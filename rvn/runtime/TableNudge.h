#pragma once

#include <cstdint>

// What the nudge manager needs of the game around it: the ball manager, its
// launcher and ball saver, the score board and the all-lamps controller. The
// ball manager installs it on the running table; without one no game runs
// and nudges do nothing.
class NudgeGame {
 public:
  virtual ~NudgeGame() = default;
  virtual bool IsRunning() = 0;
  virtual std::int64_t GetBalloutAt() = 0;
  virtual void SetBalloutAt(std::int64_t balls) = 0;
  virtual std::int32_t GetBallsLeftOnThePlayfield() = 0;
  // The launcher's "LaunchSequenceInitiated" is not 0.
  virtual bool IsLaunching() = 0;
  virtual void SwitchBallSaverOff() = 0;
  virtual void SetScoringEnabled(bool enabled) = 0;
  // The all-lamps controller's priority; nothing when it already has it.
  virtual void SetAllLampsPriority(std::int32_t priority) = 0;
};

// The table's nudge manager as the running table's frame calls it: a new
// nudge peak early in the frame, the decay after the timers and sensors.
class TableNudgeHandler {
 public:
  virtual ~TableNudgeHandler() = default;
  virtual void Nudge() = 0;
  virtual void Process() = 0;
  // The tilt warnings reached a limit above 0.
  virtual bool IsTilted() const = 0;
  // The special game end's tilt: the warnings to the limit and a silent
  // tilt. True when the player had not tilted the table already.
  virtual bool TiltForSpecialEnd() { return false; }
  // Every tiltable mechanism on again, in the handler's order.
  virtual void EnableTiltables() {}
};
