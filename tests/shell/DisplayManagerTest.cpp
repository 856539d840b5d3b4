/*
 * Exercises DisplayManager against a headless GL surface that each test makes current and installs
 * as the window: the enhancement texture size chosen at initialize, the half-size and glow frame
 * buffers that setUseEnhancements creates and frees, how a resize reaches the display, the buffers
 * and the resolution listener, and how a frame drawn into the main frame buffer ends on the
 * screen. Each test builds its own manager after the surface is current, since the manager's
 * buffers are GL objects of that context. The graphics context's frameBufferCount is the number
 * checked to see buffers come and go.
 */
#include "shell/DisplayManager.h"

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/HeadlessSurface.h"
#include "tests/support/GlTestSupport.h"

namespace {

using HostTest::makeCurrentHeadless;

// Appends each listener call to one string, so a test checks both which calls came and in what
// order.
class RecordingFlow final : public DisplayManager::ResolutionListener {
 public:
  std::string calls;
  void reinitialize() override { calls += "reinitialize;"; }
  void onResolutionChanged() override { calls += "changed;"; }
};

void clearTo(Jy::Graphics& graphics, const Jy::ColorRgba4u8& colour) {
  graphics.setClearColor(colour);
  graphics.clear(3);
}

// Starts at -1 so a query that writes nothing is not mistaken for the default framebuffer 0.
GLint boundFrameBuffer() {
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  return bound;
}

TEST(DisplayManager, EnhancementTexturesGrowForLargeDisplays) {
  auto surface = makeCurrentHeadless(16, 16);
  ASSERT_TRUE(surface);
  HostTest::InstalledWindow window(surface.get());
  // 2048x1536 and 640x1601 get 512 while 1136x640 and 1600x1600 get 256, so a side above 1600
  // picks the larger size, not the area: 1600x1600 has more pixels than 640x1601 yet gets the
  // smaller one.
  const std::pair<std::pair<int, int>, int> cases[] = {
      {{2048, 1536}, 512},
      {{1136, 640}, 256},
      {{1600, 1600}, 256},
      {{640, 1601}, 512},
  };
  for (const auto& [size, texture] : cases) {
    // A fresh manager per case with no enhancement turned on, which is why no frame buffer exists
    // yet.
    DisplayManager manager;
    manager.initialize(size.first, size.second);
    EXPECT_EQ(manager.mEnhancementTextureSize[0], texture) << size.first << "x" << size.second;
    EXPECT_EQ(manager.mEnhancementTextureSize[1], texture);
    EXPECT_EQ(manager.mDisplay->width(), size.first);
    EXPECT_EQ(manager.mDisplay->height(), size.second);
    EXPECT_EQ(manager.mScale, 1.0f);
    EXPECT_EQ(manager.mGraphicsContext->frameBufferCount(), 0);
  }
}

TEST(DisplayManager, TheHalfSizeBufferComesAndGoesWithItsSetting) {
  auto surface = makeCurrentHeadless(64, 32);
  ASSERT_TRUE(surface);
  HostTest::InstalledWindow window(surface.get());
  DisplayManager manager;
  manager.initialize(64, 32);
  // The second argument controls the half-size buffer: 64x32 gives 32x16, with linear filtering
  // and depth.
  manager.setUseEnhancements(false, true);
  ASSERT_NE(manager.mHalfSizeBuffer, nullptr);
  EXPECT_EQ(manager.mHalfSizeBuffer->width(), 32);
  EXPECT_EQ(manager.mHalfSizeBuffer->height(), 16);
  EXPECT_TRUE(manager.mHalfSizeBuffer->linearFiltering());
  EXPECT_TRUE(manager.mHalfSizeBuffer->hasDepth());
  Jy::FrameBuffer* buffer = manager.mHalfSizeBuffer;
  manager.setUseEnhancements(false, true);  // unchanged: nothing happens
  EXPECT_EQ(manager.mHalfSizeBuffer, buffer);
  EXPECT_EQ(manager.mGraphicsContext->frameBufferCount(), 1);
  // Turning it off deletes the buffer and clears the pointer, leaving no frame buffers.
  manager.setUseEnhancements(false, false);
  EXPECT_EQ(manager.mHalfSizeBuffer, nullptr);
  EXPECT_EQ(manager.mGraphicsContext->frameBufferCount(), 0);
}

TEST(DisplayManager, GlowBringsItsFrameBufferAndEffectAndTakesThemAway) {
  auto surface = makeCurrentHeadless(64, 32);
  ASSERT_TRUE(surface);
  HostTest::InstalledWindow window(surface.get());
  DisplayManager manager;
  manager.initialize(64, 32);
  manager.setUseEnhancements(true, false);
  EXPECT_TRUE(manager.mGlowEnabled);
  ASSERT_TRUE(manager.glowActive());
  ASSERT_NE(manager.mGlowBuffer, nullptr);
  EXPECT_EQ(manager.mGlowBuffer->width(), 64);
  EXPECT_EQ(manager.mGlowBuffer->height(), 32);
  EXPECT_TRUE(manager.mGlowBuffer->hasDepth());
  EXPECT_EQ(manager.mGlowBuffer->colorTexture().format, Jy::PixelFormat::R8G8B8A8);
  // The glow works at one eighth of the display, so after the resize below its first level is 32 /
  // 8 = 4 wide.
  EXPECT_EQ(manager.mGlow.downScale(), 8);
  EXPECT_EQ(manager.mGlow.width(), 64);
  EXPECT_EQ(manager.mGlow.settings.glowBlurRadius, 3.0f);
  EXPECT_EQ(manager.mGlow.settings.glowAmount, 0.0f);
  // The glow buffer and the glow's four (its first slot is empty).
  EXPECT_EQ(manager.mGraphicsContext->frameBufferCount(), 5);
  // Both on: the five glow buffers plus the half-size one make 6.
  manager.setUseEnhancements(true, true);
  EXPECT_EQ(manager.mGraphicsContext->frameBufferCount(), 6);
  // Glow off removes its own buffer and the glow's four, leaving only the half-size buffer.
  manager.setUseEnhancements(false, true);
  EXPECT_FALSE(manager.glowActive());
  EXPECT_EQ(manager.mGlowBuffer, nullptr);
  EXPECT_FALSE(manager.mGlow.isInitialized());
  EXPECT_EQ(manager.mGraphicsContext->frameBufferCount(), 1);

  // A resize rebuilds the glow at the new size.
  manager.setUseEnhancements(true, false);
  // The preceding call turned the half-size buffer off, so the count of 5 after the resize shows
  // the glow buffers replaced at 32x64, not added.
  manager.onDisplayResized(32, 64);
  ASSERT_TRUE(manager.glowActive());
  EXPECT_EQ(manager.mGlowBuffer->width(), 32);
  EXPECT_EQ(manager.mGlowBuffer->height(), 64);
  EXPECT_EQ(manager.mGlow.height(), 64);
  EXPECT_EQ(manager.mGlow.frameBuffer(1)->width(), 4);
  EXPECT_EQ(manager.mGraphicsContext->frameBufferCount(), 5);
}

TEST(DisplayManager, WithGlowTheFrameGoesThroughTheGlowBufferToTheScreen) {
  auto surface = makeCurrentHeadless(128, 128);
  ASSERT_TRUE(surface);
  HostTest::InstalledWindow window(surface.get());
  DisplayManager manager;
  manager.initialize(128, 128);
  manager.setUseEnhancements(true, false);
  ASSERT_TRUE(manager.glowActive());
  // glowAmount starts at 0, which would leave no halo, so it is raised to 1 for the pixel checks.
  manager.mGlow.settings.glowAmount = 1.0f;

  manager.mGraphics->lock();
  manager.setMainFrameBuffer();
  // With glow on, the main frame buffer is the glow buffer, not the screen.
  EXPECT_EQ(static_cast<unsigned>(boundFrameBuffer()), manager.mGlowBuffer->frameBuffer());
  clearTo(*manager.mGraphics, Jy::ColorRgba4u8{0, 0, 0, 0xFF});
  glEnable(GL_SCISSOR_TEST);
  // Limits the white clear to a 32x32 square from 48 to 80 on both axes, centred on 64,64 of the
  // black frame.
  glScissor(48, 48, 32, 32);
  clearTo(*manager.mGraphics, Jy::ColorRgba4u8{0xFF, 0xFF, 0xFF, 0xFF});
  glDisable(GL_SCISSOR_TEST);
  // The post effect draws the glowing result onto the surface's own framebuffer and leaves that
  // one bound.
  manager.calculatePostEffect();
  EXPECT_EQ(static_cast<unsigned>(boundFrameBuffer()), surface->framebuffer());

  Host::FrameImage image;
  ASSERT_TRUE(surface->readPixels(image));
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image.pixel(64, 64)[0], 255);
  // The halo reaches past the white square onto the black around it.
  EXPECT_GT(image.pixel(88, 64)[0], 10);
  // 88 is 8 pixels right of the square's edge at 80, and 40 is 8 below its edge at 48.
  EXPECT_GT(image.pixel(64, 40)[0], 10);
  // A corner far from the square stays black, so the halo is local.
  EXPECT_EQ(image.pixel(2, 2)[0], 0);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 128);
  EXPECT_EQ(viewport[3], 128);
}

TEST(DisplayManager, AResizeReachesTheDisplayTheBufferAndTheGameFlow) {
  auto surface = makeCurrentHeadless(64, 32);
  ASSERT_TRUE(surface);
  HostTest::InstalledWindow window(surface.get());
  DisplayManager manager;
  RecordingFlow flow;
  manager.initialize(64, 32);
  // The listener is set after initialize and the half-size buffer turned on, so this resize has
  // both a buffer to rebuild (16x32) and a listener to tell: reinitialize comes before changed.
  manager.mResolutionListener = &flow;
  manager.setUseEnhancements(false, true);
  manager.onDisplayResized(32, 64);
  EXPECT_EQ(manager.mWidth, 32);
  EXPECT_EQ(manager.mHeight, 64);
  EXPECT_EQ(manager.mDisplay->width(), 32);
  EXPECT_EQ(manager.mDisplay->height(), 64);
  EXPECT_TRUE(manager.mDisplay->resized);
  EXPECT_EQ(manager.mGraphics->viewport(), (Jy::Graphics::Viewport{0, 0, 32, 64}));
  ASSERT_NE(manager.mHalfSizeBuffer, nullptr);
  EXPECT_EQ(manager.mHalfSizeBuffer->width(), 16);
  EXPECT_EQ(manager.mHalfSizeBuffer->height(), 32);
  EXPECT_EQ(flow.calls, "reinitialize;changed;");
}

TEST(DisplayManager, TheFrameIsDrawnToTheScreenAndReleasedToIt) {
  auto surface = makeCurrentHeadless(8, 8);
  ASSERT_TRUE(surface);
  HostTest::InstalledWindow window(surface.get());
  DisplayManager manager;
  manager.initialize(8, 8);
  manager.setUseEnhancements(false, true);
  // Binds the half-size buffer so the check below shows release rebinding the surface's
  // framebuffer and forgetting the current buffer.
  manager.mGraphicsContext->setFrameBuffer(*manager.mHalfSizeBuffer);
  EXPECT_EQ(static_cast<unsigned>(boundFrameBuffer()), manager.mHalfSizeBuffer->frameBuffer());
  manager.release();
  EXPECT_EQ(static_cast<unsigned>(boundFrameBuffer()), surface->framebuffer());
  EXPECT_EQ(manager.mGraphicsContext->currentFrameBuffer(), nullptr);

  // The start-up object's frame: main frame buffer, white, no post effect.
  manager.mGraphics->lock();
  EXPECT_EQ(Jy::Graphics::active(), manager.mGraphics.get());
  manager.setMainFrameBuffer();
  clearTo(*manager.mGraphics, Jy::ColorRgba4u8{0xFF, 0xFF, 0xFF, 0xFF});
  // With no enhancement on, the main frame buffer is the screen, and the post effect leaves the
  // white clear in place with the full 8x8 viewport.
  manager.calculatePostEffect();
  Host::FrameImage image;
  ASSERT_TRUE(surface->readPixels(image));
  ASSERT_FALSE(image.empty());
  const auto pixel = image.pixel(3, 4);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 255);
  EXPECT_EQ(pixel[2], 255);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 8);
  EXPECT_EQ(viewport[3], 8);
}

}  // namespace
