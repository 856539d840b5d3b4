#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "host/HeadlessSurface.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Display.h"
#include "jy/render/GlView.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/MaterialRepository.h"
#include "tests/support/GlTestSupport.h"

namespace JyTest {

// A headless GL ES 2.0 context with one graphics context on it; the global
// registries are emptied after each test.
class GlFixture : public ::testing::Test {
 protected:
  // A square surface of that many pixels a side.
  explicit GlFixture(int pixels = 8) : size(pixels), display{Jy::DisplayConfig{pixels, pixels}} {}

  void SetUp() override {
    surface = HostTest::makeCurrentHeadless(size, size);
    // Nothing runs on a surface that could not be made or made current.
    ASSERT_TRUE(surface);
    ASSERT_FALSE(HasFailure());
    Jy::gWindow = surface.get();
    context = std::make_unique<Jy::GraphicsContext>(display);
  }
  void TearDown() override {
    Jy::materialRepository.shutdown();
    Jy::bitmapRepository.shutdown();
    Jy::bitmapRepository.initialize();
    context.reset();
    Jy::gWindow = nullptr;
  }

  // The RGBA colour (0xAARRGGBB) of a texel, read through a frame buffer.
  static std::uint32_t texel(std::uint32_t texture, int x, int y) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint frameBuffer = 0;
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    unsigned char rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &frameBuffer);
    return std::uint32_t{rgba[3]} << 24 | std::uint32_t{rgba[0]} << 16 | std::uint32_t{rgba[1]} << 8 |
           rgba[2];
  }

  int size;
  std::unique_ptr<Host::HeadlessSurface> surface;
  Jy::Display display;
  std::unique_ptr<Jy::GraphicsContext> context;
};

}  // namespace JyTest
