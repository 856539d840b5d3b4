// The host's primary-pass set-up on a real ES 2.0 context: the target, the
// viewport and the glow unless the caller prepared them, the depth clear
// whenever asked.
#include <gtest/gtest.h>

#include <string>

#include "jy/render/Graphics.h"
#include "menu/LOMMenuObject.h"
#include "menu/LOMRenderFlags.h"
#include "shell/DisplayManager.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/support/GlRecorder.h"

namespace {

// Runs on a 32-pixel context from GlFixture, and the display is initialised to 32 by 32, so a full
// viewport is 0, 0, 32, 32.
class LOMMenuObjectGl : public JyTest::GlFixture {
 protected:
  LOMMenuObjectGl() : JyTest::GlFixture(32) {}
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    // If the GL fixture could not set up, displayManager is left untouched and the test stops.
    if (HasFatalFailure()) return;
    displayManager.initialize(32, 32);
  }
  void TearDown() override {
    // The display's graphics objects are released before the GL fixture's own tear-down runs.
    displayManager.removeFrom();
    displayManager.mGraphics.reset();
    displayManager.mGraphicsContext.reset();
    JyTest::GlFixture::TearDown();
  }
};

TEST_F(LOMMenuObjectGl, PreparedTargetsAreLeftAloneButDepthIsClearedOnRequest) {
  struct Case {
    std::int32_t flags;
    bool setsUp;
    bool clearsDepth;
  };
  // kPrimaryTarget makes PreparePrimaryRender set the full viewport and zero glow. kTargetPrepared
  // leaves viewport, glow and framebuffer binding as they were. kClearDepth adds a depth clear in
  // either case.
  const Case cases[] = {
      {LOMRenderFlags::kPrimaryTarget, true, false},
      {LOMRenderFlags::kPrimaryTarget | LOMRenderFlags::kClearDepth, true, true},
      {LOMRenderFlags::kTargetPrepared, false, false},
      {LOMRenderFlags::kTargetPrepared | LOMRenderFlags::kClearDepth, false, true},
  };
  cLOMMenuObject host;
  Jy::Graphics& graphics = *displayManager.mGraphics;
  graphics.lock();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags);
    // Each case starts from a sentinel viewport and glow amount, so the test can tell whether the
    // call overwrote them.
    graphics.setViewport(1, 2, 3, 4);
    displayManager.mGlow.settings.glowAmount = 0.75f;
    JyTest::GlRecorder gl;
    host.PreparePrimaryRender(c.flags);
    const Jy::Graphics::Viewport full{0, 0, 32, 32};
    const Jy::Graphics::Viewport kept{1, 2, 3, 4};
    EXPECT_EQ(graphics.viewport(), c.setsUp ? full : kept);
    EXPECT_FLOAT_EQ(displayManager.mGlow.settings.glowAmount, c.setsUp ? 0.0f : 0.75f);
    if (!c.setsUp) {
      EXPECT_EQ(gl.count("glBindFramebuffer"), 0);
    }
    bool depthCleared = false;
    for (const std::string& call : gl.named("glClear"))
      depthCleared = depthCleared || (std::stoi(call.substr(8)) & GL_DEPTH_BUFFER_BIT) != 0;
    EXPECT_EQ(depthCleared, c.clearsDepth);
  }
}

}  // namespace
