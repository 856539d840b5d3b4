#pragma once

#include <cstdint>

namespace Physics {
class RigidBodyBase;
}

// The table's stuck-ball barrier as the running table's frame and the
// script balls call it.
class TableStickBarrier {
 public:
  virtual ~TableStickBarrier() = default;
  // Every frame, after the timers, the sensors and the nudge manager.
  virtual void Process() = 0;
  // The ball was captured or released: its stick timer stops.
  virtual void ResetBallStickTimer(std::int64_t index) = 0;
  // The table's reset: the time-out the barrier started with.
  virtual void RestoreStickTimeOut() = 0;
  // The balls inside a legal sensor this frame: the barrier holds them
  // where they may rest, and the camera does not follow them.
  virtual std::uint32_t GetLegalMask() const = 0;
};

// A script object whose body's ball contacts keep those balls from being
// timed as stuck: the flippers ("Arm") and the colliders ("Collider") that
// ask for it. A class lists it with type.Implements<StickExempt>().
class StickExempt {
 public:
  virtual ~StickExempt() = default;
  // The body whose contacts of the frame count, or null when none does.
  virtual Physics::RigidBodyBase* GetStickExemptBody() = 0;
};
