/*
 * These tests cover HeadlessDisplayLink running over a headless surface. run() brackets its ticks
 * with the lifecycle recorder's "active" and "terminate" calls and passes each tick its frame
 * index. It returns why the run ended: a frame limit, stop(), a requested quit, or a context it
 * could not make current. The tests also check that each frame is presented once, that paused
 * refreshes skip ticks, that only the last frame is kept on request, and that the frame index can
 * drive a virtual clock.
 */
#include "host/DisplayLink.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LifecycleRecorder.h"
#include "host/QuitSignal.h"
#include "tests/support/GlTestSupport.h"

namespace {

using HostTest::Rgba;
using Strings = std::vector<std::string>;

TEST(HeadlessDisplayLink, TicksTheGivenFramesInOrderBetweenActivationAndTermination) {
  auto surface = HostTest::makeHeadless(8, 8);
  ASSERT_TRUE(surface);
  // A limit of 5 gives ticks for frames 0 to 4, and frameIndex ends at 5.
  Host::HeadlessDisplayLink link(*surface, 5);
  HostTest::LifecycleRecorder recorder;
  std::vector<std::uint64_t> seen;
  const auto reason = link.run(
      [&](std::uint64_t frame) {
        EXPECT_EQ(link.frameIndex(), frame);
        recorder.calls.push_back("tick " + std::to_string(frame));
        seen.push_back(frame);
      },
      recorder);
  EXPECT_EQ(reason, Host::DisplayLink::EndReason::frameLimit);
  EXPECT_EQ(recorder.calls,
            (Strings{"active", "tick 0", "tick 1", "tick 2", "tick 3", "tick 4", "terminate"}));
  EXPECT_EQ(link.frameIndex(), 5u);
  // The headless link reports 60 as its refresh rate.
  EXPECT_EQ(link.refreshRate(), 60);
}

TEST(HeadlessDisplayLink, EveryFrameEndsInExactlyOnePresent) {
  auto surface = HostTest::makeHeadless(8, 8);
  ASSERT_TRUE(surface);
  Host::HeadlessDisplayLink link(*surface, 6);
  HostTest::LifecycleRecorder recorder;
  // Odd frames present themselves, even ones leave it to the link.
  link.run(
      [&](std::uint64_t frame) {
        // Before each tick, the present count equals the frame index, so exactly one present
        // followed every earlier frame.
        EXPECT_EQ(surface->presentCount(), frame);
        if (frame % 2) surface->present();
      },
      recorder);
  EXPECT_EQ(surface->presentCount(), 6u);
}

TEST(HeadlessDisplayLink, StopEndsTheRunAfterTheCurrentTickWithTermination) {
  auto surface = HostTest::makeHeadless(8, 8);
  ASSERT_TRUE(surface);
  Host::HeadlessDisplayLink link(*surface, 100);
  HostTest::LifecycleRecorder recorder;
  int ticks = 0;
  const auto reason = link.run(
      [&](std::uint64_t frame) {
        ++ticks;
        // Stopping during frame 2 still finishes that tick: frames 0, 1 and 2 give 3 ticks. The
        // recorder shows only lifecycle calls because this tick records nothing.
        if (frame == 2) link.stop();
      },
      recorder);
  EXPECT_EQ(reason, Host::DisplayLink::EndReason::stopped);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(recorder.calls, (Strings{"active", "terminate"}));
}

// A signal's request (Ctrl+C) ends a run without a frame limit as a quit:
// after the current tick, with one termination.
TEST(HeadlessDisplayLink, WithoutALimitARequestedQuitEndsTheRun) {
  auto surface = HostTest::makeHeadless(8, 8);
  ASSERT_TRUE(surface);
  // A frame limit of 0 runs with no limit, so only the quit request ends this run.
  Host::HeadlessDisplayLink link(*surface, 0);
  link.setKeepLastFrame(true);
  HostTest::LifecycleRecorder recorder;
  Host::clearQuitRequest();
  const auto reason = link.run(
      [&](std::uint64_t frame) {
        // Only frame 40 is cleared red; earlier frames are black, so a red kept frame proves it
        // was the last one.
        HostTest::clearTo(frame == 40 ? 1.0f : 0.0f, 0.0f, 0.0f, 1.0f);
        if (frame == 40) Host::requestQuit();
      },
      recorder);
  EXPECT_TRUE(Host::quitRequested());
  Host::clearQuitRequest();
  EXPECT_EQ(reason, Host::DisplayLink::EndReason::quit);
  EXPECT_EQ(link.frameIndex(), 41u);
  EXPECT_EQ(recorder.calls, (Strings{"active", "terminate"}));
  // The frame it ended on is the one kept.
  ASSERT_FALSE(surface->lastFrame().empty());
  EXPECT_EQ(surface->lastFrame().pixel(4, 4), (Rgba{255, 0, 0, 255}));
}

TEST(HeadlessDisplayLink, PausedRefreshesPassWithoutTicksAndTheRunStillEnds) {
  auto surface = HostTest::makeHeadless(8, 8);
  ASSERT_TRUE(surface);
  Host::HeadlessDisplayLink link(*surface, 10);
  HostTest::LifecycleRecorder recorder;
  std::vector<std::uint64_t> seen;
  link.run(
      [&](std::uint64_t frame) {
        seen.push_back(frame);
        // After pause, refreshes pass without ticks, and the run still ends with "terminate".
        if (frame == 1) link.pause();
      },
      recorder);
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_TRUE(link.paused());
  EXPECT_EQ(recorder.calls.back(), "terminate");
}

TEST(HeadlessDisplayLink, KeepsOnlyTheLastFrameWhenAsked) {
  auto surface = HostTest::makeHeadless(4, 4);
  ASSERT_TRUE(surface);
  Host::HeadlessDisplayLink link(*surface, 4);
  link.setKeepLastFrame(true);
  HostTest::LifecycleRecorder recorder;
  link.run(
      [&](std::uint64_t frame) {
        // Frames 0 to 3 give levels 0, 1/3, 2/3 and 1, so the kept last frame is full red.
        const float level = static_cast<float>(frame) / 3.0f;
        HostTest::clearTo(level, 0.0f, 0.0f, 1.0f);
        // Nothing is kept before the last frame.
        EXPECT_TRUE(surface->lastFrame().empty());
      },
      recorder);
  ASSERT_FALSE(surface->lastFrame().empty());
  EXPECT_EQ(surface->lastFrame().pixel(0, 0), (Rgba{255, 0, 0, 255}));
  // Capture is back to off once the run ends.
  EXPECT_EQ(surface->capture(), Host::GlSurface::Capture::off);
}

// What the app will do: advance a virtual clock by one refresh period per
// frame index, so a headless run is the same every time.
TEST(HeadlessDisplayLink, FrameIndexDrivesAVirtualClock) {
  auto surface = HostTest::makeHeadless(4, 4);
  ASSERT_TRUE(surface);
  Host::HeadlessDisplayLink link(*surface, 120);
  HostTest::LifecycleRecorder recorder;
  double clock = 0.0;
  // With 120 frames at 60 Hz, the last frame is 119, giving (119 + 1) / 60 = 2.0 seconds.
  link.run([&](std::uint64_t frame) { clock = static_cast<double>(frame + 1) / link.refreshRate(); },
           recorder);
  EXPECT_DOUBLE_EQ(clock, 2.0);
}

// A surface whose context cannot be made current (a lost display).
class DeadSurface final : public Host::GlSurface {
 public:
  unsigned framebuffer() const override { return 0; }
  int drawableWidth() const override { return 8; }
  int drawableHeight() const override { return 8; }
  bool headless() const override { return true; }

 protected:
  bool makeContextCurrent() override { return false; }
  bool contextIsCurrent() const override { return false; }
  SavedContext saveCurrentContext() const override { return {}; }
  void restoreContext(const SavedContext&) override {}
  void swapBuffers() override {}
  void viewSize(double& width, double& height) const override { width = height = 8.0; }
  bool createTargets(int, int, std::string&) override { return true; }
  void destroyTargets() override {}
};

TEST(HeadlessDisplayLink, WithoutAContextNothingTicksButTheAppStillTerminates) {
  DeadSurface surface;
  Host::HeadlessDisplayLink link(surface, 5);
  HostTest::LifecycleRecorder recorder;
  int ticks = 0;
  // With no current context, run returns noContext before any "active" or tick, but still calls
  // "terminate".
  EXPECT_EQ(link.run([&](std::uint64_t) { ++ticks; }, recorder), Host::DisplayLink::EndReason::noContext);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(recorder.calls, (Strings{"terminate"}));
  EXPECT_EQ(surface.presentCount(), 0u);
  Host::FrameImage image;
  // readPixels also fails without a context, and nothing was presented.
  EXPECT_FALSE(surface.readPixels(image));
}

}  // namespace
