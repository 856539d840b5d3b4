#pragma once

// Runs a test's body in a program of its own: GoogleTest's re-executing
// death-test style starts this test program again for this one test, so the
// process-wide objects the body depends on (a process manager that cannot
// leave its shutdown, event types made on first use) are as at start-up,
// whatever ran before in this program and in whatever order. The child
// prints its failures on its error output, which the parent's report shows,
// and its exit code tells the parent.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace TestSupport {

// The child's part: the body, its failures printed, the exit code.
template <class Body>
[[noreturn]] void RunAndExit(Body& body) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
    body();
  }
  bool failed = ::testing::Test::HasFailure();
  for (int i = 0; i < results.size(); ++i) {
    const ::testing::TestPartResult& result = results.GetTestPartResult(i);
    if (!result.failed()) continue;
    failed = true;
    std::fprintf(stderr, "%s:%d: %s\n", result.file_name() != nullptr ? result.file_name() : "?",
                 result.line_number(), result.message());
  }
  std::exit(failed ? 1 : 0);
}

template <class Body>
void InFreshProgram(Body body) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunAndExit(body), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace TestSupport
