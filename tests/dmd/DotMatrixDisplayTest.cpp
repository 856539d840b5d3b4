/*
 * Tests DotMatrixDisplay on a GL fixture. A display turns the device's present buffer into texels
 * through the palette, using a block of dots whose size follows the size class. It draws a border
 * and a ring around the dot area and alternates between two textures on each refresh. A frame
 * composed from real font and movie files must match a golden text file and read back through a
 * minimal material's sampler. The fixture builds one device per test with standard palette 0, and
 * `display` adds and initializes displays on the GL context.
 */
#include "dmd/DotMatrixDisplay.h"

#include <GLES2/gl2.h>

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixFont.h"
#include "dmd/DotMatrixMovie.h"
#include "dmd/DotMatrixPalette.h"
#include "dmd/DotMatrixText.h"
#include "dmd/GameServices.h"
#include "jy/base/Fatal.h"
#include "jy/load/LoadRepository.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/FrameBuffer.h"
#include "tests/dmd/DotMatrixTestSupport.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/GlTestSupport.h"
#include "tests/support/TextureFixtures.h"

namespace {

class DotMatrixDisplayTest : public JyTest::GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    Jy::bitmapRepository.updateBitmapManagers();
  }
  void TearDown() override {
    dotMatrixLoadRepository().removeAll();
    // The device first: its displays hold the registered textures.
    device.reset();
    GlFixture::TearDown();
    // The arena is released last, after GL and the device are gone.
    DmdTest::DotMatrixTest::releaseArena();
  }

  // A device with palette 0 and a display of the size class on the context.
  DotMatrixDisplay& display(std::int32_t sizeClass) {
    // The device is made once per test; later calls add displays to the same device.
    if (!device) {
      device = std::make_unique<DotMatrixDevice>();
      palette = device->createPalette();
      palette->selectStandard(0);
      device->setPalette(palette);
    }
    DotMatrixDisplay* made = device->createDisplay();
    // Refreshed between creating the display and initializing it on the context.
    Jy::bitmapRepository.updateBitmapManagers();
    made->initialize(*context, sizeClass);
    return *made;
  }

  std::unique_ptr<DotMatrixDevice> device;
  DotMatrixPalette* palette = nullptr;
};

// The texel of dot (c, r) at block offset (bx, by).
std::uint16_t dotTexel(const DotMatrixDisplay& d, std::int32_t c, std::int32_t r, std::int32_t bx = 0,
                       std::int32_t by = 0) {
  const std::int32_t k = d.blockSize();
  // Dots start at offset 3, past the two border texels and the one ring texel the frame test
  // checks.
  return d.texel(3 + k * c + bx, 3 + k * r + by);
}

TEST_F(DotMatrixDisplayTest, EachSizeClassDrawsItsDotBlocksFromThePalette) {
  DotMatrixDisplay& one = display(1);
  DotMatrixDisplay& two = display(2);
  DotMatrixDisplay& three = display(3);
  device->clearPresentBuffer(0);
  // Dot 0 has value 2, the last dot value 1 and all others 0.
  device->presentBuffer()[0] = 2;
  device->presentBuffer()[DotMatrixDevice::kBufferSize - 1] = 1;
  for (DotMatrixDisplay* d : {&one, &two, &three}) d->refresh(device->presentBuffer(), *palette);
  // Class 1: shade 3 of the dot's level.
  EXPECT_EQ(dotTexel(one, 1, 0), 0x000C);
  EXPECT_EQ(dotTexel(one, 0, 0), 0x990C);
  EXPECT_EQ(dotTexel(one, 127, 31), 0x330C);
  // Class 2, a lit dot: 0xFF0F 0x990D / 0x990D 0x330C.
  EXPECT_EQ(dotTexel(two, 0, 0, 0, 0), 0xFF0F);
  EXPECT_EQ(dotTexel(two, 0, 0, 1, 0), 0x990D);
  EXPECT_EQ(dotTexel(two, 0, 0, 0, 1), 0x990D);
  EXPECT_EQ(dotTexel(two, 0, 0, 1, 1), 0x330C);
  EXPECT_EQ(dotTexel(two, 1, 0, 0, 0), 0x330F);
  // Class 3: shades 2 1 2 / 1 0 1 / 2 1 2.
  const std::uint16_t lit[9] = {0x330C, 0x990D, 0x330C, 0x990D, 0xFF0F, 0x990D, 0x330C, 0x990D, 0x330C};
  for (std::int32_t i = 0; i < 9; ++i) EXPECT_EQ(dotTexel(three, 0, 0, i % 3, i / 3), lit[i]) << i;
  // The centre of the last dot, which has value 1.
  EXPECT_EQ(dotTexel(three, 127, 31, 1, 1), 0x990F);
  // Past the last dot: the ring, then the border.
  EXPECT_EQ(three.texel(3 + 384, 3 + 96), 0x000A);
  EXPECT_EQ(three.texel(3 + 384 + 1, 3 + 96 + 1), 0x000F);
}

TEST_F(DotMatrixDisplayTest, TheFrameAroundTheDotsIsDrawnOnceAndStays) {
  for (const std::int32_t sizeClass : {1, 2, 3, 7}) {
    SCOPED_TRACE(sizeClass);
    DotMatrixDisplay& d = display(sizeClass);
    const std::int32_t k = d.blockSize();
    // Class 7 falls back to a block size of 3.
    EXPECT_EQ(k, sizeClass == 7 ? 3 : sizeClass);
    const std::int32_t w = 128 * k;
    const std::int32_t h = 32 * k;
    device->clearPresentBuffer(2);
    // Three refreshes draw both textures and reuse one, and the frame must still be intact.
    for (std::int32_t i = 0; i < 3; ++i) d.refresh(device->presentBuffer(), *palette);
    for (std::int32_t y = 0; y < DotMatrixDisplay::kTextureHeight; ++y) {
      for (std::int32_t x = 0; x < DotMatrixDisplay::kTextureWidth; ++x) {
        // For k = 1, w = 128: border at x < 2 and x in 132..133, ring at 2 and 131, dots at
        // 3..130, and 0 from 134 on.
        const bool outside = x >= w + 6 || y >= h + 6;
        const bool border = !outside && (x < 2 || y < 2 || x >= w + 4 || y >= h + 4);
        const bool ring = !outside && !border && (x == 2 || y == 2 || x == w + 3 || y == h + 3);
        if (outside) {
          ASSERT_EQ(d.texel(x, y), 0) << x << "," << y;
        } else if (border) {
          ASSERT_EQ(d.texel(x, y), 0x000F) << x << "," << y;
        } else if (ring) {
          ASSERT_EQ(d.texel(x, y), 0x000A) << x << "," << y;
        } else {
          // Every dot lit: no texel of the dot area is transparent.
          ASSERT_NE(d.texel(x, y) & 0xF, 0) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(DotMatrixDisplayTest, RefreshesAlternateTexturesAndReplaceTexelsInPlace) {
  DotMatrixDisplay& d = display(1);
  EXPECT_EQ(d.currentTextureIndex(), 0);
  // GL names taken before any refresh, to show later refreshes keep the same textures.
  const std::uint32_t names[2] = {JyTest::glNameOn(*context, d.texture(0)),
                                  JyTest::glNameOn(*context, d.texture(1))};
  ASSERT_NE(names[0], 0u);
  ASSERT_NE(names[1], 0u);
  EXPECT_NE(d.texture(0).index, -1);
  // Each texture is registered with the bitmap repository at its own index.
  EXPECT_EQ(Jy::bitmapRepository.texture(d.texture(1).index), &d.texture(1));

  device->clearPresentBuffer(2);
  // Each refresh flips the current texture: 0, then 1, then 0.
  d.refresh(device->presentBuffer(), *palette);
  EXPECT_EQ(d.currentTextureIndex(), 1);
  EXPECT_EQ(&d.currentTexture(), &d.texture(1));
  device->clearPresentBuffer(0);
  d.refresh(device->presentBuffer(), *palette);
  EXPECT_EQ(d.currentTextureIndex(), 0);
  // Texture 1 kept the lit frame, texture 0 took the unlit one.
  EXPECT_EQ(texel(names[1], 3, 3), 0xCC999900u);
  EXPECT_EQ(texel(names[0], 3, 3), 0xCC000000u);
  // (0, 0) lies in the border and (2, 2) in the ring, read back from GL as 32-bit values.
  EXPECT_EQ(texel(names[0], 0, 0), 0xFF000000u);
  EXPECT_EQ(texel(names[0], 2, 2), 0xAA000000u);
  // Unchanged names show the texels were replaced in place and no new textures were made.
  EXPECT_EQ(JyTest::glNameOn(*context, d.texture(0)), names[0]);
  EXPECT_EQ(JyTest::glNameOn(*context, d.texture(1)), names[1]);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Removal deletes both GL textures and clears their names.
  d.removeFrom();
  EXPECT_EQ(glIsTexture(names[0]), GL_FALSE);
  EXPECT_EQ(glIsTexture(names[1]), GL_FALSE);
  EXPECT_EQ(JyTest::glNameOn(*context, d.texture(0)), 0u);
  // Without its GL textures a refresh only draws the image.
  d.refresh(device->presentBuffer(), *palette);
  // Initializing again makes new textures and resets the current index to 0.
  d.initialize(*context, 2);
  EXPECT_NE(JyTest::glNameOn(*context, d.texture(0)), 0u);
  EXPECT_EQ(d.currentTextureIndex(), 0);
  d.refresh(device->presentBuffer(), *palette);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A material with one sampler parameter drawing a texture over the whole
// viewport: what the dot-matrix effect materials do with "textureSampler".
class SamplerMaterial {
 public:
  // The vertex stage maps the quad's -1..1 positions to uv 0..1, so the texture covers the whole
  // viewport.
  explicit SamplerMaterial(const char* samplerName) {
    const std::string vertex =
        "attribute vec2 position;\nvarying vec2 uv;\nvoid main() {\n"
        "  uv = position * 0.5 + 0.5;\n  gl_Position = vec4(position, 0.0, 1.0);\n}\n";
    const std::string fragment = std::string("precision mediump float;\nuniform sampler2D ") + samplerName +
                                 ";\nvarying vec2 uv;\nvoid main() { gl_FragColor = texture2D(" +
                                 samplerName + ", uv); }\n";
    std::string log;
    program_ = HostTest::buildProgram(vertex.c_str(), fragment.c_str(), log);
    EXPECT_NE(program_, 0u) << log;
  }
  ~SamplerMaterial() { glDeleteProgram(program_); }

  // The uniform location serves as the parameter index. A missing uniform is fatal, which the last
  // check of this file relies on.
  std::int32_t getParameterIndexByName(const char* name) const {
    const GLint location = glGetUniformLocation(program_, name);
    if (location < 0) JY_FATAL("material parameter missing");
    return location;
  }
  void setParameterValue(std::int32_t index, Jy::PlaneTexture& texture) {
    sampler_ = index;
    texture_ = &texture;
  }
  // Binds the texture to unit 0, points the sampler at unit 0 and draws a two-triangle strip.
  void draw(Jy::GraphicsContext& context) const {
    context.useProgram(program_);
    context.bindTexture(0, JyTest::glNameOn(context, *texture_));
    glUniform1i(sampler_, 0);
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glEnableVertexAttribArray(0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
  }
  const Jy::PlaneTexture* texture() const { return texture_; }

 private:
  GLuint program_ = 0;
  std::int32_t sampler_ = -1;
  Jy::PlaneTexture* texture_ = nullptr;
};

// Reads a whole file as bytes.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps only lines framed by '|' and strips the bars, so other lines in the golden file are
// ignored.
std::vector<std::string> goldenRows(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::vector<std::string> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() >= 2 && line.front() == '|' && line.back() == '|')
      rows.push_back(line.substr(1, line.size() - 2));
  }
  return rows;
}

TEST_F(DotMatrixDisplayTest, AComposedFrameReadsBackFromItsTextureThroughTheMaterialsSampler) {
  JyTest::FakeFileSystem files;
  files.put("demo/dotmatrix/font5x7.dmf", fileBytes(DMD_CONTENT_DIR "/font5x7.dmf"));
  files.put("demo/dotmatrix/ball.dmm", fileBytes(DMD_CONTENT_DIR "/ball.dmm"));
  DotMatrixDisplay& d = display(1);
  device->setFolder("demo/dotmatrix/");
  DotMatrixFont* font = device->createFont("font5x7.dmf", 1, 3, 0);
  DotMatrixMovie* ball = device->createMovie("ball.dmm", 25.0f);
  ASSERT_TRUE(dotMatrixLoadRepository().load_(nullptr, true));
  ASSERT_EQ(ball->frameCount(), 6);

  // The movie two frames on, under three lines of text, the last clipped.
  ball->playForward(0);
  // 0.08 s at 25 frames per second is 2 frames, the "two frames on" above.
  device->process(0.08f);
  device->clearPresentBuffer(0);
  device->drawImage(*ball->imageOnShow(), 100, 22, 0, 0, DotMatrixDevice::kWidth, DotMatrixDevice::kHeight);
  DotMatrixText text;
  const char* lines[] = {"PINBALL", "SCORE 1,250", "BALL 3 OF 3"};
  for (std::int32_t i = 0; i < 3; ++i) {
    Jy::Ucs2 units;
    units.set(lines[i], static_cast<std::int32_t>(std::strlen(lines[i])));
    font->getText(text, units);
    // The third line is clipped at width 40.
    device->drawText(text, 2, 2 + 10 * i, 0, 0, i == 2 ? 40 : DotMatrixDevice::kWidth,
                     DotMatrixDevice::kHeight);
  }
  EXPECT_EQ(DmdTest::bufferRows(device->presentBuffer()),
            goldenRows(DMD_TEST_SOURCE_DIR "/golden/compose.txt"));

  d.refresh(device->presentBuffer(), *palette);
  SamplerMaterial material(DotMatrixDisplay::kSamplerName);
  // Hands the current texture to the material's sampler parameter.
  d.setOnMaterial(material);
  EXPECT_EQ(material.texture(), &d.currentTexture());

  // A target the size of the texture, so pixels map one to one.
  Jy::FrameBuffer* target = context->addFrameBuffer(Jy::FrameBufferConfig{
      DotMatrixDisplay::kTextureWidth, DotMatrixDisplay::kTextureHeight, 0, Jy::kFrameBufferColorFormat, -1});
  ASSERT_NE(target, nullptr);
  // Making the target bound GL objects behind the context's back.
  context->syncCachedStates();
  glBindFramebuffer(GL_FRAMEBUFFER, target->frameBuffer());
  glViewport(0, 0, DotMatrixDisplay::kTextureWidth, DotMatrixDisplay::kTextureHeight);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  material.draw(*context);
  // Four bytes per pixel for GL_RGBA with GL_UNSIGNED_BYTE.
  std::vector<std::uint8_t> rgba(std::size_t{DotMatrixDisplay::kTextureWidth} *
                                 DotMatrixDisplay::kTextureHeight * 4);
  glReadPixels(0, 0, DotMatrixDisplay::kTextureWidth, DotMatrixDisplay::kTextureHeight, GL_RGBA,
               GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Texture row 0 (the image's top) was drawn at the bottom of the target,
  // which glReadPixels returns first: the rows come back in image order.
  const auto at = [&rgba](std::int32_t x, std::int32_t y) {
    const std::uint8_t* p =
        rgba.data() + (std::size_t(y) * DotMatrixDisplay::kTextureWidth + std::size_t(x)) * 4;
    return std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
  };
  // Expected colours indexed by a dot's value in the present buffer, 0 to 2.
  const std::array<std::uint8_t, 4> byValue[3] = {
      {0x00, 0x00, 0x00, 0xCC}, {0x33, 0x33, 0x00, 0xCC}, {0x99, 0x99, 0x00, 0xCC}};
  for (std::int32_t r = 0; r < DotMatrixDevice::kHeight; ++r) {
    for (std::int32_t c = 0; c < DotMatrixDevice::kWidth; ++c) {
      ASSERT_EQ(at(3 + c, 3 + r), byValue[device->presentBuffer()[r * DotMatrixDevice::kWidth + c]])
          << c << "," << r;
    }
  }
  // A border texel, a ring texel and a texel outside the frame.
  EXPECT_EQ(at(0, 0), (std::array<std::uint8_t, 4>{0x00, 0x00, 0x00, 0xFF}));
  EXPECT_EQ(at(2, 2), (std::array<std::uint8_t, 4>{0x00, 0x00, 0x00, 0xAA}));
  EXPECT_EQ(at(200, 100), (std::array<std::uint8_t, 4>{0x00, 0x00, 0x00, 0x00}));

  // A material without the sampler stops the program.
  SamplerMaterial other("otherSampler");
  // A material without the display's sampler name fails its parameter lookup.
  EXPECT_FATAL(d.setOnMaterial(other));
}

}  // namespace
