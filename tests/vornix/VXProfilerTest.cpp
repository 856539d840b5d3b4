/*
 * Tests VXProfiler against a virtual engine clock. Each test installs a stub host, starts a named
 * phase, advances the scoped clock and stops the phase, then reads back the recorded phase. A Stop
 * whose name differs from the running phase leaves the profiler as it was. A phase started with
 * false records no elapsed time but still keeps the count passed to Stop.
 */
#include "vornix/VXProfiler.h"

#include <gtest/gtest.h>

#include "jy/core/EngineClock.h"
#include "vornix/VXInterface.h"

namespace {

// Host stub whose string lookups all return empty texts. The fixture installs it as the global
// interface before each test.
class ClockHost : public VXInterface {
 public:
  VXUcs2 GetString(const Jy::PureString&, const Jy::PureString&, bool) override { return VXUcs2(); }
  VXUcs2 GetStringU16(const Jy::PureString&, const Jy::PureUcs2&, bool) override { return VXUcs2(); }
  VXUcs2 GetEngString(const Jy::PureString&, const Jy::PureString&) override { return VXUcs2(); }
  VXUcs2 GetEngStringU16(const Jy::PureString&, const Jy::PureUcs2&) override { return VXUcs2(); }
};

class ProfilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Destroying first clears any interface left over from an earlier test before a fresh
    // ClockHost is created.
    VXInterface::DestroyInterface();
    VXInterface::CreateInterface<ClockHost>();
  }
  void TearDown() override { VXInterface::DestroyInterface(); }

  // Time moves only when a test calls advanceMilliseconds, so 250 ms gives 0.25 s within the small
  // tolerance.
  Jy::ScopedVirtualClock clock;
};

TEST_F(ProfilerTest, TimesAPhaseOnTheHostClock) {
  VXProfiler profiler;
  profiler.Start(VXStr::Ref("ReadSkeleton"), true);
  EXPECT_TRUE(profiler.IsRunning());
  clock.advanceMilliseconds(250);
  profiler.Stop(VXStr::Ref("ReadSkeleton"), 1200);
  EXPECT_FALSE(profiler.IsRunning());
  const VXProfiler::Phase& last = profiler.GetLastPhase();
  EXPECT_EQ(VXCompareStr(last.name, VXStr::Ref("ReadSkeleton")), 0);
  EXPECT_NEAR(last.seconds, 0.25f, 1e-4f);
  EXPECT_EQ(last.count, 1200);
}

TEST_F(ProfilerTest, StoppingAnotherPhaseChangesNothingAndAnUntimedPhaseTakesNoTime) {
  VXProfiler profiler;
  profiler.Start(VXStr::Ref("Reset"), true);
  clock.advanceMilliseconds(100);
  profiler.Stop(VXStr::Ref("Save"), 3);
  EXPECT_TRUE(profiler.IsRunning());
  EXPECT_EQ(profiler.GetLastPhase().count, 0);

  profiler.Start(VXStr::Ref("Load"), false);  // replaces the running phase
  clock.advanceMilliseconds(100);
  // "Reset" stopped being the running phase when "Load" replaced it, so this Stop is ignored as
  // well.
  profiler.Stop(VXStr::Ref("Reset"), 1);
  EXPECT_TRUE(profiler.IsRunning());
  profiler.Stop(VXStr::Ref("Load"), 9);
  EXPECT_EQ(profiler.GetLastPhase().seconds, 0.0f);
  EXPECT_EQ(profiler.GetLastPhase().count, 9);
}

}  // namespace
