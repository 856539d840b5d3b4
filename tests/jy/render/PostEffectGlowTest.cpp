// The glow post effect on a headless GL surface: its frame buffers, its
// settings, and the halo it draws around what is bright.
#include "jy/render/PostEffectGlow.h"

#include <GLES2/gl2.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/HeadlessSurface.h"
#include "jy/core/Config.h"
#include "jy/core/Log.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/Camera.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/GlTestSupport.h"

namespace {

using Glow = Jy::PostEffect_Glow;

using HostTest::makeCurrentHeadless;

// Reads one pixel of the bound read target, with its origin at the bottom left.
std::array<int, 4> pixelAt(int x, int y) {
  unsigned char rgba[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// Fills a rectangle of the bound target with a grey level.
void fill(int x, int y, int w, int h, float level) {
  // The scissor limits the clear to the rectangle; it is switched off again so that later draws
  // are not clipped.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glClearColor(level, level, level, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

Jy::Config parsed(const char* text) {
  Jy::Config config;
  Jy::TextFileMessages messages;
  // A parse failure is recorded without stopping the test, and the config is returned either way.
  EXPECT_TRUE(config.load(text, messages)) << text;
  return config;
}

struct Fixture {
  std::unique_ptr<Host::HeadlessSurface> surface;
  // Declared after surface, so it is built from the surface once that exists.
  HostTest::InstalledWindow window{surface.get()};
  std::unique_ptr<Jy::Display> display;
  std::unique_ptr<Jy::GraphicsContext> context;
  std::unique_ptr<Jy::Graphics> graphics;

  Fixture(int width, int height) : surface(makeCurrentHeadless(width, height)) {
    // Without a headless surface context stays null, the tests stop on their ASSERT, and the
    // destructor does nothing.
    if (!surface) return;
    display = std::make_unique<Jy::Display>(Jy::DisplayConfig{width, height});
    context = std::make_unique<Jy::GraphicsContext>(*display);
    graphics = std::make_unique<Jy::Graphics>(*context);
    graphics->lock();
  }
  // The frame buffers' textures went into the global registries: emptied
  // while the context stands, for the tests that follow.
  ~Fixture() {
    if (!context) return;
    Jy::materialRepository.shutdown();
    Jy::bitmapRepository.shutdown();
    // Initialized again after shutdown so the global repository can be used by the next test.
    Jy::bitmapRepository.initialize();
  }
};

TEST(PostEffectGlow, FrameBuffersFollowTheDownScaleFactor) {
  Fixture f(8, 8);
  ASSERT_TRUE(f.surface);
  using Size = std::pair<int, int>;
  struct Case {
    int downScale;
    Glow::OwnSource own;
    // Slot 0 is the full-size source, and it is empty unless the glow owns it.
    std::vector<Size> slots;  // {0, 0}: an empty slot
    int thresholdInput;
  };
  // From 64 x 32: factor 8 gives 8 x 4, and 6 gives 10 x 5 by integer division. The 32 x 16 slot
  // appears only for factors above 2, and 16 x 8 only above 4. The threshold reads slot 0 only at
  // factor 1.
  const Case cases[] = {
      {8, Glow::OwnSource_No, {{0, 0}, {8, 4}, {8, 4}, {32, 16}, {16, 8}}, 1},
      {4, Glow::OwnSource_No, {{0, 0}, {16, 8}, {16, 8}, {32, 16}}, 1},
      {2, Glow::OwnSource_No, {{0, 0}, {32, 16}, {32, 16}}, 1},
      {1, Glow::OwnSource_No, {{0, 0}, {64, 32}, {64, 32}}, 0},
      {6, Glow::OwnSource_Yes, {{64, 32}, {10, 5}, {10, 5}, {32, 16}, {16, 8}}, 1},
  };
  for (const Case& c : cases) {
    Glow glow;
    ASSERT_TRUE(glow.initialize(*f.context, 64, 32, c.downScale, Glow::Type_Glow, c.own));
    ASSERT_EQ(glow.frameBufferCount(), static_cast<int>(c.slots.size())) << c.downScale;
    for (int i = 0; i < glow.frameBufferCount(); ++i) {
      const Jy::FrameBuffer* buffer = glow.frameBuffer(i);
      if (c.slots[i].first == 0) {
        EXPECT_EQ(buffer, nullptr);
        continue;
      }
      ASSERT_NE(buffer, nullptr) << c.downScale << " slot " << i;
      EXPECT_EQ(Size(buffer->width(), buffer->height()), c.slots[i]) << c.downScale << " slot " << i;
      // Only an own full-size source is depth tested.
      EXPECT_EQ(buffer->hasDepth(), i == 0) << c.downScale << " slot " << i;
      EXPECT_TRUE(buffer->hasColor());
    }
    // Six filters; the factor 1 needs no down-sampling program.
    ASSERT_EQ(glow.count(), 6);
    EXPECT_EQ(glow.filter(0).empty(), c.downScale == 1) << c.downScale;
    for (int i = 1; i < 6; ++i) EXPECT_FALSE(glow.filter(i).empty()) << i;
    EXPECT_EQ(glow.thresholdInput(), c.thresholdInput);
    EXPECT_EQ(glow.glowOutput(), 2);
    // Every buffer the glow has lives in the context, apart from the empty slot 0, and destroy
    // removes them all.
    EXPECT_EQ(f.context->frameBufferCount(), glow.frameBufferCount() - (c.own == Glow::OwnSource_No ? 1 : 0));
    glow.destroy();
    EXPECT_FALSE(glow.isInitialized());
    EXPECT_EQ(f.context->frameBufferCount(), 0);
  }
  Glow glow;
  // Type 4 and a factor of 0 are both fatal.
  EXPECT_FATAL(glow.initialize(*f.context, 64, 32, 8, static_cast<Glow::Type>(4), Glow::OwnSource_No));
  EXPECT_FATAL(glow.initialize(*f.context, 64, 32, 0, Glow::Type_Glow, Glow::OwnSource_No));
}

TEST(PostEffectGlow, SettingsComeFromTheConfigurationAndRebuildOnlyForTypeOrFactor) {
  Fixture f(8, 8);
  ASSERT_TRUE(f.surface);
  Glow glow;
  ASSERT_TRUE(glow.initialize(*f.context, 64, 32, 8, Glow::Type_Glow, Glow::OwnSource_No));
  const Jy::FrameBuffer* before = glow.frameBuffer(1);

  // Keys left out keep their defaults, a threshold of 0.25 and a gamma of 1, and the unchanged
  // buffer pointer shows nothing was rebuilt.
  glow.setConfig(parsed("glowAmount = 0.5"));
  EXPECT_EQ(glow.settings.glowAmount, 0.5f);
  EXPECT_EQ(glow.settings.glowThreshold, 0.25f);
  EXPECT_EQ(glow.settings.gamma, 1.0f);
  EXPECT_EQ(glow.frameBuffer(1), before);  // nothing rebuilt

  // Values that cannot be used leave their settings.
  glow.setConfig(parsed("gamma = \"bright\" glowDownScale = 0 type = 7 glowThreshold = 0.3"));
  EXPECT_EQ(glow.settings.gamma, 1.0f);
  EXPECT_EQ(glow.settings.glowThreshold, 0.3f);
  EXPECT_EQ(glow.downScale(), 8);
  EXPECT_EQ(glow.type(), Glow::Type_Glow);
  // A factor of 100000 is ignored too, so the five buffers of factor 8 stay.
  glow.setConfig(parsed("glowDownScale = 100000"));
  EXPECT_EQ(glow.downScale(), 8);
  EXPECT_EQ(glow.frameBufferCount(), 5);

  // A new factor rebuilds: 64 / 4 = 16 wide, four slots, and three in the context because slot 0
  // is empty.
  glow.setConfig(parsed("glowDownScale = 4"));
  EXPECT_EQ(glow.downScale(), 4);
  ASSERT_EQ(glow.frameBufferCount(), 4);
  EXPECT_EQ(glow.frameBuffer(1)->width(), 16);
  EXPECT_EQ(f.context->frameBufferCount(), 3);

  // A new type also rebuilds, keeping the glow initialized at the same width.
  glow.setConfig(parsed("type = 1"));
  EXPECT_EQ(glow.type(), Glow::Type_GlowStrong);
  EXPECT_TRUE(glow.isInitialized());
  EXPECT_EQ(glow.width(), 64);
}

class GlowPicture : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    fixture = std::make_unique<Fixture>(kSize, kSize);
    ASSERT_TRUE(fixture->surface);
    // The source belongs to the context and not to the glow, which is built with OwnSource_No; its
    // colour texture feeds both calculate and apply.
    source = fixture->context->addFrameBuffer(
        Jy::FrameBufferConfig{kSize, kSize, 0, Jy::kFrameBufferColorFormat, Jy::kFrameBufferDepthFormat});
    ASSERT_NE(source, nullptr);
    // Black, a white square at (8..15, 8..15) and a dim one below the
    // threshold at (44..51, 44..51), beyond the reach of the white one's
    // halo (seven taps of four pixels).
    fixture->context->setFrameBuffer(*source);
    // 0.2 is stored as 51 in 8 bits, which the test reads back at 491.
    fill(0, 0, kSize, kSize, 0.0f);
    fill(8, 8, 8, 8, 1.0f);
    fill(44, 44, 8, 8, 0.2f);
  }

  // Runs the glow and draws the result onto the screen.
  void run(Glow& glow) {
    Jy::Graphics& graphics = *fixture->graphics;
    // An unusual viewport, so the test can check that calculate restores both the Graphics record
    // and GL's own viewport.
    graphics.setViewport(1, 2, 30, 40);
    const Jy::Graphics::Viewport before = graphics.viewport();
    glow.calculate(graphics, nullptr, source->colorTexture(), nullptr);
    EXPECT_EQ(graphics.viewport(), before);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 30);
    // apply draws into the back buffer, which pixelAt then reads.
    fixture->context->setBackFrameBuffer();
    glow.apply(graphics, source->colorTexture(), nullptr, kSize, kSize);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The filters went through the cache: it holds what GL holds.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(fixture->context->program, static_cast<std::uint32_t>(program));
    for (int unit = 0; unit < 2; ++unit) {
      glActiveTexture(GL_TEXTURE0 + unit);
      GLint texture = 0;
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
      EXPECT_EQ(fixture->context->boundTexture(unit), static_cast<std::uint32_t>(texture)) << unit;
    }
    EXPECT_EQ(fixture->context->vertexAttribArrays, 0u);
    EXPECT_FALSE(fixture->context->depthTestEnabled);
    // The cache is synced again after the checks, ready for a second run on the same fixture.
    fixture->context->syncCachedStates();
  }

  std::unique_ptr<Fixture> fixture;
  Jy::FrameBuffer* source = nullptr;
};

// Factor 4 with radius 3 and amount 1; combine filter 5 and threshold 0.25 are what the default
// settings pick.
TEST_F(GlowPicture, TheHaloSpreadsAroundBrightPartsAndTheThresholdHolds) {
  Glow glow;
  ASSERT_TRUE(glow.initialize(*fixture->context, kSize, kSize, 4, Glow::Type_Glow, Glow::OwnSource_No));
  glow.settings.glowBlurRadius = 3.0f;
  glow.settings.glowAmount = 1.0f;
  run(glow);
  EXPECT_EQ(glow.lastCombineFilter(), 5);
  EXPECT_EQ(glow.lastThreshold(), 0.25f);

  // The bright square stays bright; next to it the halo lights black pixels,
  // fading with distance; far away nothing glows.
  EXPECT_EQ(pixelAt(11, 11)[0], 255);
  // x = 18 is 3 pixels right of the square's last column at 15, and x = 26 is 11 pixels away.
  const int near = pixelAt(18, 11)[0];
  const int farther = pixelAt(26, 11)[0];
  EXPECT_GT(near, 10);
  EXPECT_GT(near, farther);
  EXPECT_GT(pixelAt(11, 18)[0], 10);  // both directions
  // Far from anything bright the pixel stays black, at full alpha.
  EXPECT_EQ(pixelAt(60, 4)[0], 0);
  EXPECT_EQ(pixelAt(60, 4)[3], 255);
  // The dim square is below the threshold: it keeps its own level and
  // lights nothing around it.
  EXPECT_NEAR(pixelAt(47, 47)[0], 51, 1);
  // x = 54 and y = 41 are each 3 pixels outside the dim square's 44 to 51.
  EXPECT_EQ(pixelAt(54, 47)[0], 0);
  EXPECT_EQ(pixelAt(47, 41)[0], 0);

  // With amount 0 the picture is the source unchanged.
  glow.settings.glowAmount = 0.0f;
  run(glow);
  EXPECT_EQ(pixelAt(18, 11)[0], 0);
  EXPECT_EQ(pixelAt(11, 11)[0], 255);
}

TEST_F(GlowPicture, CombineFollowsTheTypeAndItsSettings) {
  struct Case {
    Glow::Type type;
    float gamma;
    float saturation;
    float originalAmount;
    int combine;
    float threshold;
  };
  // Combine 5 is used only for plain Glow with gamma, saturation and original amount all at 1; any
  // other setting or type uses 4. GlowStrong halves the threshold to 0.125.
  const Case cases[] = {
      {Glow::Type_Glow, 1.0f, 1.0f, 1.0f, 5, 0.25f},
      {Glow::Type_Glow, 2.2f, 1.0f, 1.0f, 4, 0.25f},
      {Glow::Type_Glow, 1.0f, 0.5f, 1.0f, 4, 0.25f},
      {Glow::Type_Glow, 1.0f, 1.0f, 0.5f, 4, 0.25f},
      {Glow::Type_GlowStrong, 1.0f, 1.0f, 1.0f, 4, 0.125f},
      {Glow::Type_DepthGlow2, 1.0f, 1.0f, 1.0f, 4, 0.25f},
      {Glow::Type_DepthGlow3, 1.0f, 1.0f, 1.0f, 4, 0.25f},
  };
  for (const Case& c : cases) {
    Glow glow;
    ASSERT_TRUE(glow.initialize(*fixture->context, kSize, kSize, 8, c.type, Glow::OwnSource_No));
    glow.settings.gamma = c.gamma;
    glow.settings.saturation = c.saturation;
    glow.settings.originalAmount = c.originalAmount;
    run(glow);
    EXPECT_EQ(glow.lastCombineFilter(), c.combine) << c.type << " " << c.gamma << " " << c.saturation;
    EXPECT_EQ(glow.lastThreshold(), c.threshold) << c.type;
    // The depth variants have a single combine.
    EXPECT_EQ(glow.filter(5).empty(), c.type >= Glow::Type_DepthGlow2) << c.type;
  }
}

TEST_F(GlowPicture, TheStrongGlowDoublesTheOriginal) {
  Glow glow;
  ASSERT_TRUE(glow.initialize(*fixture->context, kSize, kSize, 8, Glow::Type_GlowStrong, Glow::OwnSource_No));
  glow.settings.originalAmount = 1.0f;
  glow.settings.glowAmount = 0.0f;
  run(glow);
  // The dim square at 0.2 comes out at 0.4.
  EXPECT_NEAR(pixelAt(47, 47)[0], 102, 2);
}

TEST_F(GlowPicture, ACameraGivesItsDepthRange) {
  Glow glow;
  ASSERT_TRUE(glow.initialize(*fixture->context, kSize, kSize, 8, Glow::Type_DepthGlow2, Glow::OwnSource_No));
  Jy::Fp::PerspectiveCamera camera;
  // The last two values given to the frustum come back as the glow's near and far distances.
  camera.perspectiveFrustum.set(1.0f, 1.0f, 0.5f, 40.0f);
  const Jy::ClipPlanes planes = camera.clipPlanes();
  glow.calculate(*fixture->graphics, &planes, source->colorTexture(), nullptr);
  EXPECT_EQ(glow.nearDistance(), 0.5f);
  EXPECT_EQ(glow.farDistance(), 40.0f);
}

}  // namespace
