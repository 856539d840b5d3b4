// Full-screen filters on a headless GL surface: the quad they draw, the GL
// state they leave, and the weights and offsets of the blur.
#include "jy/render/RenderTargetFilters.h"

#include <GLES2/gl2.h>

#include <array>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "host/HeadlessSurface.h"
#include "jy/render/FrameBuffer.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/GlTestSupport.h"

namespace {

using HostTest::makeCurrentHeadless;

// Reads one pixel of the bound target, with its origin at the bottom left.
std::array<int, 4> pixelAt(int x, int y) {
  unsigned char rgba[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// Colours each fragment with its texture coordinate.
const char kCoordinateFragment[] = R"(
precision mediump float;
varying mediump vec2 o_tex;
void main() { gl_FragColor = vec4(o_tex, 0.0, 1.0); }
)";

// Shader text goes to the filters as bytes with an explicit length.
const unsigned char* bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

struct Fixture {
  // Made current before the display and context below, which are built in declaration order.
  std::unique_ptr<Host::HeadlessSurface> surface = makeCurrentHeadless(8, 8);
  HostTest::InstalledWindow window{surface.get()};
  Jy::Display display{Jy::DisplayConfig{8, 8}};
  std::unique_ptr<Jy::GraphicsContext> context;
  std::unique_ptr<Jy::Graphics> graphics;
  Fixture() {
    if (!surface) return;
    context = std::make_unique<Jy::GraphicsContext>(display);
    graphics = std::make_unique<Jy::Graphics>(*context);
    graphics->lock();
  }
  // A colour-only target of that size, made current with a viewport over it.
  Jy::FrameBuffer* target(int width, int height) {
    Jy::FrameBuffer* buffer =
        context->addFrameBuffer(Jy::FrameBufferConfig{width, height, 0, Jy::kFrameBufferColorFormat, -1});
    // A null result lets the tests stop with ASSERT_NE.
    if (buffer == nullptr) return nullptr;
    context->setFrameBuffer(*buffer);
    graphics->setViewport(0, 0, width, height);
    return buffer;
  }
};

TEST(RenderTargetFilter, TheWholeTargetIsCoveredAndTheStatesAreLeftOff) {
  Fixture f;
  ASSERT_TRUE(f.context);
  Jy::RenderTargetFilters filters;
  filters.initialize(*f.context);
  Jy::RenderTargetFilter& coordinates =
      filters.add(bytes(kCoordinateFragment), static_cast<int>(sizeof(kCoordinateFragment) - 1), "main");
  ASSERT_NE(f.target(16, 16), nullptr);
  // Blue at alpha 0, so any pixel the filter leaves uncovered keeps alpha 0.
  glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Everything the filter must switch off, switched on through the cache.
  f.context->setDepthTest(true);
  f.context->setBlending(true);
  f.context->setFaceCulling_(Jy::FaceCulling::front);
  // 0x7 switches on attribute arrays 0, 1 and 2, which are checked one by one at 783.
  f.context->setVertexAttribArrayEnable(0x7);

  // The last four values are fractions of the target: 0, 0, 1, 1 covers all of it, and 0.5, 0.5,
  // 0.5, 0.5 covers the top-right quarter.
  coordinates.filter(*f.graphics, 0.0f, 0.0f, 1.0f, 1.0f);

  // Texture coordinates run from 0 at the bottom left to 1 at the top
  // right, one pixel centre in from each edge; nothing is left uncovered.
  const auto corner = pixelAt(0, 0);
  // The first pixel centre is 0.5 / 16 = 0.03125, about 8 of 255; the last is 15.5 / 16, about
  // 247.
  EXPECT_NEAR(corner[0], 8, 1);
  EXPECT_NEAR(corner[1], 8, 1);
  const auto opposite = pixelAt(15, 15);
  EXPECT_NEAR(opposite[0], 247, 1);
  EXPECT_NEAR(opposite[1], 247, 1);
  // Samples every fifth pixel, 0, 5, 10 and 15, on both axes.
  for (int y = 0; y < 16; y += 5) {
    for (int x = 0; x < 16; x += 5) EXPECT_EQ(pixelAt(x, y)[3], 255) << x << "," << y;
  }
  for (GLenum state : {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE}) EXPECT_FALSE(glIsEnabled(state)) << state;
  EXPECT_FALSE(f.context->depthTestEnabled);
  EXPECT_FALSE(f.context->blendingEnabled);
  EXPECT_FALSE(f.context->cullingEnabled);
  EXPECT_EQ(f.context->vertexAttribArrays, 0u);
  for (GLuint array = 0; array < 3; ++array) {
    GLint enabled = 1;
    glGetVertexAttribiv(array, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE) << array;
  }
  // The program went through the cache.
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(static_cast<std::uint32_t>(current), f.context->program);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // A part of the target: only the top-right quarter is drawn.
  glClear(GL_COLOR_BUFFER_BIT);
  coordinates.filter(*f.graphics, 0.5f, 0.5f, 0.5f, 0.5f);
  EXPECT_EQ(pixelAt(4, 4)[3], 0);
  EXPECT_EQ(pixelAt(12, 12)[3], 255);
  // The pixel at 8 has its centre at 8.5 / 16 = 0.53, which is 135 of 255.
  EXPECT_NEAR(pixelAt(8, 8)[0], 135, 1);  // the coordinate is the place: 8.5 / 16
}

TEST(RenderTargetFilters, EmptyFiltersHaveNoProgramAndTheSetIsDestroyedWhole) {
  Fixture f;
  ASSERT_TRUE(f.context);
  Jy::RenderTargetFilters filters;
  filters.initialize(*f.context);
  // The set's shared vertex shader is made by initialize and deleted by destroy.
  EXPECT_NE(filters.vertexShader().name(), 0u);
  Jy::RenderTargetFilter& copy = Jy::addNone(filters);
  const std::uint32_t copyProgram = copy.program.program();
  Jy::RenderTargetFilter& empty = Jy::addEmpty(filters);
  EXPECT_EQ(filters.count(), 2);
  EXPECT_EQ(empty.program.program(), 0u);
  EXPECT_EQ(empty.owner, nullptr);
  EXPECT_TRUE(empty.empty());
  // copy keeps its address and its program after a later add.
  EXPECT_EQ(&filters.filter(0), &copy);
  EXPECT_EQ(copy.program.program(), copyProgram);
  EXPECT_EQ(copy.owner, &filters);
  // An empty filter draws nothing at all.
  ASSERT_NE(f.target(4, 4), nullptr);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // A filter without a program leaves the cleared target untouched, at alpha 0.
  empty.filter(*f.graphics, 0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_EQ(pixelAt(1, 1)[3], 0);

  // Sixteen filters fit; the seventeenth stops.
  while (filters.count() < Jy::RenderTargetFilters::kMaxFilters) Jy::addEmpty(filters);
  EXPECT_FATAL(Jy::addEmpty(filters));

  filters.destroy();
  EXPECT_EQ(filters.count(), 0);
  // destroy deletes the programs its filters own along with the vertex shader.
  EXPECT_FALSE(glIsProgram(copyProgram));
  EXPECT_EQ(filters.vertexShader().name(), 0u);
}

// The float values a filter's program holds for a uniform.
std::array<float, 4> uniformValues(Jy::RenderTargetFilter& filter, const char* name) {
  // The location comes from GL, but the values come from the slots the program keeps, so the test
  // reads what was set and not what GL reports.
  const GLint location = glGetUniformLocation(filter.program.program(), name);
  for (std::int32_t i = 0; i < filter.program.floatCount(); ++i) {
    const auto& slot = filter.program.floatSlot(i);
    if (slot.location == location) return {slot.values[0], slot.values[1], slot.values[2], slot.values[3]};
  }
  // A uniform that was never set fails the test and yields zeros.
  ADD_FAILURE() << name << " not set";
  return {};
}

TEST(RenderTargetFilters, GaussianWeightsSumToTheAmountAndDeltasStepOneTexel) {
  Fixture f;
  ASSERT_TRUE(f.context);
  Jy::RenderTargetFilters filters;
  filters.initialize(*f.context);
  Jy::RenderTargetFilter& blur = Jy::addGaussianBlur_sep15x15(filters);
  // This single add leaves the set counting 2.
  EXPECT_EQ(filters.count(), 2);

  struct Case {
    float sigma;
    float amount;
    float centre;
  };
  double tail = 0.0;
  // tail adds exp(-i²/2) for i = 1 to 7, one side of the 15 taps at sigma 1; the normalised centre
  // is then 1 / (1 + 2·tail).
  for (int i = 1; i <= 7; ++i) tail += std::exp(-0.5 * i * i);
  // A centre of -1 means the centre is not checked for that case.
  const Case cases[] = {
      {1.0f, 1.0f, static_cast<float>(1.0 / (1.0 + 2.0 * tail))},
      {3.0f, 1.0f, -1.0f},
      {0.5f, 2.0f, -1.0f},
      {0.0f, 1.0f, 1.0f},  // no spread: the centre alone
  };
  for (const Case& c : cases) {
    Jy::setGaussianBlurSigma_s15tap(blur, c.sigma, c.amount);
    const auto w0 = uniformValues(blur, "weights0");
    const auto w1 = uniformValues(blur, "weights1");
    // weights0[0] is the centre tap; the other seven weights each stand for two taps, one on
    // either side, so 1 + 2 x 7 = 15.
    const float sum = w0[0] + 2.0f * (w0[1] + w0[2] + w0[3] + w1[0] + w1[1] + w1[2] + w1[3]);
    EXPECT_NEAR(sum, c.amount, 1e-5f) << c.sigma;
    if (c.centre >= 0.0f) {
      EXPECT_NEAR(w0[0], c.centre, 1e-6f) << c.sigma;
    }
    // Weights fall off away from the centre.
    EXPECT_GE(w0[0], w0[1]) << c.sigma;
    EXPECT_GE(w0[3], w1[0]) << c.sigma;
  }
  Jy::setGaussianBlurSigma_s15tap(blur, 1.0f, 1.0f);
  // 1 / (1 + 2·tail) comes to about 0.398942, the first case's centre again.
  EXPECT_NEAR(uniformValues(blur, "weights0")[0], 0.398942f, 1e-5f);

  // delta k holds (2k + 1) and (2k + 2) steps on one axis: with a step of 0.5, delta3 holds 7 x
  // 0.5 = 3.5 and 8 x 0.5 = 4.0 on x.
  Jy::setBlurHorizontalDeltas_s15tap(blur, 0.5f);
  EXPECT_EQ(uniformValues(blur, "delta0"), (std::array<float, 4>{0.5f, 0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(uniformValues(blur, "delta3"), (std::array<float, 4>{3.5f, 0.0f, 4.0f, 0.0f}));
  Jy::setBlurVerticalDeltas_s15tap(blur, 0.25f);
  // With a step of 0.25 on y, delta1 holds 3 and 4 steps and delta2 holds 5 and 6.
  EXPECT_EQ(uniformValues(blur, "delta1"), (std::array<float, 4>{0.0f, 0.75f, 0.0f, 1.0f}));
  EXPECT_EQ(uniformValues(blur, "delta2"), (std::array<float, 4>{0.0f, 1.25f, 0.0f, 1.5f}));
}

TEST(RenderTargetFilters, BoxFiltersAverageTheirSamples) {
  Fixture f;
  ASSERT_TRUE(f.context);
  struct Case {
    int side;  // of the checkered source, one texel per square
    bool four;
  };
  // A 2 x 2 checkerboard for the 2 x 2 box, and 4 x 4 for the 4 x 4 box; each is half white and
  // half black.
  for (const Case c : {Case{2, false}, Case{4, true}}) {
    Jy::FrameBuffer* source = f.target(c.side, c.side);
    ASSERT_NE(source, nullptr);
    glEnable(GL_SCISSOR_TEST);
    for (int y = 0; y < c.side; ++y) {
      for (int x = 0; x < c.side; ++x) {
        glScissor(x, y, 1, 1);
        // Texels with an even x + y are white, the others black.
        const float level = (x + y) % 2 == 0 ? 1.0f : 0.0f;
        glClearColor(level, level, level, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
      }
    }
    glDisable(GL_SCISSOR_TEST);
    Jy::RenderTargetFilters filters;
    filters.initialize(*f.context);
    // Half a texel of the source, in texture coordinates.
    const float half = 0.5f / static_cast<float>(c.side);
    Jy::RenderTargetFilter& box =
        c.four ? Jy::addBoxFilter_4x4(filters, half, half) : Jy::addBoxFilter_2x2(filters, half, half);
    // The source's colour texture is sampled by the box program.
    box.program.setParameterw("TextureSampler", source->colorTexture());
    // The 1 x 1 target becomes current, so the single pixel drawn holds the box's average.
    ASSERT_NE(f.target(1, 1), nullptr);
    box.filter(*f.graphics, 0.0f, 0.0f, 1.0f, 1.0f);
    // Half white and half black average to 0.5, which is 128 of 255.
    EXPECT_NEAR(pixelAt(0, 0)[0], 128, 1) << c.side;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

}  // namespace
