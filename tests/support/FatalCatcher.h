#pragma once

#include <string>

#include <gtest/gtest.h>

#include "jy/base/Fatal.h"

namespace JyTest {

// Thrown in place of the engine's fatal stop while a ScopedFatalThrow lives,
// so a test can see that a stop happened without losing the process.
struct FatalStopped {
  std::string reason;
  std::string file;
  int line = 0;
};

class ScopedFatalThrow {
 public:
  ScopedFatalThrow();
  ~ScopedFatalThrow();
  ScopedFatalThrow(const ScopedFatalThrow&) = delete;
  ScopedFatalThrow& operator=(const ScopedFatalThrow&) = delete;

 private:
  Jy::FatalHandler previous_;
};

}  // namespace JyTest

// The statement must reach the engine's fatal stop.
#define EXPECT_FATAL(statement)            \
  EXPECT_THROW(                            \
      {                                    \
        ::JyTest::ScopedFatalThrow guard_; \
        statement;                         \
      },                                   \
      ::JyTest::FatalStopped)
