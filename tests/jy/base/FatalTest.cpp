/*
 * Tests JY_FATAL. Death tests check that the default handler prints "fatal stop:" with the reason,
 * file and line, then aborts. ScopedFatalThrow installs a throwing handler only for its own scope.
 */
#include "tests/support/FatalCatcher.h"

#include "jy/base/Fatal.h"

namespace {

TEST(FatalStop, DefaultHandlerReportsReasonAndAborts) {
  EXPECT_DEATH(JY_FATAL("bad engine file header"),
               "fatal stop: bad engine file header \\(.*FatalTest.cpp:[0-9]+\\)");
}

TEST(FatalStop, ReplaceableHandlerSeesReasonFileAndLine) {
  try {
    JyTest::ScopedFatalThrow guard;
    JY_FATAL("missing item");
    // Reached only if the handler returned instead of throwing.
    FAIL() << "the fatal stop returned";
  } catch (const JyTest::FatalStopped& stop) {
    EXPECT_EQ(stop.reason, "missing item");
    EXPECT_NE(stop.file.find("FatalTest.cpp"), std::string::npos);
    EXPECT_GT(stop.line, 0);
  }
}

TEST(FatalStop, HandlerIsRestoredAfterScope) {
  { JyTest::ScopedFatalThrow guard; }
  // The guard's scope has ended, so the aborting handler must be back in place.
  EXPECT_DEATH(JY_FATAL("after scope"), "after scope");
}

}  // namespace
