/*
 * DrawGate replaces the DrawArrays and DrawElements entries of Jy::glApi so that draws are dropped
 * while the gate is shut, leaving Clear and every other entry alone. Opening it, or letting it go
 * out of scope, restores the entries found at the first shutting. The fixture draws one flat green
 * triangle through that table and reads the centre pixel, so green means a draw landed and the
 * clear colour means it was dropped.
 */
#include "host/DrawGate.h"

#include <GLES2/gl2.h>

#include <string>

#include <gtest/gtest.h>

#include "host/FrameImage.h"
#include "tests/support/GlTestSupport.h"

namespace {

using HostTest::Rgba;

// A flat green triangle over the whole picture, drawn through the engine's
// table either as an array or by indices.
class DrawGateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = HostTest::makeCurrentHeadless(8, 8);
    ASSERT_TRUE(surface_);
    std::string log;
    program_ = HostTest::buildProgram("attribute vec2 position;\n"
                                      "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n",
                                      "precision mediump float;\n"
                                      "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n",
                                      log);
    ASSERT_NE(program_, 0u) << log;
  }
  void TearDown() override {
    if (program_ != 0) glDeleteProgram(program_);
  }

  void draw(bool byIndex) {
    // The triangle (-1,-1), (3,-1), (-1,3) covers the whole clip square from -1 to 1, so the
    // centre pixel (4,4) of the 8×8 picture lies inside it.
    static const float kCover[6] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
    static const GLushort kIndices[3] = {0, 1, 2};
    glUseProgram(program_);
    // With no buffers bound, the vertex pointer and indices are read from the client arrays above.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kCover);
    if (byIndex) {
      // These calls go through the Jy:: table, which the gate patches; plain gl calls would bypass
      // it.
      Jy::glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, kIndices);
    } else {
      Jy::glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glDisableVertexAttribArray(0);
  }

  Rgba centre() {
    Host::FrameImage image;
    EXPECT_TRUE(surface_->readPixels(image)) << surface_->lastError();
    // A failed read yields a zero Rgba, so the comparison fails without reading an empty image.
    return image.empty() ? Rgba{} : image.pixel(4, 4);
  }

  std::unique_ptr<Host::HeadlessSurface> surface_;
  GLuint program_ = 0;
};

TEST_F(DrawGateTest, AShutGateDropsTheDrawsButNotTheClears) {
  const Rgba green{0, 255, 0, 255}, red{255, 0, 0, 255}, black{0, 0, 0, 255};
  for (bool byIndex : {false, true}) {
    Host::DrawGate gate;
    EXPECT_TRUE(gate.isOpen());
    HostTest::clearTo(0.0f, 0.0f, 0.0f, 1.0f);
    gate.setOpen(false);
    draw(byIndex);
    EXPECT_EQ(centre(), black) << byIndex;
    // Everything else still runs: a clear while shut shows.
    HostTest::clearTo(1.0f, 0.0f, 0.0f, 1.0f);
    draw(byIndex);
    EXPECT_EQ(centre(), red) << byIndex;
    gate.setOpen(true);
    draw(byIndex);
    EXPECT_EQ(centre(), green) << byIndex;
    // Dropped draws leave no GL error behind.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(DrawGateTest, OpeningPutsBackTheEntriesFoundWhenShut) {
  const Jy::GlApi before = Jy::glApi;
  {
    Host::DrawGate gate;
    gate.setOpen(false);
    gate.setOpen(false);  // shutting twice keeps the first entries
    EXPECT_NE(Jy::glApi.DrawArrays, before.DrawArrays);
    EXPECT_NE(Jy::glApi.DrawElements, before.DrawElements);
    EXPECT_EQ(Jy::glApi.Clear, before.Clear);
    gate.setOpen(true);
    EXPECT_EQ(Jy::glApi.DrawArrays, before.DrawArrays);
    EXPECT_EQ(Jy::glApi.DrawElements, before.DrawElements);
    // A gate left shut opens as it goes.
    gate.setOpen(false);
  }
  EXPECT_EQ(Jy::glApi.DrawArrays, before.DrawArrays);
  EXPECT_EQ(Jy::glApi.DrawElements, before.DrawElements);
  HostTest::clearTo(0.0f, 0.0f, 0.0f, 1.0f);
  draw(false);
  EXPECT_EQ(centre(), (Rgba{0, 255, 0, 255}));
}

}  // namespace
