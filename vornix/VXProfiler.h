#pragma once

#include <cstdint>

#include "vornix/VXStr.h"

// Times the phases of a table's life (reading the skeleton, setting up the
// types, resetting, saving and loading) on the host's clock. It writes
// nothing anywhere: the last finished phase is kept for whoever asks (a debug
// overlay, a test).
//
//     VXProfiler profiler;
//     profiler.Start(VXStr::Ref("ReadSkeleton"), true);
//     ...
//     profiler.Stop(VXStr::Ref("ReadSkeleton"), objectCount);
class VXProfiler {
 public:
  struct Phase {
    VXStr name;
    float seconds = 0.0f;
    std::int32_t count = 0;
  };

  // Starts a phase, replacing one still running. With timed false the phase
  // is followed but the clock is not read (its time counts as 0). Without a
  // host the clock reads 0.
  void Start(const VXStr& name, bool timed);
  // Ends the running phase when it has that name: its time and count become
  // the last phase. Any other name leaves everything as it is.
  void Stop(const VXStr& name, std::int32_t count);

  bool IsRunning() const { return mRunning; }
  const Phase& GetLastPhase() const { return mLast; }

 private:
  static float Now();

  VXStr mName;
  float mStart = 0.0f;
  bool mTimed = false;
  bool mRunning = false;
  Phase mLast;
};
