// The host surfaces as the engine's view: the log line at each creation,
// the display they tell, the rounding of their size, and presenting.
// Standard output is the program's closing lines: the view writes nothing
// there.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/HeadlessSurface.h"
#include "host/HostLog.h"
#include "jy/render/Display.h"
#include "tests/support/CapturedStandardOutput.h"
#include "tests/support/GlRecorder.h"
#include "tests/support/GlTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using JyTest::GlRecorder;
using Strings = std::vector<std::string>;

// The host's log as the program links it, every level let through (a test
// before may have quietened the root), with its lines kept.
struct HostLogLines {
  // Linked first: linking gives a log its parent's outputs in place of its own.
  static Jy::Log& linkedHostLog() {
    Jy::Log::update();
    return log_host;
  }
  HostLogLines() : rootLevel(Jy::log.level), hostLevel(log_host.level), capture(linkedHostLog()) {
    Jy::log.setLevel(Jy::logDebug);
    log_host.setLevel(Jy::logDebug);
  }
  ~HostLogLines() {
    log_host.setLevel(hostLevel);
    Jy::log.setLevel(rootLevel);
  }
  Jy::LogLevel rootLevel;
  Jy::LogLevel hostLevel;
  JyTest::LogCapture capture;
};

TEST(GlView, EachCreationLogsItsSizeAndTellsTheAttachedDisplay) {
  CapturedStandardOutput output;
  HostLogLines log;
  auto surface = HostTest::makeCurrentHeadless(320, 200);
  ASSERT_TRUE(surface);
  EXPECT_EQ(log.capture.take(), Strings{"320.000000x200.000000 320x200"});

  // The display keeps its own size until the surface is made anew.
  Jy::Display display(Jy::DisplayConfig{100, 50});
  surface->setDisplay(&display);
  surface->setAutoresizesSurface(true);
  EXPECT_EQ(display.width(), 100);
  EXPECT_FALSE(display.resized);
  EXPECT_TRUE(log.capture.take().empty());

  struct Step {
    double width, height;
    const char* printed;  // "" when the surface stays
    int surfaceWidth, surfaceHeight;
  };
  const Step steps[] = {
      {320.4, 200.0, "", 320, 200},
      {319.5, 200.49, "", 320, 200},
      {320.6, 200.0, "321.000000x200.000000 321x200", 321, 200},
      {321.0, 200.5, "321.000000x201.000000 321x201", 321, 201},
      {64.0, 80.0, "64.000000x80.000000 64x80", 64, 80},
  };
  int recreations = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height));
    display.resized = false;
    surface->setViewSize(step.width, step.height);
    surface->layoutSubviews();
    const Strings lines = log.capture.take();
    const std::string printed = lines.empty() ? "" : lines.front();
    EXPECT_LE(lines.size(), 1u);
    EXPECT_EQ(printed, step.printed);
    EXPECT_EQ(surface->surfaceWidth(), step.surfaceWidth);
    EXPECT_EQ(surface->surfaceHeight(), step.surfaceHeight);
    EXPECT_EQ(display.resized, !printed.empty());
    if (!printed.empty()) ++recreations;
  }
  EXPECT_EQ(recreations, 3);
  EXPECT_EQ(display.width(), 64);
  EXPECT_EQ(display.height(), 80);
  EXPECT_EQ(surface->drawableHeight(), 80);

  // The whole drawable is the viewport and scissor box.
  GLint box[4] = {};
  glGetIntegerv(GL_VIEWPORT, box);
  EXPECT_EQ(box[2], 64);
  EXPECT_EQ(box[3], 80);
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[2], 64);
  EXPECT_EQ(box[3], 80);
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_EQ(depthBits, 16);

  // Without auto-resizing a new view size changes nothing.
  surface->setAutoresizesSurface(false);
  surface->setViewSize(10.0, 10.0);
  surface->layoutSubviews();
  EXPECT_EQ(surface->surfaceWidth(), 64);
  EXPECT_TRUE(log.capture.take().empty());
  EXPECT_EQ(output.take(), "");
  surface->setDisplay(nullptr);
}

TEST(GlView, PresentingDiscardsTheDepthOfTheScreensFrameBufferWithoutAnError) {
  auto surface = HostTest::makeCurrentHeadless(16, 16);
  ASSERT_TRUE(surface);
  Host::drainGlErrors();
  GLuint other = 0;
  glGenFramebuffers(1, &other);
  glBindFramebuffer(GL_FRAMEBUFFER, other);
  GlRecorder recorder;
  EXPECT_TRUE(surface->swap());
  EXPECT_EQ(surface->presentCount(), 1u);
  if (surface->discardsDepth()) {
    // A frame buffer object names its depth attachment (GL_DEPTH_EXT is for
    // a window's own frame buffer).
    EXPECT_EQ(recorder.named("glDiscardFramebufferEXT"),
              (std::vector<std::string>{GlRecorder::call("glDiscardFramebufferEXT", GL_FRAMEBUFFER, 1) + "[" +
                                        std::to_string(GL_DEPTH_ATTACHMENT) + "]"}));
  } else {
    EXPECT_EQ(recorder.count("glDiscardFramebufferEXT"), 0);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The binding the frame ended with is left alone.
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), other);
  glDeleteFramebuffers(1, &other);
  surface->setBackFrameBuffer();
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<unsigned>(bound), surface->framebuffer());
}

TEST(GlView, SwapMakesItsContextCurrentAndThenGivesThePreviousOneBack) {
  auto first = HostTest::makeHeadless(8, 8);
  auto second = HostTest::makeHeadless(8, 8);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(second->makeCurrent());
  GLint secondsFrameBuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &secondsFrameBuffer);
  ASSERT_TRUE(first->makeCurrent());
  first->setBackFrameBuffer();
  ASSERT_TRUE(second->makeCurrent());
  EXPECT_TRUE(first->swap());
  EXPECT_EQ(first->presentCount(), 1u);
  // Still the second context: its own frame-buffer binding answers.
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, secondsFrameBuffer);
  EXPECT_EQ(static_cast<unsigned>(bound), second->framebuffer());
}

// A surface whose context can never be made current.
class LostSurface final : public Host::GlSurface {
 public:
  unsigned framebuffer() const override { return 0; }
  int drawableWidth() const override { return 4; }
  int drawableHeight() const override { return 4; }
  bool headless() const override { return true; }

 protected:
  bool makeContextCurrent() override { return false; }
  bool contextIsCurrent() const override { return false; }
  SavedContext saveCurrentContext() const override { return {}; }
  void restoreContext(const SavedContext&) override {}
  void swapBuffers() override { ++swaps; }
  void viewSize(double& width, double& height) const override { width = height = 4.0; }
  bool createTargets(int, int, std::string&) override { return true; }
  void destroyTargets() override {}

 public:
  int swaps = 0;
};

TEST(GlView, FailuresToMakeCurrentOrSwapAreLoggedAndNothingIsPresented) {
  LostSurface surface;
  CapturedStandardOutput output;
  HostLogLines log;
  EXPECT_FALSE(surface.makeCurrent());
  Strings lines = log.capture.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Failed to set current context ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" in Host::GlSurface::makeCurrent"), std::string::npos) << lines[0];
  EXPECT_FALSE(surface.swap());
  EXPECT_EQ(log.capture.take(), Strings{"Failed to swap renderbuffer in Host::GlSurface::swap"});
  EXPECT_EQ(surface.swaps, 0);
  EXPECT_EQ(surface.presentCount(), 0u);
  EXPECT_EQ(output.take(), "");
}

TEST(GlView, SurfaceEdgesRoundHalvesAwayFromZero) {
  const std::pair<double, int> cases[] = {{320.4, 320}, {320.5, 321},  {320.6, 321}, {0.49, 0},
                                          {-0.5, 0},    {1e12, 16385}, {-7.0, 0}};
  for (const auto& [edge, rounded] : cases) EXPECT_EQ(Host::roundSurfaceEdge(edge), rounded) << edge;
}

}  // namespace
