#pragma once

// The engine clock: the one place engine code reads the time from.
//
// Every uptime reading (BigTime::setToUptime, DeltaTimeCalculator, budgets,
// time-outs, polls), every wall-clock reading (BigTime::setToLocalTime and
// setToUtcTime) and every Jy::sleep goes through the installed ClockSource.
// By default that is the real clock: a monotonic clock for the uptime,
// gettimeofday for the wall clock and nanosleep for sleeping.
//
// Tests install a VirtualClock instead and move time by hand, so time-outs and
// frame clamps are tested without waiting:
//
//     Jy::ScopedVirtualClock clock;          // installed until the scope ends
//     Jy::DeltaTimeCalculator dt;
//     dt.calculate();
//     clock.advanceMilliseconds(30);
//     EXPECT_NEAR(dt.calculate(), 0.03f, 1e-6f);
//     Jy::sleep(Jy::BigTime::fromMilliseconds(5));   // returns at once, time moved 5 ms
//
// A virtual clock's time only moves when it is advanced or when some thread
// calls Jy::sleep under it. Its readings are atomic, so other threads may read
// it while the test advances it. Installing is process-wide: install on the
// main thread while no other thread reads the clock.

#include <atomic>
#include <cstdint>

#include "jy/core/Time.h"

namespace Jy {

class ClockSource {
 public:
  virtual ~ClockSource() = default;

  // Time since the source's uptime origin.
  virtual BigTime uptime() = 0;
  // Makes the current reading the uptime origin.
  virtual void restartUptime() = 0;
  // Wall-clock time: seconds since 1 January 1970 UTC and microseconds 0-999999.
  virtual void wallClock(std::int64_t& seconds, std::int32_t& microseconds) = 0;
  // Blocks (or, for a virtual clock, advances) for a positive duration.
  virtual void sleep(BigTime duration) = 0;
};

// The operating system's clocks. Its uptime origin is the moment of its first
// use, until BigTime::initializeUptimeCounter restarts it.
class RealClock final : public ClockSource {
 public:
  RealClock();
  BigTime uptime() override;
  void restartUptime() override;
  void wallClock(std::int64_t& seconds, std::int32_t& microseconds) override;
  void sleep(BigTime duration) override;

 private:
  std::atomic<std::int64_t> originSeconds_{0};
  std::atomic<std::int64_t> originMicroseconds_{0};
};

// A clock whose time moves only when told to. It starts at uptime 0 with the
// wall clock at kDefaultWallSeconds (a fixed, known instant) unless given
// other values.
class VirtualClock : public ClockSource {
 public:
  // 2020-09-13 12:26:40 UTC.
  static constexpr std::int64_t kDefaultWallSeconds = 1600000000;

  explicit VirtualClock(BigTime startUptime = BigTime(),
                        std::int64_t wallSecondsAtStart = kDefaultWallSeconds);

  void advance(BigTime duration);
  void advanceSeconds(double seconds) { advance(BigTime::fromSeconds(seconds)); }
  void advanceMilliseconds(std::int64_t ms) { advance(BigTime::fromMilliseconds(ms)); }
  void advanceMicroseconds(std::int64_t us) { advance(BigTime::fromMicroseconds(us)); }
  // Moves the uptime to an absolute value (it may go back: tests of clamping
  // need that); the wall clock moves with it.
  void setUptime(BigTime uptime);
  void setWallClock(std::int64_t seconds, std::int32_t microseconds = 0);

  // How often and for how long Jy::sleep ran under this clock.
  int sleepCount() const { return sleepCount_.load(); }
  BigTime totalSlept() const { return BigTime(totalSlept_.load()); }

  BigTime uptime() override;
  void restartUptime() override;
  void wallClock(std::int64_t& seconds, std::int32_t& microseconds) override;
  void sleep(BigTime duration) override;

 private:
  std::atomic<std::int64_t> now_;         // the clock's own time, in BigTime units
  std::atomic<std::int64_t> origin_;      // uptime origin on that time
  std::atomic<std::int64_t> wallAtZero_;  // wall clock when now_ was 0, in BigTime units since 1970
  std::atomic<int> sleepCount_{0};
  std::atomic<std::int64_t> totalSlept_{0};
};

class EngineClock {
 public:
  // The installed source (the real clock unless a test installed another).
  static ClockSource& source();
  // Installs a source (null reinstalls the real clock) and returns the
  // previous one. The source must outlive its installation.
  static ClockSource* install(ClockSource* source);
  static RealClock& realClock();
};

// Installs a source for the life of the scope, then restores the previous one.
class ScopedClockSource {
 public:
  explicit ScopedClockSource(ClockSource& source) : previous_(EngineClock::install(&source)) {}
  ~ScopedClockSource() { EngineClock::install(previous_); }
  ScopedClockSource(const ScopedClockSource&) = delete;
  ScopedClockSource& operator=(const ScopedClockSource&) = delete;

 private:
  ClockSource* previous_;
};

// A virtual clock installed for the life of the scope.
class ScopedVirtualClock : public VirtualClock {
 public:
  explicit ScopedVirtualClock(BigTime startUptime = BigTime(),
                              std::int64_t wallSecondsAtStart = kDefaultWallSeconds)
      : VirtualClock(startUptime, wallSecondsAtStart), previous_(EngineClock::install(this)) {}
  ~ScopedVirtualClock() override { EngineClock::install(previous_); }
  ScopedVirtualClock(const ScopedVirtualClock&) = delete;
  ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;

 private:
  ClockSource* previous_;
};

}  // namespace Jy
