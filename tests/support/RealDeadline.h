#pragma once

#include <chrono>

namespace JyTest {

// A bound in real time for a test that steps until another thread has
// done its part. A count of steps is no bound: on a loaded machine the
// other thread may not run at all for many thousands of them.
class RealDeadline {
 public:
  explicit RealDeadline(std::chrono::seconds limit = std::chrono::seconds(60))
      : end_(std::chrono::steady_clock::now() + limit) {}
  bool passed() const { return std::chrono::steady_clock::now() > end_; }

 private:
  std::chrono::steady_clock::time_point end_;
};

}  // namespace JyTest
