#include "jy/render/GraphicsContext.h"

#include <GLES2/gl2.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/jy/render/GlFixture.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/GlTestSupport.h"

namespace {

using GraphicsContextTest = JyTest::GlFixture;

GLint boundTexture2D() {
  GLint value = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  return value;
}

TEST_F(GraphicsContextTest, UnbindLetsGoOfTheProgramAndTheFrameBuffer) {
  std::string log;
  const GLuint program =
      HostTest::buildProgram("attribute vec4 position; void main() { gl_Position = position; }",
                             "void main() { gl_FragColor = vec4(1.0); }", log);
  ASSERT_NE(program, 0u) << log;
  context->useProgram(program);
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(static_cast<GLuint>(current), program);
  Jy::FrameBuffer* buffer = context->addFrameBuffer(4, 4);
  ASSERT_NE(buffer, nullptr);
  context->makeCurrent(buffer);
  context->unbind();
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, 0);
  EXPECT_EQ(context->program(), 0u);
  EXPECT_EQ(context->current(), nullptr);
  GLint frameBuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
  EXPECT_EQ(static_cast<unsigned>(frameBuffer), surface->framebuffer());
  glDeleteProgram(program);
}

TEST_F(GraphicsContextTest, TheCacheSkipsRepeatedBindsUntilSyncedWithGl) {
  GLuint textures[2] = {};
  glGenTextures(2, textures);
  context->bindTexture(0, textures[0]);
  EXPECT_EQ(boundTexture2D(), static_cast<GLint>(textures[0]));
  // Code that binds behind the cache's back...
  glBindTexture(GL_TEXTURE_2D, textures[1]);
  // ...makes a cached bind of the same value a no-op.
  context->bindTexture(0, textures[0]);
  EXPECT_EQ(boundTexture2D(), static_cast<GLint>(textures[1]));
  context->syncCachedStates();
  EXPECT_EQ(context->boundTexture(0), textures[1]);
  context->bindTexture(0, textures[0]);
  EXPECT_EQ(boundTexture2D(), static_cast<GLint>(textures[0]));

  // Other units, and the active unit is read back too.
  context->bindTexture(3, textures[1]);
  glActiveTexture(GL_TEXTURE3);
  EXPECT_EQ(boundTexture2D(), static_cast<GLint>(textures[1]));
  glActiveTexture(GL_TEXTURE0);
  context->syncCachedStates();
  context->bindTexture(0, textures[1]);
  EXPECT_EQ(boundTexture2D(), static_cast<GLint>(textures[1]));
  EXPECT_FATAL(context->bindTexture(Jy::GraphicsContext::kCachedTextureUnits, 1));
  EXPECT_FATAL(context->boundTexture(-1));
  glDeleteTextures(2, textures);
}

TEST_F(GraphicsContextTest, SwapPresentsThroughTheInstalledPresenter) {
  EXPECT_FALSE(context->swap());
  int presented = 0;
  context->setPresenter([](void* argument) { ++*static_cast<int*>(argument); }, &presented);
  EXPECT_TRUE(context->swap());
  EXPECT_TRUE(context->swap());
  EXPECT_EQ(presented, 2);
  context->setPresenter(nullptr, nullptr);
  EXPECT_FALSE(context->swap());
}

TEST_F(GraphicsContextTest, ContextsAreKnownWhileTheyLive) {
  const std::uint64_t serial = context->serial();
  EXPECT_TRUE(Jy::GraphicsContext::isAlive(context.get(), serial));
  EXPECT_FALSE(Jy::GraphicsContext::isAlive(context.get(), serial + 1));
  const Jy::GraphicsContext* gone;
  std::uint64_t goneSerial;
  {
    Jy::Display other(2, 2);
    Jy::GraphicsContext temporary(other);
    gone = &temporary;
    goneSerial = temporary.serial();
    EXPECT_NE(goneSerial, serial);
    EXPECT_EQ(Jy::GraphicsContext::all().count, 2);
  }
  EXPECT_FALSE(Jy::GraphicsContext::isAlive(gone, goneSerial));
  EXPECT_EQ(Jy::GraphicsContext::all().count, 1);
}

}  // namespace
