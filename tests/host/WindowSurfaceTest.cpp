#include "host/WindowSurface.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/GlRecorder.h"
#include "tests/support/GlTestSupport.h"
#include "LifecycleRecorder.h"
#include "host/DisplayLink.h"
#include "host/Options.h"

namespace {

using HostTest::Rgba;
using Strings = std::vector<std::string>;

// SDL's off-screen video driver gives a real SDL window and OpenGL ES
// context through EGL without any display, so the windowed path runs here
// too; where SDL lacks it, these tests skip.
class OffscreenWindow : public ::testing::Test {
 public:
  void SetUp() override {
    Host::WindowSurface::Settings settings;
    settings.width = 160;
    settings.height = 120;
    settings.videoDriver = "offscreen";
    std::string error;
    surface_ = Host::WindowSurface::create(settings, error);
    if (!surface_) GTEST_SKIP() << "no off-screen SDL window: " << error;
    HostTest::keepLoadedLibraries();
  }

  void push(std::uint8_t which) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = surface_->windowId();
    event.window.event = which;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }

  std::unique_ptr<Host::WindowDisplayLink> makeLink(std::uint64_t frameLimit) {
    Host::WindowDisplayLink::Settings settings;
    settings.frameLimit = frameLimit;
    settings.paceWithoutVsync = false;  // frames as fast as they come
    return std::make_unique<Host::WindowDisplayLink>(*surface_, settings);
  }

  std::unique_ptr<Host::WindowSurface> surface_;
};

TEST_F(OffscreenWindow, PresentingDiscardsTheWindowsDepthByItsOwnName) {
  ASSERT_TRUE(surface_->makeCurrent());
  Host::drainGlErrors();
  JyTest::GlRecorder recorder;
  EXPECT_TRUE(surface_->swap());
  if (surface_->discardsDepth()) {
    // The window's own frame buffer names its depth GL_DEPTH_EXT; the
    // attachment name would be GL_INVALID_ENUM there.
    EXPECT_EQ(recorder.named("glDiscardFramebufferEXT"),
              (std::vector<std::string>{JyTest::GlRecorder::call("glDiscardFramebufferEXT", GL_FRAMEBUFFER, 1) +
                                        "[" + std::to_string(GL_DEPTH_EXT) + "]"}));
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OffscreenWindow, HasAnEs2ContextDrawingToTheWindowsFrameBuffer) {
  EXPECT_FALSE(surface_->headless());
  EXPECT_EQ(surface_->framebuffer(), 0u);
  EXPECT_EQ(surface_->drawableWidth(), 160);
  EXPECT_EQ(surface_->drawableHeight(), 120);
  ASSERT_TRUE(surface_->makeCurrent());
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  EXPECT_EQ(version.substr(0, 10), "OpenGL ES ");

  HostTest::clearTo(0.0f, 0.0f, 1.0f, 1.0f);
  const float lowerLeft[6] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
  ASSERT_EQ(HostTest::drawTriangle(lowerLeft, {0, 255, 0, 255}), static_cast<GLenum>(GL_NO_ERROR));
  Host::FrameImage image;
  ASSERT_TRUE(surface_->readPixels(image)) << surface_->lastError();
  ASSERT_EQ(image.width, 160);
  ASSERT_EQ(image.height, 120);
  EXPECT_EQ(image.pixel(3, 3), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(image.pixel(156, 116), (Rgba{0, 0, 255, 255}));
}

TEST_F(OffscreenWindow, FrameLimitEndsTheRunWithOnePresentPerFrame) {
  auto link = makeLink(3);
  HostTest::LifecycleRecorder recorder;
  int ticks = 0;
  const auto reason = link->run([&](std::uint64_t) { ++ticks; }, recorder);
  EXPECT_EQ(reason, Host::DisplayLink::EndReason::frameLimit);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(surface_->presentCount(), 3u);
  ASSERT_FALSE(recorder.calls.empty());
  EXPECT_EQ(recorder.calls.back(), "terminate");
  EXPECT_GT(link->refreshRate(), 0);
}

TEST_F(OffscreenWindow, LifeCycleAndResizeArriveBetweenTheRightTicks) {
  auto link = makeLink(0);
  struct Script : HostTest::LifecycleRecorder {
    OffscreenWindow* test = nullptr;
    void didEnterBackground() override {
      LifecycleRecorder::didEnterBackground();
      // The window comes back while the link waits in the event queue.
      test->push(SDL_WINDOWEVENT_RESTORED);
      test->push(SDL_WINDOWEVENT_FOCUS_GAINED);
    }
  } script;
  script.test = this;
  push(SDL_WINDOWEVENT_FOCUS_GAINED);

  const auto reason = link->run(
      [&](std::uint64_t frame) {
        script.calls.push_back("tick " + std::to_string(frame));
        if (frame == 0) push(SDL_WINDOWEVENT_MINIMIZED);
        if (frame == 1) surface_->requestSize(200, 100);
        if (frame == 2) push(SDL_WINDOWEVENT_CLOSE);
        if (frame > 2) ADD_FAILURE() << "ticked after close";
      },
      script);
  EXPECT_EQ(reason, Host::DisplayLink::EndReason::quit);
  EXPECT_EQ(script.calls, (Strings{"active", "tick 0", "resign", "background", "foreground", "active",
                                   "tick 1", "resize 200x100 o0", "tick 2", "terminate"}));
}

TEST_F(OffscreenWindow, PausedLinkWaitsForEventsWithoutTicking) {
  auto link = makeLink(0);
  HostTest::LifecycleRecorder recorder;
  int ticks = 0;
  link->run(
      [&](std::uint64_t) {
        ++ticks;
        link->pause();
        push(SDL_WINDOWEVENT_CLOSE);
      },
      recorder);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(recorder.calls.back(), "terminate");
}

TEST_F(OffscreenWindow, StopAndQuitEndTheRunWithOneTermination) {
  {
    auto link = makeLink(0);
    HostTest::LifecycleRecorder recorder;
    const auto reason = link->run(
        [&](std::uint64_t frame) {
          if (frame == 3) link->stop();
        },
        recorder);
    EXPECT_EQ(reason, Host::DisplayLink::EndReason::stopped);
    EXPECT_EQ(link->frameIndex(), 4u);
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "terminate"), 1);
  }
  {
    auto link = makeLink(0);
    HostTest::LifecycleRecorder recorder;
    const auto reason = link->run(
        [&](std::uint64_t) {
          push(SDL_WINDOWEVENT_CLOSE);
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          SDL_PushEvent(&quit);
        },
        recorder);
    EXPECT_EQ(reason, Host::DisplayLink::EndReason::quit);
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "terminate"), 1);
  }
}

TEST_F(OffscreenWindow, KeepsTheLastPresentedFrame) {
  auto link = makeLink(3);
  link->setKeepLastFrame(true);
  HostTest::LifecycleRecorder recorder;
  link->run(
      [&](std::uint64_t frame) {
        HostTest::clearTo(frame == 2 ? 1.0f : 0.0f, 0.0f, frame == 2 ? 0.0f : 1.0f, 1.0f);
        surface_->present();
      },
      recorder);
  ASSERT_FALSE(surface_->lastFrame().empty());
  EXPECT_EQ(surface_->lastFrame().pixel(80, 60), (Rgba{255, 0, 0, 255}));
}

TEST(RealDisplayWindow, OpensWhereADisplayExists) {
  if (!Host::displayAvailable()) GTEST_SKIP() << "no DISPLAY or WAYLAND_DISPLAY";
  Host::WindowSurface::Settings settings;
  settings.width = 64;
  settings.height = 64;
  std::string error;
  auto surface = Host::WindowSurface::create(settings, error);
  ASSERT_TRUE(surface) << error;
  ASSERT_TRUE(surface->makeCurrent());
  HostTest::clearTo(1.0f, 1.0f, 0.0f, 1.0f);
  Host::FrameImage image;
  ASSERT_TRUE(surface->readPixels(image)) << surface->lastError();
  EXPECT_EQ(image.pixel(0, 0), (Rgba{255, 255, 0, 255}));
}

}  // namespace

namespace {

// The window's EGL and the headless surfaces may share one EGL display;
// closing the window must leave headless drawing working.
TEST_F(OffscreenWindow, HeadlessSurfacesOutliveTheWindow) {
  auto before = HostTest::makeHeadless(8, 8);
  ASSERT_TRUE(before);
  surface_.reset();
  auto after = HostTest::makeHeadless(8, 8);
  ASSERT_TRUE(after);
  for (Host::HeadlessSurface* surface : {before.get(), after.get()}) {
    ASSERT_TRUE(surface->makeCurrent()) << surface->lastError();
    HostTest::clearTo(1.0f, 0.0f, 1.0f, 1.0f);
    Host::FrameImage image;
    ASSERT_TRUE(surface->readPixels(image)) << surface->lastError();
    EXPECT_EQ(image.pixel(4, 4), (Rgba{255, 0, 255, 255}));
  }
}

}  // namespace
