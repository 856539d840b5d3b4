/*
 * Tests the off-screen GL surface through its public calls alone. Creation is checked for size
 * limits, context version, framebuffer binding, viewport and depth bits. The other tests clear or
 * draw with the test-support helpers, read the picture back into a FrameImage and compare single
 * pixels at chosen coordinates. Each test makes its surface current before issuing GL calls,
 * because glGet queries, clears and draws act on whichever context is current. Resizing, several
 * surfaces living side by side, and the capture modes tied to present() are checked the same way:
 * by reading pixels or counters after each step.
 */
#include "host/HeadlessSurface.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/GlTestSupport.h"

namespace {

using HostTest::Rgba;

TEST(HeadlessSurface, CreatesAnOpenGlEs2ContextOfTheChosenSize) {
  auto surface = HostTest::makeHeadless(96, 64);
  ASSERT_TRUE(surface);
  EXPECT_TRUE(surface->headless());
  EXPECT_EQ(surface->drawableWidth(), 96);
  EXPECT_EQ(surface->drawableHeight(), 64);
  // A nonzero name means the surface draws into a framebuffer object of its own; the binding check
  // below confirms that makeCurrent leaves exactly this one bound.
  EXPECT_NE(surface->framebuffer(), 0u);
  ASSERT_TRUE(surface->makeCurrent());

  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  // When the environment forces version 2.0, the version string must begin with "OpenGL ES 2.0".
  // Otherwise only the "OpenGL ES " prefix of any ES context is required, so any ES version
  // passes.
  const char* forced = std::getenv("MESA_GLES_VERSION_OVERRIDE");
  const std::string expected = forced && std::strcmp(forced, "2.0") == 0 ? "OpenGL ES 2.0" : "OpenGL ES ";
  // substr from position 0 never throws; a version string shorter than the expected text comes
  // back whole and simply fails the comparison.
  EXPECT_EQ(std::string(version).substr(0, expected.size()), expected) << version;

  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  // The GL query gives a signed value, so it is cast before being compared with the surface's
  // unsigned framebuffer name.
  EXPECT_EQ(static_cast<unsigned>(bound), surface->framebuffer());
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // viewport[2] and viewport[3] are the width and height: makeCurrent must have set the viewport
  // to the full 96x64 drawable.
  EXPECT_EQ(viewport[2], 96);
  EXPECT_EQ(viewport[3], 64);
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_GE(depthBits, 16);
}

TEST(HeadlessSurface, RefusesSizesOutsideTheRange) {
  // Each pair puts one dimension out of range (zero, negative or 16385) while the other stays
  // valid, so each edge is refused on its own.
  for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-1, 10}, {16385, 10}, {10, 16385}}) {
    std::string error;
    Host::HeadlessSurface::Settings settings;
    settings.width = w;
    settings.height = h;
    EXPECT_FALSE(Host::HeadlessSurface::create(settings, error)) << w << "x" << h;
    // The error text must say why the size failed, and the word "outside" is what the test looks
    // for.
    EXPECT_NE(error.find("outside"), std::string::npos) << error;
  }
}

TEST(HeadlessSurface, ClearedColourReadsBackEverywhere) {
  // The framebuffer-object path and the pbuffer path go through the same checks, and usesPbuffer
  // must report the path that was asked for.
  for (bool pbuffer : {false, true}) {
    auto surface = HostTest::makeHeadless(33, 17, pbuffer);  // odd sizes: no row padding assumed
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->usesPbuffer(), pbuffer);
    ASSERT_TRUE(surface->makeCurrent());
    // A green of 0.5 is 127.5 on the 0..255 scale, which an implementation may store as 127 or
    // 128; hence the tolerance of 1 on p[1] below.
    HostTest::clearTo(1.0f, 0.5f, 0.0f, 1.0f);
    Host::FrameImage image;
    ASSERT_TRUE(surface->readPixels(image)) << surface->lastError();
    ASSERT_EQ(image.width, 33);
    ASSERT_EQ(image.height, 17);
    // 33 * 17 * 4 = 2244 bytes: four bytes per pixel, with nothing between rows.
    ASSERT_EQ(image.rgba.size(), 33u * 17u * 4u);
    // Every one of the 561 pixels is checked. ASSERT stops at the first mismatch, so a broken
    // surface reports one pixel instead of hundreds.
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const Rgba p = image.pixel(x, y);
        ASSERT_EQ(p[0], 255);
        ASSERT_NEAR(p[1], 128, 1);
        ASSERT_EQ(p[2], 0);
        ASSERT_EQ(p[3], 255);
      }
    }
  }
}

// The off-screen surface stands for an opaque screen: colour left with any
// alpha reads back as it would show, alpha 255.
TEST(HeadlessSurface, PixelsReadBackOpaqueWhateverAlphaTheyHold) {
  auto surface = HostTest::makeHeadless(8, 4);
  ASSERT_TRUE(surface);
  ASSERT_TRUE(surface->makeCurrent());
  for (float alpha : {0.0f, 0.5f, 1.0f}) {
    HostTest::clearTo(0.0f, 1.0f, 0.0f, alpha);
    Host::FrameImage image;
    ASSERT_TRUE(surface->readPixels(image)) << surface->lastError();
    // The corners (0, 0) and (7, 3) are the two extremes of the 8x4 picture.
    EXPECT_EQ(image.pixel(0, 0), (Rgba{0, 255, 0, 255})) << alpha;
    EXPECT_EQ(image.pixel(7, 3), (Rgba{0, 255, 0, 255})) << alpha;
  }
}

TEST(HeadlessSurface, ShaderTriangleLandsOnTheExpectedPixels) {
  auto surface = HostTest::makeHeadless(64, 64);
  ASSERT_TRUE(surface);
  ASSERT_TRUE(surface->makeCurrent());
  HostTest::clearTo(0.0f, 0.0f, 1.0f, 1.0f);
  // The lower-left half of the picture: x + y < 0 in clip space.
  const float triangle[6] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
  // drawTriangle hands back a GL error code, and anything but GL_NO_ERROR fails before any pixel
  // is read.
  ASSERT_EQ(HostTest::drawTriangle(triangle, {255, 0, 0, 255}), static_cast<GLenum>(GL_NO_ERROR));

  Host::FrameImage image;
  ASSERT_TRUE(surface->readPixels(image)) << surface->lastError();
  const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  // Rows are bottom-up: (2, 2) is near the bottom-left corner.
  EXPECT_EQ(image.pixel(2, 2), red);
  // Pixel (60, 2) has its centre at clip x = 60.5 / 32 - 1 ≈ 0.89 and y = 2.5 / 32 - 1 ≈ -0.92.
  // The sum is just below zero, so the pixel lies inside the triangle, right beside its long edge.
  EXPECT_EQ(image.pixel(60, 2), red);
  EXPECT_EQ(image.pixel(2, 60), red);
  // At (61, 61), and at (40, 40) below, both clip coordinates are positive, so the pixel keeps the
  // blue clear colour; (20, 20) sums to about -0.72 and is red.
  EXPECT_EQ(image.pixel(61, 61), blue);
  EXPECT_EQ(image.pixel(40, 40), blue);
  EXPECT_EQ(image.pixel(20, 20), red);
}

TEST(HeadlessSurface, ReadPixelsLeavesTheAppsBindingsAlone) {
  auto surface = HostTest::makeHeadless(8, 8);
  ASSERT_TRUE(surface);
  ASSERT_TRUE(surface->makeCurrent());
  HostTest::clearTo(0.0f, 1.0f, 0.0f, 1.0f);

  // The app has its own target bound and a 1-byte pack alignment set.
  GLuint texture = 0, framebuffer = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  // The app's framebuffer and a pack alignment of 1 are set after the clear. readPixels must read
  // the surface and then put both of them back.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);

  Host::FrameImage image;
  ASSERT_TRUE(surface->readPixels(image));
  // The app's texture is only 4x4 and was never filled, so green at (7, 7) can only have come from
  // the surface's own picture.
  EXPECT_EQ(image.pixel(7, 7), (Rgba{0, 255, 0, 255}));  // the screen, not the app's target
  GLint bound = 0, alignment = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  EXPECT_EQ(static_cast<GLuint>(bound), framebuffer);
  EXPECT_EQ(alignment, 1);
  // The app's framebuffer is unbound before it and its texture are deleted.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);
}

TEST(HeadlessSurface, ResizeReallocatesAndKeepsTheOldSizeOnFailure) {
  auto surface = HostTest::makeHeadless(16, 16);
  ASSERT_TRUE(surface);
  ASSERT_TRUE(surface->resize(40, 24));
  EXPECT_EQ(surface->drawableWidth(), 40);
  EXPECT_EQ(surface->drawableHeight(), 24);
  HostTest::clearTo(1.0f, 1.0f, 1.0f, 1.0f);
  Host::FrameImage image;
  ASSERT_TRUE(surface->readPixels(image));
  EXPECT_EQ(image.width, 40);
  // (39, 23) is the far corner of the new 40x24 picture, outside the old 16x16 one, so a white
  // pixel there shows the storage really grew.
  EXPECT_EQ(image.pixel(39, 23), (Rgba{255, 255, 255, 255}));

  // Refused sizes must leave the surface exactly as it was: still 40x24, and with a framebuffer
  // that is still complete once made current.
  EXPECT_FALSE(surface->resize(0, 24));
  EXPECT_FALSE(surface->resize(16385, 24));
  EXPECT_EQ(surface->drawableWidth(), 40);
  EXPECT_EQ(surface->drawableHeight(), 24);
  ASSERT_TRUE(surface->makeCurrent());
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

TEST(HeadlessSurface, TwoSurfacesKeepTheirOwnPicturesAndOutliveEachOther) {
  auto first = HostTest::makeHeadless(8, 8);
  auto second = HostTest::makeHeadless(8, 8);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->makeCurrent());
  HostTest::clearTo(1.0f, 0.0f, 0.0f, 1.0f);
  ASSERT_TRUE(second->makeCurrent());
  HostTest::clearTo(0.0f, 1.0f, 0.0f, 1.0f);
  // The first surface is destroyed while the second still exists; reading the second must keep
  // working.
  first.reset();

  // The display is shared; destroying one surface must not take it down.
  Host::FrameImage image;
  ASSERT_TRUE(second->readPixels(image)) << second->lastError();
  EXPECT_EQ(image.pixel(0, 0), (Rgba{0, 255, 0, 255}));
  // A surface created after another was destroyed must still get a working context.
  auto third = HostTest::makeHeadless(4, 4);
  ASSERT_TRUE(third);
  ASSERT_TRUE(third->makeCurrent());
  HostTest::clearTo(0.0f, 0.0f, 1.0f, 1.0f);
  ASSERT_TRUE(third->readPixels(image));
  EXPECT_EQ(image.pixel(3, 3), (Rgba{0, 0, 255, 255}));
}

TEST(HeadlessSurface, CaptureKeepsThePresentedFrameAsAsked) {
  auto surface = HostTest::makeHeadless(4, 4);
  ASSERT_TRUE(surface);
  ASSERT_TRUE(surface->makeCurrent());
  HostTest::clearTo(1.0f, 0.0f, 0.0f, 1.0f);
  surface->present();
  // present() runs and counts even with capture off, but keeps no frame.
  EXPECT_TRUE(surface->lastFrame().empty());  // capture is off by default
  EXPECT_EQ(surface->presentCount(), 1u);

  // nextPresent keeps the picture of one present only and then turns capture back to off.
  surface->setCapture(Host::GlSurface::Capture::nextPresent);
  HostTest::clearTo(0.0f, 1.0f, 0.0f, 1.0f);
  surface->present();
  EXPECT_EQ(surface->capture(), Host::GlSurface::Capture::off);
  ASSERT_FALSE(surface->lastFrame().empty());
  EXPECT_EQ(surface->lastFrame().pixel(0, 0), (Rgba{0, 255, 0, 255}));

  HostTest::clearTo(0.0f, 0.0f, 1.0f, 1.0f);
  // This present happens with capture off, so lastFrame still holds the green picture from before.
  surface->present();  // not kept
  EXPECT_EQ(surface->lastFrame().pixel(0, 0), (Rgba{0, 255, 0, 255}));

  surface->setCapture(Host::GlSurface::Capture::everyPresent);
  for (float grey : {0.0f, 1.0f}) {
    HostTest::clearTo(grey, grey, grey, 1.0f);
    surface->present();
    // Clearing to 0.0 reads back as 0 and clearing to 1.0 as 255; everyPresent keeps each of the
    // two.
    const std::uint8_t v = grey > 0.5f ? 255 : 0;
    EXPECT_EQ(surface->lastFrame().pixel(3, 3), (Rgba{v, v, v, 255}));
  }
  // Five presents in all: one with capture off, one captured, one not kept, and two in the loop.
  EXPECT_EQ(surface->presentCount(), 5u);
}

}  // namespace
