#include "telemetry/EventClass.h"

#include <gtest/gtest.h>

#include "telemetry/AppEvents.h"

namespace {
TEST(EventClass, Placeholder) { EXPECT_NE(cEventClass::Find("cSessionBeginEvent"), nullptr); }
}  // namespace
