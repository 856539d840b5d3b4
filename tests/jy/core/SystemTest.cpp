#include <gtest/gtest.h>

#include "jy/core/System.h"

namespace {

TEST(System, RecordsArgumentsAndMainThread) {
  char a0[] = "pinball";
  char a1[] = "--headless";
  char* argv[] = {a0, a1, nullptr};
  Jy::initializeSystem(2, argv);
  EXPECT_TRUE(pthread_equal(Jy::mainThread, pthread_self()));
  ASSERT_EQ(Jy::argumentCount(), 2);
  EXPECT_STREQ(Jy::argument(1), "--headless");
  EXPECT_EQ(Jy::argument(2), nullptr);
  Jy::shutdownSystem();
}

}  // namespace
