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

// The program reads its profile before the menus run, and only a read
// profile is ever saved: the tests' one is read (no file: the defaults)
// once, into the folder above.
inline void ReadProfileOnce() {
  if (userProfile.IsLoaded()) return;
  userProfile.init();
  ASSERT_TRUE(userProfile.FinishLoad());
}

inline void FinishProfileSaves() {
  if (!userProfile.SaveProcess().IsNull()) userProfile.SaveProcess()->FinishNow();
  EXPECT_TRUE(ProcTest::PumpUntil([] {
    userProfile.process(0.0f);
    return userProfile.SaveProcess().IsNull();
  }));
}

}  // namespace MenuTest
