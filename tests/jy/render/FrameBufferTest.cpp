#include "jy/render/FrameBuffer.h"

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/HeadlessSurface.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "tests/support/GlTestSupport.h"

namespace {

using HostTest::makeCurrentHeadless;

// Reads the colour of one pixel of the bound frame buffer.
std::uint32_t pixelAt(int x, int y) {
  unsigned char rgba[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return std::uint32_t{rgba[3]} << 24 | std::uint32_t{rgba[0]} << 16 | std::uint32_t{rgba[1]} << 8 | rgba[2];
}

TEST(FrameBuffer, IsACompleteTargetOfItsSize) {
  auto surface = makeCurrentHeadless(8, 8);
  ASSERT_TRUE(surface);
  Jy::FrameBuffer buffer;
  ASSERT_TRUE(buffer.create(30, 10));
  EXPECT_EQ(buffer.width(), 30);
  EXPECT_EQ(buffer.height(), 10);
  // Creating leaves the caller's binding alone.
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<unsigned>(bound), surface->framebuffer());
  glBindFramebuffer(GL_FRAMEBUFFER, buffer.frameBuffer());
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, 30, 10);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(pixelAt(29, 9), 0xFF00FF00u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(FrameBuffer, RefusesSizesOutsideTheRangeAndKeepsTheOldOneOnAFailedResize) {
  auto surface = makeCurrentHeadless(8, 8);
  ASSERT_TRUE(surface);
  Jy::FrameBuffer buffer;
  for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 4}, {16385, 4}}) EXPECT_FALSE(buffer.create(w, h));
  EXPECT_FALSE(buffer.isCreated());
  ASSERT_TRUE(buffer.create(4, 4));
  buffer.setLinearFiltering(true);
  const unsigned before = buffer.frameBuffer();
  EXPECT_FALSE(buffer.resize(0, 4));
  EXPECT_EQ(buffer.frameBuffer(), before);
  EXPECT_EQ(buffer.width(), 4);
  ASSERT_TRUE(buffer.resize(6, 2));
  EXPECT_EQ(buffer.width(), 6);
  EXPECT_EQ(buffer.height(), 2);
  EXPECT_TRUE(buffer.linearFiltering());
  buffer.destroy();
  EXPECT_FALSE(buffer.isCreated());
}

TEST(GraphicsContext, OwnsItsFrameBuffersAndBindsTheScreenByDefault) {
  auto surface = makeCurrentHeadless(8, 8);
  ASSERT_TRUE(surface);
  Jy::Display display(Jy::DisplayConfig{8, 8});
  HostTest::InstalledWindow window(surface.get());
  Jy::GraphicsContext context(display);
  Jy::FrameBuffer* a = context.addFrameBuffer(4, 4);
  Jy::FrameBuffer* b = context.addFrameBuffer(2, 2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(context.addFrameBuffer(0, 2), nullptr);
  EXPECT_EQ(context.frameBufferCount(), 2);
  context.setFrameBuffer(*b);
  EXPECT_EQ(context.currentFrameBuffer(), b);
  context.removeFrameBuffer(b);  // the current one: the screen is bound again
  EXPECT_EQ(context.currentFrameBuffer(), nullptr);
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<unsigned>(bound), surface->framebuffer());
  EXPECT_EQ(context.frameBufferCount(), 1);

  Jy::Graphics graphics(context);
  graphics.lock();
  EXPECT_EQ(Jy::Graphics::active(), &graphics);
  graphics.setClearColor(Jy::ColorRgba4u8{0x33, 0x66, 0x99, 0xFF});
  graphics.clear(3);
  EXPECT_EQ(pixelAt(7, 7), 0xFF336699u);
  graphics.unlock();
}

}  // namespace
