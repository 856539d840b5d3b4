/*
 * Implements the clock sources over BigTime units of 2^-24 second. RealClock reads the monotonic
 * clock for uptime, gettimeofday for the wall clock and nanosleep for sleeping. VirtualClock keeps
 * its time, uptime origin and wall offset in atomics, and moves only when advanced, set or slept
 * on. EngineClock answers whichever source install last stored in an atomic pointer, falling back
 * to one RealClock built on first use.
 */
#include "jy/core/EngineClock.h"

#include <sys/time.h>

#include <cerrno>
#include <ctime>

namespace Jy {

namespace {

std::atomic<ClockSource*> installedSource{nullptr};

void readMonotonic(std::int64_t& seconds, std::int64_t& microseconds) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  seconds = static_cast<std::int64_t>(now.tv_sec);
  microseconds = static_cast<std::int64_t>(now.tv_nsec / 1000);
}

// Wall time in BigTime units since 1970 to seconds and microseconds.
void splitWall(std::int64_t units, std::int64_t& seconds, std::int32_t& microseconds) {
  // Example: (5 << 24) + 8388608 units gives 5 seconds and (8388608 * 1000000) >> 24 = 500000
  // microseconds.
  seconds = units >> 24;
  microseconds = static_cast<std::int32_t>(((units & 0xFFFFFF) * 1000000) >> 24);
}

std::int64_t wrapAdd(std::int64_t a, std::int64_t b) {
  // Summed as uint64_t so the result wraps modulo 2^64 instead of overflowing a signed value.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::int64_t wrapSub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

}  // namespace

RealClock::RealClock() { restartUptime(); }

BigTime RealClock::uptime() {
  std::int64_t seconds = 0;
  std::int64_t microseconds = 0;
  readMonotonic(seconds, microseconds);
  // 17592186 / 2^20 turns microseconds into 2^-24 second.
  const std::int64_t wholeUnits = (seconds - originSeconds_.load(std::memory_order_relaxed)) << 24;
  // A negative microsecond difference borrows from the whole seconds. For example, origin 10 s
  // 900000 us and now 12 s 100000 us give 33554432 - 13421773 = 20132659 units, about 1.2 s.
  const std::int64_t fractionUnits =
      ((microseconds - originMicroseconds_.load(std::memory_order_relaxed)) * 17592186) >> 20;
  return BigTime(wholeUnits + fractionUnits);
}

void RealClock::restartUptime() {
  std::int64_t seconds = 0;
  std::int64_t microseconds = 0;
  readMonotonic(seconds, microseconds);
  originSeconds_.store(seconds, std::memory_order_relaxed);
  originMicroseconds_.store(microseconds, std::memory_order_relaxed);
}

void RealClock::wallClock(std::int64_t& seconds, std::int32_t& microseconds) {
  timeval now{};
  gettimeofday(&now, nullptr);
  seconds = static_cast<std::int64_t>(now.tv_sec);
  microseconds = static_cast<std::int32_t>(now.tv_usec);
}

void RealClock::sleep(BigTime duration) {
  timespec request{};
  request.tv_sec = static_cast<time_t>(duration.value >> 24);
  request.tv_nsec = static_cast<long>(((duration.value & 0xFFFFFF) * 1000000000) >> 24);
  // An interrupted sleep continues with the time that was left.
  while (nanosleep(&request, &request) == -1 && errno == EINTR) {
  }
}

// The wall offset is the start wall time minus the start uptime, so wallClock reads
// wallSecondsAtStart while now_ is still startUptime.
VirtualClock::VirtualClock(BigTime startUptime, std::int64_t wallSecondsAtStart)
    : now_(startUptime.value),
      origin_(0),
      wallAtZero_(wrapSub(static_cast<std::int64_t>(static_cast<std::uint64_t>(wallSecondsAtStart) << 24),
                          startUptime.value)) {}

void VirtualClock::advance(BigTime duration) {
  // Wrapping add, so even a hostile duration cannot overflow.
  std::int64_t current = now_.load();
  // On failure compare_exchange_weak reloads current, so an advance racing a sleep on another
  // thread retries and neither is lost.
  while (!now_.compare_exchange_weak(current, wrapAdd(current, duration.value))) {
  }
}

// now_ is set relative to origin_, so uptime() reads back exactly the value given.
void VirtualClock::setUptime(BigTime uptime) { now_.store(wrapAdd(origin_.load(), uptime.value)); }

void VirtualClock::setWallClock(std::int64_t seconds, std::int32_t microseconds) {
  const std::int64_t wallUnits = wrapAdd(static_cast<std::int64_t>(static_cast<std::uint64_t>(seconds) << 24),
                                         BigTime::fromMicroseconds(microseconds).value);
  // Stored relative to the current now_, so the wall clock reads the requested time now and moves
  // forward with every later advance.
  wallAtZero_.store(wrapSub(wallUnits, now_.load()));
}

BigTime VirtualClock::uptime() { return BigTime(now_.load()) - BigTime(origin_.load()); }

void VirtualClock::restartUptime() { origin_.store(now_.load()); }

void VirtualClock::wallClock(std::int64_t& seconds, std::int32_t& microseconds) {
  splitWall(wrapAdd(wallAtZero_.load(), now_.load()), seconds, microseconds);
}

void VirtualClock::sleep(BigTime duration) {
  sleepCount_.fetch_add(1);
  totalSlept_.fetch_add(duration.value);
  advance(duration);
}

ClockSource& EngineClock::source() {
  ClockSource* source = installedSource.load();
  return source ? *source : realClock();
}

ClockSource* EngineClock::install(ClockSource* source) { return installedSource.exchange(source); }

RealClock& EngineClock::realClock() {
  // Constructed on the first call; its constructor makes that moment the uptime origin.
  static RealClock clock;
  return clock;
}

}  // namespace Jy
