#pragma once

// The profile's saves in menu tests: one folder for the whole program (the
// profile keeps the path it first wrote to), and the end of a save still
// running, which would otherwise outlive the test.

#include <gtest/gtest.h>

#include "content/UserProfile.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/platformlib/process/ProcessTestSupport.h"

namespace MenuTest {

inline ContentTest::TempFolder& ProfileFolder() {
  static ContentTest::TempFolder folder;
  return folder;
}

inline void FinishProfileSaves() {
  if (!userProfile.SaveProcess().IsNull()) userProfile.SaveProcess()->FinishNow();
  EXPECT_TRUE(ProcTest::PumpUntil([] {
    userProfile.process(0.0f);
    return userProfile.SaveProcess().IsNull();
  }));
}

}  // namespace MenuTest
