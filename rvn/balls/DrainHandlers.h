#pragma once

#include <cstdint>

#include "vornix/VXTargetClass.h"

class VXResourceOwnerBase;

// A drain handler: when a ball is lost (not saved, not one ball of a running
// multiball) the ball manager triggers every handler of the table, highest
// priority first, before the end-of-ball sequence starts. The base does
// nothing and sorts last.
class BalloutBase : public VXTargetClass<BalloutBase, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<BalloutBase>& type) { type.Name("BalloutBase"); }

  virtual void TriggerBallout() {}
  // Whether the handler's signal reaches anything (offered, never needed).
  virtual bool IsConnected() { return false; }
  virtual std::int32_t GetBPriority() { return -1; }

 protected:
  bool IsConnected(std::int32_t signal) const {
    return signal >= 0 && GetConnection(static_cast<std::uint32_t>(signal)).target != nullptr;
  }
};

// Raises ballout on every lost ball.
class Ballout : public VXTargetClass<Ballout, BalloutBase> {
 public:
  std::int64_t Priority = 0;

  static inline std::int32_t sBallout = -1;

  static void DescribeType(VXTypeBuilder<Ballout>& type);
  void TriggerBallout() override { Raise(sBallout); }
  bool IsConnected() override { return BalloutBase::IsConnected(sBallout); }
  // The low 32 bits: 2^32 + 1 sorts as 1.
  std::int32_t GetBPriority() override { return static_cast<std::int32_t>(Priority); }
};

// Raises Ballout only while its table mode is activated, and sorts by the
// mode's priority. Without an owner the table is refused at load.
class OwnedBallout : public VXTargetClass<OwnedBallout, BalloutBase> {
 public:
  VXResourceOwnerBase* owner = nullptr;

  static inline std::int32_t sBallout = -1;

  static void DescribeType(VXTypeBuilder<OwnedBallout>& type);
  void PreInitialize() override;
  void TriggerBallout() override;
  bool IsConnected() override { return BalloutBase::IsConnected(sBallout); }
  std::int32_t GetBPriority() override;
};

// Tells the script that the state of the hot-seat player who now plays was
// just restored.
class HotSeatHandler : public VXTargetClass<HotSeatHandler, VXTarget> {
 public:
  static inline std::int32_t sLoaded = -1;

  static void DescribeType(VXTypeBuilder<HotSeatHandler>& type) {
    type.Name("HotSeatHandler");
    sLoaded = type.Signal<VXVoid>("loaded");
  }
  void RaiseLoaded() { Raise(sLoaded); }
};
