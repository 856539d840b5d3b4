#include <gtest/gtest.h>

#include "tests/platformlib/records/TestRecords.h"

using namespace PlatformLib;
using namespace RecordTest;

TEST(Section, Smoke) {
  OneRecord r;
  r.value = 5;
  EXPECT_EQ(r.GetDataSize(), 5u);
  EveryKindRecord e;
  EXPECT_GT(e.GetDataSize(), 0u);
}
