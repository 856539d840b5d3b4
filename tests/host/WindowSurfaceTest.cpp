/*
 * Tests the windowed SDL surface and its display link on SDL's off-screen video driver. They check
 * that the picture is drawn into its own frame buffer object and shown letterboxed in the window
 * at the window's first shape. They also check that presenting keeps GL state, discards depth and,
 * when asked, keeps the last frame. Further tests cover where placeWindow puts a window on a
 * usable screen area and how WindowDisplayLink orders ticks, lifecycle calls, resizes and end
 * reasons. Window events are faked by pushing SDL events carrying the surface's window id, often
 * from inside a tick so they land between chosen ticks.
 */
#include "host/WindowSurface.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LifecycleRecorder.h"
#include "host/DisplayLink.h"
#include "host/Options.h"
#include "host/QuitSignal.h"
#include "tests/support/GlRecorder.h"
#include "tests/support/GlTestSupport.h"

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
    // As --size gives it: the picture has the window's first shape.
    settings.shapeWidth = 160;
    settings.shapeHeight = 120;
    settings.videoDriver = "offscreen";
    std::string error;
    surface_ = Host::WindowSurface::create(settings, error);
    // Skipping inside SetUp keeps the test body from running at all when the driver cannot make a
    // window.
    if (!surface_) GTEST_SKIP() << "no off-screen SDL window: " << error;
    HostTest::keepLoadedLibraries();
  }

  void push(std::uint8_t which) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = surface_->windowId();
    event.window.event = which;
    // SDL_PushEvent returns 1 when the event was queued; any other value means it was filtered out
    // or failed.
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

TEST_F(OffscreenWindow, PresentingDiscardsThePicturesDepth) {
  ASSERT_TRUE(surface_->makeCurrent());
  // Earlier errors are cleared so that the glGetError check at the end only sees what the swap
  // did.
  Host::drainGlErrors();
  JyTest::GlRecorder recorder;
  EXPECT_TRUE(surface_->swap());
  // The call is only expected when the surface reports depth discarding. It must be a single call
  // on GL_FRAMEBUFFER with one attachment, GL_DEPTH_ATTACHMENT.
  if (surface_->discardsDepth()) {
    // The picture's frame buffer object names its depth attachment.
    EXPECT_EQ(
        recorder.named("glDiscardFramebufferEXT"),
        (std::vector<std::string>{JyTest::GlRecorder::call("glDiscardFramebufferEXT", GL_FRAMEBUFFER, 1) +
                                  "[" + std::to_string(GL_DEPTH_ATTACHMENT) + "]"}));
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OffscreenWindow, HasAnEs2ContextDrawingIntoThePicturesFrameBuffer) {
  EXPECT_FALSE(surface_->headless());
  EXPECT_NE(surface_->framebuffer(), 0u);
  EXPECT_EQ(surface_->drawableWidth(), 160);
  EXPECT_EQ(surface_->drawableHeight(), 120);
  ASSERT_TRUE(surface_->makeCurrent());
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  EXPECT_EQ(version.substr(0, 10), "OpenGL ES ");

  // Drawing goes into the picture's own frame buffer object, which readPixels reads back at the
  // picture's 160x120 size.
  surface_->setBackFrameBuffer();
  HostTest::clearTo(0.0f, 0.0f, 1.0f, 1.0f);
  const float lowerLeft[6] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
  ASSERT_EQ(HostTest::drawTriangle(lowerLeft, {0, 255, 0, 255}), static_cast<GLenum>(GL_NO_ERROR));
  Host::FrameImage image;
  ASSERT_TRUE(surface_->readPixels(image)) << surface_->lastError();
  ASSERT_EQ(image.width, 160);
  ASSERT_EQ(image.height, 120);
  // FrameImage rows run bottom-up: (3, 3) sits inside the lower-left green triangle, and (156,
  // 116) sits in the top-right, where only the blue clear is.
  EXPECT_EQ(image.pixel(3, 3), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(image.pixel(156, 116), (Rgba{0, 0, 255, 255}));
}

// Reads the window's own frame buffer (the off-screen driver keeps what
// the last present put there), rows from the top.
Host::FrameImage windowPixels(int width, int height) {
  Host::FrameImage image;
  image.resizeTo(width, height);
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  return image;
}

TEST(LetterboxedWindow, ThePictureIsShownInItsShapeBetweenBlackBarsAndTheStateIsKept) {
  // A 4:3 picture in a window of 2:1, as after a resize.
  Host::WindowSurface::Settings settings;
  settings.width = 200;
  settings.height = 100;
  settings.shapeWidth = 4;
  settings.shapeHeight = 3;
  settings.videoDriver = "offscreen";
  std::string error;
  auto surface = Host::WindowSurface::create(settings, error);
  if (!surface) GTEST_SKIP() << "no off-screen SDL window: " << error;
  HostTest::keepLoadedLibraries();
  ASSERT_TRUE(surface->makeCurrent());
  // Worked example: in a 200x100 window, the height limits a 4:3 picture, so its width is 100 * 4
  // / 3 = 133 after truncation and x is (200 - 133) / 2 = 33.
  EXPECT_EQ(surface->picturePlace(), (Host::Rect{33, 0, 133, 100}));
  EXPECT_EQ(surface->drawableWidth(), 133);
  EXPECT_EQ(surface->drawableHeight(), 100);

  surface->setBackFrameBuffer();
  HostTest::clearTo(1.0f, 0.0f, 0.0f, 1.0f);
  // This triangle is a thin sliver along the bottom edge of the picture. In the middle of the
  // picture it covers only the lowest few rows.
  const float bottomRow[6] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -0.9f};
  ASSERT_EQ(HostTest::drawTriangle(bottomRow, {0, 255, 0, 255}), static_cast<GLenum>(GL_NO_ERROR));
  // What the engine's state cache believes must stay true across the present.
  glEnable(GL_DEPTH_TEST);
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  glViewport(1, 2, 3, 4);
  GLint program = 0, framebuffer = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  surface->present();
  EXPECT_EQ(surface->lastError(), "");
  GLint programAfter = 0, framebufferAfter = 0, viewport[4] = {};
  GLfloat clear[4] = {};
  glGetIntegerv(GL_CURRENT_PROGRAM, &programAfter);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferAfter);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(programAfter, program);
  EXPECT_EQ(framebufferAfter, framebuffer);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(viewport[2], 3);
  EXPECT_EQ(clear[1], 0.5f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  const Host::FrameImage shown = windowPixels(200, 100);
  // glReadPixels rows run upward.
  auto at = [&](int x, int yFromTop) { return shown.pixel(x, 99 - yFromTop); };
  EXPECT_EQ(at(10, 50), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(at(32, 50), (Rgba{0, 0, 0, 255}));
  // The picture covers window columns 33 through 165 (33 + 133 = 166 is the first column past it),
  // so columns 32 and 166 belong to the black bars.
  EXPECT_EQ(at(33, 50), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(at(165, 50), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(at(166, 50), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(at(190, 50), (Rgba{0, 0, 0, 255}));
  // Not upside down: the picture's bottom row is at the window's bottom.
  EXPECT_EQ(at(100, 99), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(at(100, 0), (Rgba{255, 0, 0, 255}));
}

TEST(WindowPlacement, AWindowFillsNineTenthsOfTheUsableAreaInThePicturesShapeCentred) {
  struct Case {
    Host::Rect usable;
    int shapeWidth, shapeHeight;
    Host::Rect window;
  };
  // Worked example for 1280x720 at 9:16: the height is 720 * 0.9 = 648, the width is 648 * 9 / 16
  // = 364 after truncation, x is (1280 - 364) / 2 = 458 and y is (720 - 648) / 2 = 36. In the
  // panel case, y is 32 + (1048 - 943) / 2 = 84, so the offset of the usable area is added.
  const Case cases[] = {
      // Phones held upright, 9:16, on common screens.
      {{0, 0, 1280, 720}, 9, 16, {458, 36, 364, 648}},
      {{0, 0, 1920, 1080}, 9, 16, {687, 54, 546, 972}},
      {{0, 0, 800, 600}, 9, 16, {248, 30, 303, 540}},
      {{0, 0, 3840, 2160}, 9, 16, {1373, 108, 1093, 1944}},
      // A panel at the top: the window is centred in what is left.
      {{0, 32, 1920, 1048}, 9, 16, {695, 84, 530, 943}},
      // A screen turned upright: the width limits.
      {{0, 0, 1080, 1920}, 9, 16, {54, 96, 972, 1728}},
      // A tablet, 3:4.
      {{0, 0, 1920, 1080}, 3, 4, {595, 54, 729, 972}},
      // A second screen to the right of the first.
      {{1920, 0, 1280, 720}, 9, 16, {2378, 36, 364, 648}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.usable.width) + "x" + std::to_string(c.usable.height));
    EXPECT_EQ(Host::placeWindow(c.usable, c.shapeWidth, c.shapeHeight), c.window);
  }
}

TEST(WindowPlacement, WithoutASizeTheWindowIsFittedToTheScreenInTheTabletShapeWhenAsked) {
  for (const bool tablet : {false, true}) {
    Host::WindowSurface::Settings settings;
    settings.videoDriver = "offscreen";
    // No width or height is given, so the window's size has to come from placeWindow over display
    // 0's usable bounds.
    settings.shapeWidth = tablet ? Host::kTabletShapeWidth : Host::kPhoneShapeWidth;
    settings.shapeHeight = tablet ? Host::kTabletShapeHeight : Host::kPhoneShapeHeight;
    std::string error;
    auto surface = Host::WindowSurface::create(settings, error);
    if (!surface) GTEST_SKIP() << "no off-screen SDL window: " << error;
    SDL_Rect usable{};
    // SDL_GetDisplayUsableBounds returns 0 on success.
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    const Host::Rect expected = Host::placeWindow({usable.x, usable.y, usable.w, usable.h},
                                                  settings.shapeWidth, settings.shapeHeight);
    int width = 0, height = 0;
    SDL_GetWindowSize(surface->window(), &width, &height);
    EXPECT_EQ(width, expected.width);
    EXPECT_EQ(height, expected.height);
    EXPECT_EQ(surface->shapeWidth(), settings.shapeWidth);
    EXPECT_EQ(surface->shapeHeight(), settings.shapeHeight);
    HostTest::keepLoadedLibraries();
  }
}

TEST_F(OffscreenWindow, FrameLimitEndsTheRunWithOnePresentPerFrame) {
  auto link = makeLink(3);
  HostTest::LifecycleRecorder recorder;
  int ticks = 0;
  // The tick never presents, yet presentCount below is 3, so the link itself presents once for
  // each frame until the limit of 3 ends the run.
  const auto reason = link->run([&](std::uint64_t) { ++ticks; }, recorder);
  EXPECT_EQ(reason, Host::DisplayLink::EndReason::frameLimit);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(surface_->presentCount(), 3u);
  ASSERT_FALSE(recorder.calls.empty());
  EXPECT_EQ(recorder.calls.back(), "terminate");
  EXPECT_GT(link->refreshRate(), 0);
}

TEST_F(OffscreenWindow, LifeCycleAndResizeArriveBetweenTheRightTicks) {
  // A frame limit of 0 sets no limit, so only a close, stop or quit ends these runs.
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
  // Pushed before the run starts, so "active" is recorded before tick 0.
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
  // The picture keeps the window's first shape, 4:3: 133 by 100.
  EXPECT_EQ(script.calls, (Strings{"active", "tick 0", "resign", "background", "foreground", "active",
                                   "tick 1", "resize 133x100 o0", "tick 2", "terminate"}));
}

TEST_F(OffscreenWindow, PausedLinkWaitsForEventsWithoutTicking) {
  auto link = makeLink(0);
  HostTest::LifecycleRecorder recorder;
  int ticks = 0;
  link->run(
      [&](std::uint64_t) {
        ++ticks;
        // After pausing, the link must still handle events, so the close pushed next ends the run
        // after exactly one tick.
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
    // Stopping during frame 3 still finishes that frame, so four frames, 0 to 3, have been
    // counted.
    EXPECT_EQ(link->frameIndex(), 4u);
    EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "terminate"), 1);
  }
  {
    auto link = makeLink(0);
    HostTest::LifecycleRecorder recorder;
    const auto reason = link->run(
        [&](std::uint64_t) {
          // A close and an SDL_QUIT arrive in the same tick, yet terminate must be called only
          // once.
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

TEST_F(OffscreenWindow, ARequestedQuitEndsTheRunAsClosingTheWindowDoes) {
  auto link = makeLink(0);
  HostTest::LifecycleRecorder recorder;
  // The quit request is cleared before and after the run, so one test's request cannot end another
  // test's run.
  Host::clearQuitRequest();
  const auto reason = link->run(
      [&](std::uint64_t frame) {
        if (frame == 2) Host::requestQuit();
        if (frame > 2) ADD_FAILURE() << "ticked after the quit";
      },
      recorder);
  Host::clearQuitRequest();
  EXPECT_EQ(reason, Host::DisplayLink::EndReason::quit);
  EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "terminate"), 1);
  EXPECT_EQ(recorder.calls.back(), "terminate");
}

TEST_F(OffscreenWindow, KeepsTheLastPresentedFrame) {
  auto link = makeLink(3);
  link->setKeepLastFrame(true);
  HostTest::LifecycleRecorder recorder;
  link->run(
      [&](std::uint64_t frame) {
        // Frames 0 and 1 clear to blue and frame 2 clears to red, so a red centre pixel shows that
        // the kept frame is the last one presented.
        HostTest::clearTo(frame == 2 ? 1.0f : 0.0f, 0.0f, frame == 2 ? 0.0f : 1.0f, 1.0f);
        surface_->present();
      },
      recorder);
  ASSERT_FALSE(surface_->lastFrame().empty());
  EXPECT_EQ(surface_->lastFrame().pixel(80, 60), (Rgba{255, 0, 0, 255}));
}

TEST(RealDisplayWindow, OpensWhereADisplayExists) {
  // This test only runs with a real X11 or Wayland display, not the off-screen driver.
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
  // One headless surface is made while the window exists and another after the window has been
  // destroyed; both must still draw and read back.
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
