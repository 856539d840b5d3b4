// The held table's picture: kept from the frame's target and shown again
// pixel for pixel while its view stays, refused for any other view, size or
// target format; and the view's bytes, which change with everything that
// changes what the table shows and stay while it is held.

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "jy/render/FrameBuffer.h"
#include "jy/render/GlApi.h"
#include "jy/render/Graphics.h"
#include "menu/HeldTablePicture.h"
#include "menu/HeldTableView.h"
#include "table/PlayTable.h"
#include "tests/jy/render/GlFixture.h"

namespace {

using Key = std::vector<std::uint8_t>;

// An RGBA8 target of odd size (not a power of two, not square), drawn into
// through the context like the glow's frame buffer.
class HeldTablePictureTest : public JyTest::GlFixture {
 protected:
  static constexpr int kWidth = 13;
  static constexpr int kHeight = 7;

  void SetUp() override {
    JyTest::GlFixture::SetUp();
    if (HasFatalFailure()) return;
    graphics = std::make_unique<Jy::Graphics>(*context);
    graphics->lock();
    target = context->addFrameBuffer(
        Jy::FrameBufferConfig{kWidth, kHeight, 0, Jy::kFrameBufferColorFormat, Jy::kFrameBufferDepthFormat});
    ASSERT_NE(target, nullptr);
    context->setFrameBuffer(*target);
    graphics->setViewport(0, 0, kWidth, kHeight);
    picture.initialize(*context);
    ASSERT_TRUE(picture.ready());
  }
  void TearDown() override {
    picture.destroy();
    graphics.reset();
    JyTest::GlFixture::TearDown();
  }

  // Every pixel a colour of its own, alpha included.
  static std::array<std::uint8_t, 4> patternAt(int x, int y) {
    return {static_cast<std::uint8_t>(x * 19 + y * 3), static_cast<std::uint8_t>(255 - y * 31 - x),
            static_cast<std::uint8_t>(x * y * 7 + 1), static_cast<std::uint8_t>(40 + x * 11 + y * 5)};
  }
  static void drawPattern() {
    glEnable(GL_SCISSOR_TEST);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const auto c = patternAt(x, y);
        glScissor(x, y, 1, 1);
        glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
      }
    glDisable(GL_SCISSOR_TEST);
  }
  static void clearTo(float grey) {
    glClearColor(grey, grey, grey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  static std::vector<std::uint8_t> readTarget() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth * kHeight * 4));
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  static std::vector<std::uint8_t> pattern() {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (const std::uint8_t c : patternAt(x, y)) pixels.push_back(c);
    return pixels;
  }

  std::unique_ptr<Jy::Graphics> graphics;
  Jy::FrameBuffer* target = nullptr;
  cHeldTablePicture picture;
  const Key key{1, 2, 3, 4};
};

// The kept picture comes back exactly, every channel of every pixel, over
// whatever the target held and whatever blending and depth state the frame
// had; it keeps coming back until it is forgotten.
TEST_F(HeldTablePictureTest, AKeptPictureComesBackPixelForPixel) {
  drawPattern();
  const std::vector<std::uint8_t> drawn = readTarget();
  ASSERT_EQ(drawn, pattern()) << "the pattern itself did not land";
  picture.keep(*graphics, key, kWidth, kHeight);
  ASSERT_TRUE(picture.kept());
  EXPECT_EQ(context->currentFrameBuffer(), target) << "the frame's target is bound again after the copy";
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    clearTo(0.5f);
    context->setBlendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    context->setBlending(true);
    context->setDepthTest(true);
    glClearDepthf(0.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepthf(1.0f);
    graphics->setViewport(2, 1, 3, 3);
    ASSERT_TRUE(picture.show(*graphics, key, kWidth, kHeight));
    EXPECT_EQ(readTarget(), drawn);
  }
  picture.forget();
  clearTo(0.5f);
  EXPECT_FALSE(picture.show(*graphics, key, kWidth, kHeight));
  EXPECT_NE(readTarget(), drawn);
}

// Another view, another size, a picture never kept or forgotten: nothing is
// drawn and the table must be drawn instead.
TEST_F(HeldTablePictureTest, AnyOtherViewOrSizeIsRefusedAndDrawsNothing) {
  struct Case {
    const char* name;
    Key key;
    int width, height;
  };
  const Case cases[] = {
      {"another key", Key{1, 2, 3, 5}, kWidth, kHeight},
      {"a longer key", Key{1, 2, 3, 4, 0}, kWidth, kHeight},
      {"an empty key", Key{}, kWidth, kHeight},
      {"another width", key, kWidth + 1, kHeight},
      {"another height", key, kWidth, kHeight - 1},
  };
  drawPattern();
  picture.keep(*graphics, key, kWidth, kHeight);
  ASSERT_TRUE(picture.kept());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearTo(0.25f);
    const std::vector<std::uint8_t> before = readTarget();
    EXPECT_FALSE(picture.show(*graphics, c.key, c.width, c.height));
    EXPECT_EQ(readTarget(), before);
  }
  cHeldTablePicture never;
  never.initialize(*context);
  EXPECT_FALSE(never.show(*graphics, key, kWidth, kHeight));
  never.destroy();
  cHeldTablePicture uninitialised;
  uninitialised.keep(*graphics, key, kWidth, kHeight);
  EXPECT_FALSE(uninitialised.kept());
}

// A target that does not store 8 bits a channel (RGB565) would not come
// back exactly: nothing is kept from it, and the older picture is
// forgotten. A size no texture takes keeps nothing either.
TEST_F(HeldTablePictureTest, NothingIsKeptFromATargetThatIsNotRgba8OrOfNoSize) {
  drawPattern();
  picture.keep(*graphics, key, kWidth, kHeight);
  ASSERT_TRUE(picture.kept());
  GLuint frameBuffer = 0, colour = 0;
  glGenFramebuffers(1, &frameBuffer);
  glGenRenderbuffers(1, &colour);
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, kWidth, kHeight);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  picture.keep(*graphics, key, kWidth, kHeight);
  EXPECT_FALSE(picture.kept());
  EXPECT_FALSE(picture.show(*graphics, key, kWidth, kHeight));
  context->setFrameBuffer(*target);
  glDeleteFramebuffers(1, &frameBuffer);
  glDeleteRenderbuffers(1, &colour);
  for (const auto& [width, height] : {std::pair{0, kHeight}, std::pair{kWidth, -1}}) {
    picture.keep(*graphics, key, width, height);
    EXPECT_FALSE(picture.kept()) << width << " x " << height;
  }
  // The target is still good for a picture afterwards.
  picture.keep(*graphics, key, kWidth, kHeight);
  EXPECT_TRUE(picture.kept());
}

// A frame whose draws were left out (a headless run drawing only the
// frames it keeps) holds a cleared target, not the table: nothing is kept
// from it, and the pictures kept from drawn frames still come back.
TEST_F(HeldTablePictureTest, NothingIsKeptFromAFrameWhoseDrawsWereLeftOut) {
  const Key other{9};
  drawPattern();
  const std::vector<std::uint8_t> drawn = readTarget();
  picture.keep(*graphics, key, kWidth, kHeight);
  clearTo(0.0f);
  Jy::glDrawsLeftOut = true;
  picture.keep(*graphics, other, kWidth, kHeight);
  picture.keep(*graphics, key, kWidth, kHeight);
  Jy::glDrawsLeftOut = false;
  EXPECT_FALSE(picture.show(*graphics, other, kWidth, kHeight));
  ASSERT_TRUE(picture.show(*graphics, key, kWidth, kHeight));
  EXPECT_EQ(readTarget(), drawn);
}

// A picture kept at one size and then at another follows the target: the
// new one comes back, the old size is refused.
TEST_F(HeldTablePictureTest, APictureKeptAtANewSizeFollowsTheTarget) {
  drawPattern();
  picture.keep(*graphics, key, kWidth, kHeight);
  ASSERT_TRUE(target->resize(kWidth - 4, kHeight + 2));
  context->setFrameBuffer(*target);
  clearTo(1.0f);
  picture.keep(*graphics, key, kWidth - 4, kHeight + 2);
  ASSERT_TRUE(picture.kept());
  clearTo(0.0f);
  EXPECT_FALSE(picture.show(*graphics, key, kWidth, kHeight));
  ASSERT_TRUE(picture.show(*graphics, key, kWidth - 4, kHeight + 2));
  unsigned char rgba[4] = {};
  glReadPixels(kWidth - 5, kHeight + 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[3], 255);
}

// Two views taking turns (a camera cycling between two placements a last
// bit apart) both come back, each its own picture; a third replaces the
// one shown longest ago.
TEST_F(HeldTablePictureTest, TwoViewsTakingTurnsBothComeBackAThirdReplacesTheOlder) {
  const Key a{1}, b{2}, c{3};
  drawPattern();
  const std::vector<std::uint8_t> patterned = readTarget();
  picture.keep(*graphics, a, kWidth, kHeight);
  clearTo(0.75f);
  const std::vector<std::uint8_t> grey = readTarget();
  picture.keep(*graphics, b, kWidth, kHeight);
  for (int turn = 0; turn < 4; ++turn) {
    SCOPED_TRACE(turn);
    clearTo(0.0f);
    ASSERT_TRUE(picture.show(*graphics, turn % 2 == 0 ? a : b, kWidth, kHeight));
    EXPECT_EQ(readTarget(), turn % 2 == 0 ? patterned : grey);
  }
  // b was shown last: c takes a's place.
  clearTo(0.5f);
  picture.keep(*graphics, c, kWidth, kHeight);
  EXPECT_FALSE(picture.show(*graphics, a, kWidth, kHeight));
  ASSERT_TRUE(picture.show(*graphics, b, kWidth, kHeight));
  EXPECT_EQ(readTarget(), grey);
  ASSERT_TRUE(picture.show(*graphics, c, kWidth, kHeight));
  EXPECT_NE(readTarget(), grey);
}

// The view's bytes: the same for the same table and target while it is
// held, different after anything that changes its picture.
TEST(HeldTableView, ChangesWithWhatTheTableShowsAndStaysWhileHeld) {
  PlayTable table(nullptr);
  PlayTable other(nullptr);
  int target = 0, otherTarget = 0;
  const Key first = HeldTableView(table, 540, 960, &target);
  EXPECT_EQ(HeldTableView(table, 540, 960, &target), first);

  bool stepped = true, frozen = false;
  table.Table::process(1.0f / 60.0f, true, stepped, frozen);
  EXPECT_FALSE(stepped);
  EXPECT_EQ(HeldTableView(table, 540, 960, &target), first) << "a held step changes nothing";

  struct Case {
    const char* name;
    void (*change)(PlayTable&);
  };
  const Case cases[] = {
      {"a step that is not held",
       [](PlayTable& t) {
         bool s = false, f = false;
         t.Table::process(1.0f / 60.0f, false, s, f);
       }},
      {"a debug key or a reset", [](PlayTable& t) { t.notePictureChange(); }},
      {"the camera moved", [](PlayTable& t) { t.cameraMatrix.m[12] += 0.5f; }},
      {"the lens", [](PlayTable& t) { t.cameraFov *= 1.1f; }},
      {"the viewport", [](PlayTable& t) { t.viewport.height -= 10; }},
      {"a dot of the display", [](PlayTable& t) { t.dotMatrixDevice.presentBuffer()[77] ^= 2; }},
      {"a floating score", [](PlayTable& t) { t.scores.add(); }},
      {"the trophy", [](PlayTable& t) { t.activeTrophy = 1; }},
      {"picture in picture", [](PlayTable& t) { t.pictureInPicture = !t.pictureInPicture; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Key before = HeldTableView(table, 540, 960, &target);
    c.change(table);
    const Key after = HeldTableView(table, 540, 960, &target);
    EXPECT_NE(after, before);
    EXPECT_EQ(HeldTableView(table, 540, 960, &target), after) << "the change is seen once, then held";
  }
  const Key now = HeldTableView(table, 540, 960, &target);
  EXPECT_NE(HeldTableView(table, 960, 540, &target), now);
  EXPECT_NE(HeldTableView(table, 540, 960, &otherTarget), now);
  EXPECT_NE(HeldTableView(other, 540, 960, &target), now);
}

}  // namespace
