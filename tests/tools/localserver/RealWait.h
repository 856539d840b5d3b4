#pragma once

// A bound in real time for the tests of the server program and its
// threads, which run on their own: never a measurement, only the end of a
// wait for a server that would otherwise hang the test.

#include <poll.h>

#include <chrono>
#include <functional>

namespace LocalServerTest {

// Waits for the condition, at most `seconds`.
inline bool WaitUntil(const std::function<bool()>& condition, double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    ::poll(nullptr, 0, 2);
  }
  return true;
}

}  // namespace LocalServerTest
