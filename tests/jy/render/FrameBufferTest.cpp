/*
 * Tests of off-screen frame buffers made through a graphics context on an 8 by 8 headless surface.
 * Each test builds a ContextFixture, asks the context for buffers from a FrameBufferConfig of
 * width, height, a third field, colour format and depth format, and checks the GL objects, the
 * bitmap repository entries and the context's binding against GL queries. Creation leaves the new
 * buffer bound in GL without making it the context's target; setFrameBuffer does that, and
 * removing the current buffer rebinds the surface's own frame buffer.
 */
#include "jy/render/FrameBuffer.h"

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/HeadlessSurface.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "tests/support/GlTestSupport.h"

namespace {

using HostTest::makeCurrentHeadless;

constexpr std::int32_t kColor = Jy::kFrameBufferColorFormat;
constexpr std::int32_t kDepth = Jy::kFrameBufferDepthFormat;

// Reads the colour of one pixel of the bound frame buffer.
std::uint32_t pixelAt(int x, int y) {
  unsigned char rgba[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // Packed as 0xAARRGGBB: a read of {0, 255, 0, 255} gives 0xFF00FF00, the value the green clear
  // below is checked against.
  return std::uint32_t{rgba[3]} << 24 | std::uint32_t{rgba[0]} << 16 | std::uint32_t{rgba[1]} << 8 | rgba[2];
}

// Reports what is attached at one attachment point of the bound frame buffer, such as GL_TEXTURE,
// GL_RENDERBUFFER or GL_NONE.
GLint attachmentType(GLenum attachment) {
  GLint type = -1;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                        &type);
  return type;
}

// Leaves the render buffer bound as a side effect of reading its width or height.
GLint renderBufferSize(GLuint name, GLenum which) {
  glBindRenderbuffer(GL_RENDERBUFFER, name);
  GLint value = 0;
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, which, &value);
  return value;
}

struct ContextFixture {
  std::unique_ptr<Host::HeadlessSurface> surface = makeCurrentHeadless(8, 8);
  HostTest::InstalledWindow window{surface.get()};
  Jy::Display display{Jy::DisplayConfig{8, 8}};
  std::unique_ptr<Jy::GraphicsContext> context;
  ContextFixture() {
    // The context is made only when the headless surface could be made current; each test asserts
    // on it before use.
    if (surface) context = std::make_unique<Jy::GraphicsContext>(display);
  }
};

TEST(FrameBuffer, IsACompleteTargetOfItsSizeWithTexturesInTheRepository) {
  ContextFixture f;
  ASSERT_TRUE(f.context);
  Jy::FrameBuffer* buffer = f.context->addFrameBuffer(Jy::FrameBufferConfig{30, 10, 0, kColor, kDepth});
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->width(), 30);
  EXPECT_EQ(buffer->height(), 10);
  // The new buffer is left bound; the context's target is not changed.
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<unsigned>(bound), buffer->frameBuffer());
  EXPECT_EQ(f.context->currentFrameBuffer(), nullptr);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

  // Both textures are repository entries, the colour one sampled like any.
  const Jy::PlaneTexture& color = buffer->colorTexture();
  const Jy::PlaneTexture& depth = buffer->depthTexture();
  ASSERT_GE(color.index, 0);
  ASSERT_GE(depth.index, 0);
  // The repository hands back the very texture objects the buffer holds, compared by address.
  EXPECT_EQ(Jy::bitmapRepository.texture(color.index), &color);
  EXPECT_EQ(Jy::bitmapRepository.texture(depth.index), &depth);
  EXPECT_EQ(color.format, Jy::PixelFormat::R8G8B8A8);
  EXPECT_EQ(static_cast<std::int32_t>(depth.format), kDepth);
  EXPECT_EQ(color.width, 30);
  EXPECT_EQ(depth.height, 10);
  // The depth texture has no pixel data in memory.
  EXPECT_EQ(depth.pixels, nullptr);
  // The bitmap manager maps the colour entry's index to the same GL texture name the buffer
  // reports.
  EXPECT_EQ(f.context->bitmapManager().glName(color.index), buffer->colorGlName());
  EXPECT_TRUE(glIsTexture(buffer->colorGlName()));
  // Depth is held in a GL render buffer, not a GL texture, although it also has a repository
  // entry.
  EXPECT_TRUE(glIsRenderbuffer(buffer->depthRenderBuffer()));

  glViewport(0, 0, 30, 10);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Top right pixel of the 30 by 10 target, checked after clearing to opaque green.
  EXPECT_EQ(pixelAt(29, 9), 0xFF00FF00u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Removed: its GL objects and repository entries go.
  const GLuint texture = buffer->colorGlName();
  const GLuint renderBuffer = buffer->depthRenderBuffer();
  const GLuint frameBuffer = buffer->frameBuffer();
  const std::int32_t colorIndex = color.index;
  f.context->removeFrameBuffer(buffer);
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_FALSE(glIsRenderbuffer(renderBuffer));
  EXPECT_FALSE(glIsFramebuffer(frameBuffer));
  EXPECT_EQ(Jy::bitmapRepository.texture(colorIndex), nullptr);
  // Removing the only buffer empties the context's list.
  EXPECT_EQ(f.context->frameBufferCount(), 0);
}

TEST(FrameBuffer, EachFormatMayBeLeftOut) {
  ContextFixture f;
  ASSERT_TRUE(f.context);
  struct Case {
    std::int32_t color;
    std::int32_t depth;
    GLint colorAttachment;
    GLint depthAttachment;
  };
  // Passing -1 for a format leaves that attachment out; the four cases cover both, colour only,
  // depth only and neither, and even the last still gets a GL frame buffer name.
  const Case cases[] = {
      {kColor, kDepth, GL_TEXTURE, GL_RENDERBUFFER},
      {kColor, -1, GL_TEXTURE, GL_NONE},
      {-1, kDepth, GL_NONE, GL_RENDERBUFFER},
      {-1, -1, GL_NONE, GL_NONE},
  };
  for (const Case& c : cases) {
    Jy::FrameBuffer* buffer = f.context->addFrameBuffer(Jy::FrameBufferConfig{6, 4, 0, c.color, c.depth});
    ASSERT_NE(buffer, nullptr) << c.color << " " << c.depth;
    EXPECT_NE(buffer->frameBuffer(), 0u);
    EXPECT_EQ(attachmentType(GL_COLOR_ATTACHMENT0), c.colorAttachment) << c.color << " " << c.depth;
    EXPECT_EQ(attachmentType(GL_DEPTH_ATTACHMENT), c.depthAttachment) << c.color << " " << c.depth;
    EXPECT_EQ(buffer->hasColor(), c.color != -1);
    EXPECT_EQ(buffer->hasDepth(), c.depth != -1);
    EXPECT_EQ(buffer->colorGlName() != 0, c.color != -1);
    EXPECT_EQ(buffer->depthRenderBuffer() != 0, c.depth != -1);
    // Each case removes its buffer, so the next starts from an empty list.
    f.context->removeFrameBuffer(buffer);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(FrameBuffer, RefusesSizesAndFormatsItCannotTake) {
  ContextFixture f;
  ASSERT_TRUE(f.context);
  // Zero, negative and 16385 widths, a zero height, and colour or depth formats the buffer does
  // not take; -2 is refused although -1 means none.
  const Jy::FrameBufferConfig refused[] = {
      {0, 4, 0, kColor, kDepth},     {4, 0, 0, kColor, kDepth}, {-1, 4, 0, kColor, kDepth},
      {16385, 4, 0, kColor, kDepth}, {4, 4, 0, 34, kDepth},     {4, 4, 0, kColor, 90},
      {4, 4, 0, -2, kDepth},
  };
  // Repository size before the refusals, compared with the size after one accepted buffer.
  const std::int32_t entries = Jy::bitmapRepository.nTextures();
  for (const Jy::FrameBufferConfig& config : refused) {
    EXPECT_EQ(f.context->addFrameBuffer(config), nullptr) << config.width << " " << config.colorFormat;
  }
  EXPECT_EQ(f.context->frameBufferCount(), 0);
  // The refused buffers gave their entries back for the next to reuse.
  Jy::FrameBuffer* next = f.context->addFrameBuffer(Jy::FrameBufferConfig{4, 4, 0, kColor, kDepth});
  ASSERT_NE(next, nullptr);
  // At most two new entries, the colour and depth ones of the accepted buffer; entries kept by the
  // seven refusals would push past this.
  EXPECT_LE(Jy::bitmapRepository.nTextures(), entries + 2);
}

TEST(FrameBuffer, ResizeKeepsFormatsAndFilteringAndRefusesBadSizes) {
  ContextFixture f;
  ASSERT_TRUE(f.context);
  Jy::FrameBuffer* buffer = f.context->addFrameBuffer(Jy::FrameBufferConfig{4, 4, 0, kColor, kDepth});
  ASSERT_NE(buffer, nullptr);
  buffer->setLinearFiltering(true);
  f.context->setFrameBuffer(*buffer);
  const unsigned before = buffer->frameBuffer();
  // A refused resize keeps the old GL frame buffer and size.
  EXPECT_FALSE(buffer->resize(0, 4));
  EXPECT_EQ(buffer->frameBuffer(), before);
  EXPECT_EQ(buffer->width(), 4);

  // A good resize rebuilds the attachments at 6 by 2 with the same formats, and the render buffer
  // queries below confirm GL's own size.
  ASSERT_TRUE(buffer->resize(6, 2));
  EXPECT_EQ(buffer->width(), 6);
  EXPECT_EQ(buffer->height(), 2);
  EXPECT_EQ(buffer->colorTexture().width, 6);
  EXPECT_EQ(buffer->colorTexture().height, 2);
  EXPECT_EQ(buffer->colorTexture().format, Jy::PixelFormat::R8G8B8A8);
  EXPECT_EQ(static_cast<std::int32_t>(buffer->depthTexture().format), kDepth);
  EXPECT_EQ(renderBufferSize(buffer->depthRenderBuffer(), GL_RENDERBUFFER_WIDTH), 6);
  EXPECT_EQ(renderBufferSize(buffer->depthRenderBuffer(), GL_RENDERBUFFER_HEIGHT), 2);
  // Linear filtering set before the resize also holds for the new colour texture, as its
  // magnification filter shows.
  EXPECT_TRUE(buffer->linearFiltering());
  glBindTexture(GL_TEXTURE_2D, buffer->colorGlName());
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR);
  // After a sync the context rebinds its current target, so GL's binding must be the buffer's new
  // frame buffer name.
  f.context->syncCachedStates();
  // The context still draws into it, now through the new GL frame buffer.
  EXPECT_EQ(f.context->currentFrameBuffer(), buffer);
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<unsigned>(bound), buffer->frameBuffer());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GraphicsContext, OwnsItsFrameBuffersAndBindsTheScreenByDefault) {
  ContextFixture f;
  ASSERT_TRUE(f.context);
  Jy::GraphicsContext& context = *f.context;
  Jy::FrameBuffer* a = context.addFrameBuffer(Jy::FrameBufferConfig{4, 4, 0, kColor, kDepth});
  Jy::FrameBuffer* b = context.addFrameBuffer(Jy::FrameBufferConfig{2, 2, 0, kColor, kDepth});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(context.frameBufferCount(), 2);
  context.setFrameBuffer(*b);
  EXPECT_EQ(context.currentFrameBuffer(), b);
  context.removeFrameBuffer(b);  // the current one: the screen is bound again
  EXPECT_EQ(context.currentFrameBuffer(), nullptr);
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  // The screen here is the headless surface's frame buffer, as the surface reports it.
  EXPECT_EQ(static_cast<unsigned>(bound), f.surface->framebuffer());
  EXPECT_EQ(context.frameBufferCount(), 1);

  // Drawing through Graphics after the removal reaches the screen: lock makes it the active one,
  // and the clear paints the 8 by 8 surface, checked at its far corner (7, 7) as 0xFF336699.
  Jy::Graphics graphics(context);
  graphics.lock();
  EXPECT_EQ(Jy::Graphics::active(), &graphics);
  graphics.setClearColor(Jy::ColorRgba4u8{0x33, 0x66, 0x99, 0xFF});
  graphics.clear(3);
  EXPECT_EQ(pixelAt(7, 7), 0xFF336699u);
  graphics.unlock();
}

}  // namespace
