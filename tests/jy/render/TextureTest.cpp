/*
 * Exercises texture sizes and the GL upload path of plane and cube textures against the fixture's
 * real GL ES context, with GlRecorder logging GL calls while one is alive. registered builds a
 * filled plane texture and adds it to the bitmap repository, which gives it the index that upload
 * needs for its per-context slot. Each upload is paired with a removeFrom, so every context's use
 * count returns to zero between cases. texel and glNameOn read back what GL holds, and
 * drawnThroughAQuad renders a texture into an 8 x 8 framebuffer of its own so that sampled results
 * can be compared.
 */
#include "jy/render/Texture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jy/load/FakeFileSystem.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/GlRecorder.h"
#include "tests/support/TextureFixtures.h"
#include "tools/jyt/JytWriter.h"

namespace {

using TextureTest = JyTest::GlFixture;
using Jy::PixelFormat;
using JyTest::GlRecorder;

// A registered plane texture of that shape, its array filled with `fill`.
Jy::SharedPointer<Jy::PlaneTexture> registered(std::int32_t w, std::int32_t h, PixelFormat format,
                                               std::int32_t levels, std::uint8_t fill = 0x80) {
  Jy::SharedPointer<Jy::PlaneTexture> texture(new Jy::PlaneTexture());
  EXPECT_NE(texture->createPixels(w, h, format, levels), nullptr);
  std::memset(texture->pixels, fill, static_cast<std::size_t>(texture->pixelsSizeInBytes()));
  // Adding to the repository comes after filling, and it is what gives the texture the index that
  // upload needs.
  Jy::bitmapRepository.add(*texture, true);
  return texture;
}

// Builds the string GlRecorder logs for a min-filter call, with the filter passed as a float as
// glTexParameterf takes it.
std::string minFilter(GLenum filter) {
  return GlRecorder::call("glTexParameterf", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                          static_cast<float>(filter));
}

TEST(PixelFormats, LevelAndArraySizesFollowTheFormat) {
  struct Case {
    std::int32_t w, h;
    PixelFormat format;
    std::int32_t levels;
    std::int64_t bytes;
  };
  // DXT1 uses 8 bytes per 4 x 4 block and DXT5 uses 16. A level smaller than a block still takes a
  // whole block, so 1 x 1 DXT1 is 8 bytes, and the 256 x 256 chain ends with three 8-byte levels
  // (4, 2 and 1 texels wide). A texture with 0 levels takes 0 bytes.
  const Case cases[] = {
      {1, 1, PixelFormat::Dxt1, 1, 8},
      // Blocks are counted rounding up: every texel is covered.
      {6, 6, PixelFormat::Dxt1, 1, 32},
      {8, 4, PixelFormat::Dxt5, 2, 16 * 2 + 16},
      {256, 256, PixelFormat::Dxt1, 9, 32768 + 8192 + 2048 + 512 + 128 + 32 + 8 + 8 + 8},
      {4, 4, PixelFormat::Pvrtc4Rgba, 1, 32},
      {8, 8, PixelFormat::Pvrtc2Rgb, 1, 16},
      {2, 2, PixelFormat::Pvrtc2Rgb, 1, 1},
      {5, 3, PixelFormat::R8G8B8, 1, 45},
      {4, 2, PixelFormat::R8G8B8A8, 3, 32 + 8 + 4},
      {16, 16, PixelFormat::R8G8B8A8, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " format " +
                 std::to_string(static_cast<int>(c.format)));
    // Each size must also equal sizeInMainMemory while the pixels are held; freeing them drops
    // that to 0.
    Jy::PlaneTexture texture;
    ASSERT_NE(texture.createPixels(c.w, c.h, c.format, c.levels), nullptr);
    EXPECT_EQ(texture.pixelsSizeInBytes(), c.bytes);
    EXPECT_EQ(texture.sizeInMainMemory(), c.bytes);
    texture.freeFromMainMemory();
    EXPECT_EQ(texture.sizeInMainMemory(), 0);
  }
  Jy::CubeTexture cube;
  ASSERT_NE(cube.createPixels(4, PixelFormat::Dxt1, 3), nullptr);
  // Level 2 of a size-4 cube is 1 x 1, one 8-byte block. A face's three levels take 8 + 8 + 8 = 24
  // bytes, and the six faces 144.
  EXPECT_EQ(cube.pixelsSizeInBytes_face(2), 8);
  EXPECT_EQ(cube.pixelsSizeInBytes_face(), 24);
  EXPECT_EQ(cube.sizeInMainMemory(), 6 * 24);
  // The tables are indexed by a format's numeric value, so these checks tie particular enumerator
  // positions to their entries.
  EXPECT_EQ(Jy::pixelSizeInBitsTable[41], 2);
  EXPECT_EQ(Jy::hasAlphaChannelTable[30], 1);
  EXPECT_EQ(Jy::hasAlphaChannelTable[28], 0);
}

TEST(PixelFormats, CreatePixelsRefusesShapesNoFileMayHave) {
  struct Case {
    std::int32_t w, h;
    PixelFormat format;
    std::int32_t levels;
    std::int64_t bytes;
  };
  // Refused inputs: a zero or negative side, a side over 16384, more levels than the full chain (a
  // 4 x 4 texture has 3), negative levels, a format outside the enumeration or None, and a
  // caller-supplied size of 63 bytes where a 4 x 4 RGBA level needs 64.
  const Case cases[] = {
      {0, 1, PixelFormat::R8G8B8A8, 1, 0},        {1, 0, PixelFormat::R8G8B8A8, 1, 0},
      {16385, 1, PixelFormat::R8G8B8A8, 1, 0},    {-3, 2, PixelFormat::R8G8B8A8, 1, 0},
      {4, 4, PixelFormat::R8G8B8A8, 4, 0},        {4, 4, PixelFormat::R8G8B8A8, -1, 0},
      {4, 4, static_cast<PixelFormat>(90), 1, 0}, {4, 4, PixelFormat::None, 1, 0},
      {4, 4, PixelFormat::R8G8B8A8, 1, 63},
  };
  for (const Case& c : cases) {
    Jy::PlaneTexture texture;
    EXPECT_EQ(texture.createPixels(c.w, c.h, c.format, c.levels, c.bytes), nullptr) << c.w << " " << c.levels;
    // After a refusal the format is still None.
    EXPECT_EQ(texture.format, PixelFormat::None);
  }
  Jy::CubeTexture cube;
  EXPECT_EQ(cube.createPixels(16385, PixelFormat::Dxt1, 1), nullptr);
  // A size-4 cube also allows at most 3 levels.
  EXPECT_EQ(cube.createPixels(4, PixelFormat::Dxt1, 4), nullptr);
  // A caller's larger array is taken as asked.
  Jy::PlaneTexture texture;
  ASSERT_NE(texture.createPixels(4, 4, PixelFormat::R8G8B8A8, 1, 100), nullptr);
  // pixelsSizeInBytes reports what the shape needs, 64 bytes, not the 100 that were allocated.
  EXPECT_EQ(texture.pixelsSizeInBytes(), 64);
}

TEST_F(TextureTest, TheMinFilterAsksForEveryLevelOfAPowerOfTwo) {
  struct Case {
    std::int32_t w, h;
    PixelFormat format;
    std::int32_t levels;
    GLenum filter;
    bool clamped;
  };
  // 256 x 256 or 256 x 128 with all 9 levels down to 1 x 1 gets a trilinear min filter; one level
  // short gets plain linear. 300 x 200 is not a power of two and gets clamp-to-edge wrapping,
  // which GL ES 2 requires for such textures to sample. The other cases set no wrap mode.
  const Case cases[] = {
      {256, 256, PixelFormat::Dxt1, 9, GL_LINEAR_MIPMAP_LINEAR, false},
      {256, 256, PixelFormat::Dxt1, 8, GL_LINEAR, false},
      {256, 128, PixelFormat::R8G8B8A8, 9, GL_LINEAR_MIPMAP_LINEAR, false},
      {256, 128, PixelFormat::R8G8B8A8, 8, GL_LINEAR, false},
      {300, 200, PixelFormat::R8G8B8A8, 1, GL_LINEAR, true},
      {1, 1, PixelFormat::R8G8B8A8, 1, GL_LINEAR, false},
  };
  // The DXT1 cases reach glCompressedTexImage2D only when the context offers S3TC, and the count
  // check below depends on that.
  ASSERT_TRUE(context->hasS3tc());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + std::to_string(c.levels));
    auto texture = registered(c.w, c.h, c.format, c.levels);
    GlRecorder recorder;
    texture->upload(*context, false);
    EXPECT_EQ(recorder.named("glTexParameterf"),
              (std::vector<std::string>{minFilter(c.filter),
                                        GlRecorder::call("glTexParameterf", GL_TEXTURE_2D,
                                                         GL_TEXTURE_MAG_FILTER, float{GL_LINEAR})}));
    const std::vector<std::string> clamp = {
        GlRecorder::call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE),
        GlRecorder::call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE)};
    std::vector<std::string> wraps;
    // Wrap calls are picked out by their enum value appearing in the recorded string, which keeps
    // other glTexParameteri calls, such as anisotropy, out of the comparison.
    for (const std::string& call : recorder.named("glTexParameteri")) {
      if (call.find(std::to_string(GL_TEXTURE_WRAP_S)) != std::string::npos ||
          call.find(std::to_string(GL_TEXTURE_WRAP_T)) != std::string::npos)
        wraps.push_back(call);
    }
    EXPECT_EQ(wraps, c.clamped ? clamp : std::vector<std::string>{});
    // One image call per level in the array.
    EXPECT_EQ(recorder.count(c.format == PixelFormat::Dxt1 ? "glCompressedTexImage2D" : "glTexImage2D"),
              c.levels);
    // Balances the upload, so the next case starts with no GL texture held.
    texture->removeFrom(*context);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, LevelsAboveTheLargestSizeAreSkippedAndAnisotropyNeedsItsExtension) {
  // 4096 x 4096 DXT1 with 13 levels is the full chain, and the recorder makes GL report a maximum
  // texture size of 2048.
  auto texture = registered(4096, 4096, PixelFormat::Dxt1, 13);
  Jy::SharedPointer<Jy::PlaneTexture> small = registered(4, 4, PixelFormat::R8G8B8A8, 1);
  GlRecorder recorder;
  recorder.answerInteger(GL_MAX_TEXTURE_SIZE, 2048);
  texture->upload(*context, true);
  const std::vector<std::string> levels = recorder.named("glCompressedTexImage2D");
  // Level 0 is skipped and the remaining 12 are renumbered from GL level 0. The first is 2048 x
  // 2048 at half a byte per texel; the last is level 11, 1 x 1, as one 8-byte block.
  ASSERT_EQ(levels.size(), 12u);
  EXPECT_EQ(levels.front(),
            GlRecorder::call("glCompressedTexImage2D", GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
                             2048, 2048, 0, 2048 * 2048 / 2, static_cast<const void*>(texture.get())));
  EXPECT_EQ(levels.back(),
            GlRecorder::call("glCompressedTexImage2D", GL_TEXTURE_2D, 11, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 1,
                             1, 0, 8, static_cast<const void*>(texture.get())));
  // Passing true to upload freed the main-memory pixels once they were uploaded.
  EXPECT_EQ(texture->pixels, nullptr);
  texture->removeFrom(*context);

  for (const bool offered : {false, true}) {
    // A context reads the extension string when it is built, so a fresh context is made after each
    // answer.
    recorder.answerExtensions(offered ? "GL_OES_mapbuffer GL_EXT_texture_filter_anisotropic" : "");
    Jy::Display otherDisplay{Jy::DisplayConfig{4, 4}};
    Jy::GraphicsContext other(otherDisplay);
    recorder.clear();
    small->upload(other, false);
    const std::string anisotropy =
        GlRecorder::call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 2);
    const std::vector<std::string> calls = recorder.named("glTexParameteri");
    // Anisotropy 2 is set only when the extension is offered; without it, no such call is made.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), anisotropy), offered ? 1 : 0);
    small->removeFrom(other);
  }
}

TEST_F(TextureTest, TightRowsUploadWithAnUnpackAlignmentOfOne) {
  // 5 RGB texels make 15-byte rows, which are not a multiple of GL's default unpack alignment of
  // 4.
  std::vector<std::uint8_t> pixels(5 * 3 * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 5);
  Jy::SharedPointer<Jy::PlaneTexture> rgb(new Jy::PlaneTexture());
  ASSERT_TRUE(JyTest::fillPixels(*rgb, 5, 3, PixelFormat::R8G8B8, pixels.data()));
  Jy::bitmapRepository.add(*rgb, true);
  GlRecorder recorder;
  rgb->upload(*context, false);
  // Alignment 1 is set for the tight rows and 4 is put back afterwards, so later uploads see GL's
  // default.
  EXPECT_EQ(recorder.named("glPixelStorei"),
            (std::vector<std::string>{GlRecorder::call("glPixelStorei", GL_UNPACK_ALIGNMENT, 1),
                                      GlRecorder::call("glPixelStorei", GL_UNPACK_ALIGNMENT, 4)}));
  // The last texel of the last row: read from where the array has it.
  const std::uint8_t* last = &pixels[(2 * 5 + 4) * 3];
  // Texel (4, 2) starts at byte (2 * 5 + 4) * 3 = 42. texel returns it packed as alpha, red,
  // green, blue from the high byte down, with alpha forced to 0xFF for RGB.
  EXPECT_EQ(texel(JyTest::glNameOn(*context, *rgb), 4, 2),
            0xFF000000u | std::uint32_t{last[0]} << 16 | std::uint32_t{last[1]} << 8 | last[2]);
  rgb->removeFrom(*context);
}

TEST_F(TextureTest, SmallPvrtcLevelsReachGlPaddedToItsMinimum) {
  // 8 x 8 PVRTC 2-bit: the array holds 16 + 4 + 1 + 0 bytes; GL wants at
  // least 16 x 8 pixels' worth (32 bytes) of every level.
  auto texture = registered(8, 8, PixelFormat::Pvrtc2Rgba, 4);
  // At 2 bits per texel, the 8 x 8, 4 x 4 and 2 x 2 levels take 16, 4 and 1 bytes, and 1 x 1
  // rounds down to 0.
  ASSERT_EQ(texture->pixelsSizeInBytes(), 16 + 4 + 1 + 0);
  GlRecorder recorder;
  recorder.answerExtensions("GL_IMG_texture_compression_pvrtc");
  Jy::Display otherDisplay{Jy::DisplayConfig{4, 4}};
  // The context is built after the PVRTC extension is answered, so it reports PVRTC support.
  Jy::GraphicsContext other(otherDisplay);
  ASSERT_TRUE(other.hasPvrtc());
  recorder.clear();
  texture->upload(other, false);
  std::vector<std::string> expected;
  for (int level = 0; level < 4; ++level) {
    expected.push_back(GlRecorder::call("glCompressedTexImage2D", GL_TEXTURE_2D, level,
                                        GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 8 >> level, 8 >> level, 0, 32,
                                        static_cast<const void*>(texture.get())));
  }
  // Mesa has no PVRTC: what counts is what GL was given.
  EXPECT_EQ(recorder.named("glCompressedTexImage2D"), expected);
  texture->removeFrom(other);
  // The PVRTC calls set GL errors here; they are drained so the checks below start with none
  // pending.
  while (glGetError() != GL_NO_ERROR) {
  }
  // Without the extension such a texture shows the missing texture.
  texture->upload(*context, false);
  // On a context without PVRTC, this format uploads the missing-texture image instead of its own
  // data.
  EXPECT_EQ(texel(JyTest::glNameOn(*context, *texture), 0, 0), 0xFFFF00FFu);
  texture->removeFrom(*context);
}

TEST_F(TextureTest, HoldersShareOneGlTexturePerContext) {
  const std::uint8_t texels[16] = {0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 1, 2, 3, 4};
  Jy::SharedPointer<Jy::PlaneTexture> texture(new Jy::PlaneTexture());
  ASSERT_TRUE(JyTest::fillPixels(*texture, 2, 2, PixelFormat::R8G8B8A8, texels));
  EXPECT_FATAL(texture->upload(*context, false));  // no repository index, no slot
  Jy::bitmapRepository.add(*texture, true);
  texture->upload(*context, false);
  const std::uint32_t name = JyTest::glNameOn(*context, *texture);
  ASSERT_NE(name, 0u);
  EXPECT_EQ(texture->uploadedContexts, 1);
  // Row 0 of the array is GL's row 0.
  EXPECT_EQ(texel(name, 0, 0), 0xFFFF0000u);
  // Bytes FF 00 00 FF read back as 0xFFFF0000, and texel (1, 1), bytes 1, 2, 3, 4 as R, G, B, A,
  // as 0x04010203: alpha moves to the top byte.
  EXPECT_EQ(texel(name, 1, 1), 0x04010203u);
  // A second holder: the same GL texture; the flag frees the pixels even so.
  texture->upload(*context, true);
  EXPECT_EQ(JyTest::glNameOn(*context, *texture), name);
  // The slot counts uploads per context, two here, so the GL texture survives one removeFrom.
  EXPECT_EQ(context->bitmapManager().slot(texture->index).uploadCount, 2);
  EXPECT_EQ(texture->pixels, nullptr);
  texture->removeFrom(*context);
  // After the first removeFrom the count is 1 and the GL name still exists; the second removeFrom
  // deletes it and clears both the name and the context count.
  EXPECT_EQ(glIsTexture(name), GL_TRUE);
  texture->removeFrom(*context);
  EXPECT_EQ(glIsTexture(name), GL_FALSE);
  EXPECT_EQ(JyTest::glNameOn(*context, *texture), 0u);
  EXPECT_EQ(texture->uploadedContexts, 0);
  texture->removeFrom(*context);  // nothing left to release
  EXPECT_EQ(context->bitmapManager().slot(texture->index).uploadCount, 0);
}

TEST_F(TextureTest, FormatsGlCannotTakeHereShowTheMissingTexture) {
  // ETC1 and CTR files load but do not go to GL ES here; A8R8G8B8 neither.
  // Each is noted among the run's missing textures, by its name.
  Jy::bitmapRepository.missingTextures().clear();
  // Each format is registered at 8 x 8 with one level.
  for (const PixelFormat format : {PixelFormat::Etc1, PixelFormat::R8G8B8_Ctr, PixelFormat::A8R8G8B8}) {
    auto texture = registered(8, 8, format, 1);
    // The name carries the format's number, so each of the three formats records its own entry,
    // which the count of 3 below relies on.
    texture->name.format("format%n.jyt", static_cast<std::int32_t>(format));
    texture->upload(*context, false);
    EXPECT_TRUE(Jy::bitmapRepository.missingTextures().contains(texture->name));
    const std::uint32_t name = JyTest::glNameOn(*context, *texture);
    ASSERT_NE(name, 0u);
    // Texels (0, 0) and (4, 0) of the missing-texture image hold different colours.
    EXPECT_EQ(texel(name, 0, 0), 0xFFFF00FFu);
    EXPECT_EQ(texel(name, 4, 0), 0xFF000000u);
    texture->removeFrom(*context);
  }
  EXPECT_EQ(Jy::bitmapRepository.missingTextures().count(), 3);
  Jy::bitmapRepository.missingTextures().clear();
  // A format no file carries is the program's own mistake.
  auto l8 = registered(4, 4, PixelFormat::L8, 1);
  EXPECT_FATAL(l8->upload(*context, false));
  // A cube of a format the cube upload does not take is left empty.
  Jy::SharedPointer<Jy::CubeTexture> cube(new Jy::CubeTexture());
  ASSERT_NE(cube->createPixels(4, PixelFormat::R8G8B8A8, 1), nullptr);
  Jy::bitmapRepository.add(*cube, true);
  GlRecorder recorder;
  cube->upload(*context, false);
  // No face image is uploaded, yet the cube still gets a GL name, which removeFrom must release.
  EXPECT_EQ(recorder.count("glTexImage2D") + recorder.count("glCompressedTexImage2D"), 0);
  EXPECT_NE(JyTest::glNameOn(*context, *cube), 0u);
  cube->removeFrom(*context);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, ACubeUploadsEveryFaceAndLevel) {
  // 256 needs 9 levels to reach 1 x 1; with 8 the chain is incomplete and the min filter stays
  // plain linear.
  for (const std::int32_t levels : {8, 9}) {
    Jy::SharedPointer<Jy::CubeTexture> cube(new Jy::CubeTexture());
    ASSERT_NE(cube->createPixels(256, PixelFormat::Dxt5, levels), nullptr);
    // sizeInMainMemory spans all six faces, so every face's blocks are zeroed.
    std::memset(cube->pixels, 0, static_cast<std::size_t>(cube->sizeInMainMemory()));
    Jy::bitmapRepository.add(*cube, true);
    GlRecorder recorder;
    cube->upload(*context, true);
    EXPECT_EQ(recorder.named("glTexParameterf").front(),
              GlRecorder::call("glTexParameterf", GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER,
                               static_cast<float>(levels == 9 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR)));
    const std::vector<std::string> uploads = recorder.named("glCompressedTexImage2D");
    // Six faces per level. The final call is the negative-Z face at the last level: 2 x 2 for 8
    // levels and 1 x 1 for 9, each a single 16-byte DXT5 block.
    ASSERT_EQ(uploads.size(), static_cast<std::size_t>(6 * levels));
    EXPECT_EQ(uploads.back(),
              GlRecorder::call("glCompressedTexImage2D", GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, levels - 1,
                               GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 256 >> (levels - 1), 256 >> (levels - 1), 0,
                               16, static_cast<const void*>(cube.get())));
    EXPECT_EQ(cube->pixels, nullptr);
    cube->removeFrom(*context);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, ATextureCreatedOnTheGpuTakesItsTexelsInPlace) {
  // The shape is set by hand with no pixel array; createOn builds the GL texture from these fields
  // alone.
  auto* texture = new Jy::PlaneTexture();
  texture->width = 2;
  texture->height = 1;
  texture->nMipmaps = 1;
  texture->format = PixelFormat::R8G8B8;
  Jy::SharedPointer<Jy::PlaneTexture> held(texture);
  Jy::bitmapRepository.add(*texture, true);
  // createOn is fatal for R8G8B8, and setMipmap is fatal before createOn has run.
  EXPECT_FATAL(texture->createOn(*context));
  texture->format = PixelFormat::R4G4B4A4;
  EXPECT_FATAL(texture->setMipmap(*context, 0, nullptr));

  texture->createOn(*context);
  const std::uint32_t name = JyTest::glNameOn(*context, *texture);
  ASSERT_NE(name, 0u);
  // createOn counts as one upload in the context's slot, and with one level it sets a plain linear
  // min filter.
  EXPECT_EQ(context->bitmapManager().slot(texture->index).uploadCount, 1);
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR);

  // Red in the top four bits, then green, blue and alpha.
  const std::uint16_t first[2] = {0x990C, 0xF00F};
  // 0x990C splits into red 9, green 9, blue 0 and alpha C, and each nibble n becomes n * 17. That
  // gives 0x99, 0x99, 0x00, 0xCC, which texel packs as 0xCC999900. Likewise 0xF00F gives full red
  // and full alpha: 0xFFFF0000.
  texture->setMipmap(*context, 0, reinterpret_cast<const std::uint8_t*>(first));
  EXPECT_EQ(texel(name, 0, 0), 0xCC999900u);
  EXPECT_EQ(texel(name, 1, 0), 0xFFFF0000u);
  // The texture has one level, so asking for level 1 is fatal.
  EXPECT_FATAL(texture->setMipmap(*context, 1, reinterpret_cast<const std::uint8_t*>(first)));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Its context gone without GL: forgotten, the name left alone.
  texture->destroyOn(*context);
  EXPECT_EQ(context->bitmapManager().slot(texture->index).uploadCount, 0);
  EXPECT_EQ(texture->uploadedContexts, 0);
  EXPECT_EQ(glIsTexture(name), GL_TRUE);
  // destroyOn left the GL name in place, so it is deleted here directly.
  glDeleteTextures(1, &name);
}

// Draws the texture over an 8 x 8 target and reads the target back.
std::vector<std::uint32_t> drawnThroughAQuad(Jy::GraphicsContext& context, std::uint32_t texture) {
  // Each pixel samples the centre of its own texel.
  const char* vertexSource = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
  // Pixel centres sit at (x + 0.5) / 8, the centre of texel x across an 8-texel side, so each
  // pixel reads exactly one texel.
  const char* fragmentSource =
      "precision highp float; uniform sampler2D t;"
      "void main() { gl_FragColor = texture2D(t, gl_FragCoord.xy / 8.0); }";
  const auto compile = [](GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
  };
  const GLuint program = glCreateProgram();
  const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Attribute 0 is bound to p before linking, matching the index passed to glVertexAttribPointer
  // below.
  glBindAttribLocation(program, 0, "p");
  glLinkProgram(program);
  // An 8 x 8 target of our own: one pixel per texel, whatever the window is.
  GLuint target = 0;
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  // Storage only, with no data; the draw fills it.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  GLuint frameBuffer = 0;
  glGenFramebuffers(1, &frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  glViewport(0, 0, 8, 8);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glUseProgram(program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Mesa's software anisotropic sampler blurs even at one texel per pixel;
  // the picture is compared texel for texel, so it samples plainly here.
  if (context.hasAnisotropicFiltering()) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1);
  glUniform1i(glGetUniformLocation(program, "t"), 0);
  // The four corners of clip space, drawn as a triangle strip, cover the whole target.
  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  // With no array buffer bound, glVertexAttribPointer takes corners as a pointer into client
  // memory.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  std::vector<std::uint8_t> rgba(8 * 8 * 4);
  // glReadPixels returns the bottom row first, so pixels[y * 8 + x] counts y from the bottom.
  glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glDisableVertexAttribArray(0);
  glUseProgram(0);
  glDeleteProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  glDeleteFramebuffers(1, &frameBuffer);
  glDeleteTextures(1, &target);
  // The GL calls above changed bindings without the context; it takes its framebuffer back and
  // resyncs its cached state so that state matches GL again.
  context.setBackFrameBuffer();
  context.syncCachedStates();
  std::vector<std::uint32_t> pixels;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    // Repacks RGBA bytes as alpha, red, green, blue from the high byte, the same layout as texel
    // and the expected colours.
    pixels.push_back(std::uint32_t{rgba[i + 3]} << 24 | std::uint32_t{rgba[i]} << 16 |
                     std::uint32_t{rgba[i + 1]} << 8 | rgba[i + 2]);
  }
  return pixels;
}

TEST_F(TextureTest, JytFilesAreSampledOntoAQuad) {
  // Four quadrants: red, green, blue, white (GL's row 0 at the bottom).
  const std::uint32_t quadrant[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Rows 0 to 3 are red then green and rows 4 to 7 are blue then white, with the split at x =
      // 4.
      const std::uint32_t c = quadrant[(y / 4) * 2 + x / 4];
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                               static_cast<std::uint8_t>(c), 0xFF});
    }
  }
  // The same picture as four DXT1 blocks of one RGB565 colour each.
  std::vector<std::uint8_t> dxt1;
  // Each 8-byte block sets both c0 and c1 to the colour, little-endian, with every index 0, so
  // every texel decodes to c0. The blocks go row by row, red at the bottom left first, matching
  // the RGBA array.
  for (const std::uint16_t c565 : {0xF800, 0x07E0, 0x001F, 0xFFFF}) {
    dxt1.insert(dxt1.end(),
                {static_cast<std::uint8_t>(c565), static_cast<std::uint8_t>(c565 >> 8),
                 static_cast<std::uint8_t>(c565), static_cast<std::uint8_t>(c565 >> 8), 0, 0, 0, 0});
  }
  JyTest::FakeFileSystem files;
  files.put("rgba.jyt", JyTool::encodePlaneJyt(8, 8, PixelFormat::R8G8B8A8, 1, rgba));
  files.put("dxt1.jyt", JyTool::encodePlaneJyt(8, 8, PixelFormat::Dxt1, 1, dxt1));
  const std::int32_t indices[2] = {Jy::bitmapRepository.addTexture("rgba.jyt", false),
                                   Jy::bitmapRepository.addTexture("dxt1.jyt", false)};
  ASSERT_TRUE(Jy::bitmapRepository.loadTextures_(nullptr, false));
  Jy::bitmapRepository.updateBitmapManagers();
  for (const std::int32_t index : indices) {
    Jy::Texture* texture = Jy::bitmapRepository.texture(index);
    SCOPED_TRACE(std::string(texture->name.data, static_cast<std::size_t>(texture->name.length)));
    // Passing true frees main memory after the upload; the sampled picture must still match for
    // both files.
    texture->upload(*context, true);
    const std::vector<std::uint32_t> drawn =
        drawnThroughAQuad(*context, JyTest::glNameOn(*context, *texture));
    for (int y = 0; y < 8; ++y) {
      // The match must be exact: these full-range 565 colours expand to 0 or 255 in each channel
      // without loss.
      for (int x = 0; x < 8; ++x) EXPECT_EQ(drawn[y * 8 + x], quadrant[(y / 4) * 2 + x / 4]) << x << "," << y;
    }
    texture->removeFrom(*context);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

namespace {

// A context without S3TC draws DXT textures decoded: plain uploads whose
// texels are the decoded colours.
TEST_F(TextureTest, DxtIsDecodedForAContextWithoutS3tc) {
  GlRecorder recorder;
  recorder.answerExtensions("GL_OES_mapbuffer");
  Jy::Display otherDisplay{Jy::DisplayConfig{4, 4}};
  Jy::GraphicsContext plain(otherDisplay);
  // The new context sees only the mapbuffer extension, so it has no S3TC.
  ASSERT_FALSE(plain.hasS3tc());
  // Rows of red 255, 8, 172 and 90 (c0 > c1, row indices 0, 1, 2, 3).
  const std::uint8_t block[8] = {0x00, 0xF8, 0x00, 0x08, 0x00, 0x55, 0xAA, 0xFF};
  // Little-endian, c0 is 0xF800 and c1 is 0x0800: red 31 and 1 in 5 bits, which widen to 255 and
  // 8. Since c0 > c1, the middle colours are (2 * 255 + 8) / 3 = 172 and (255 + 2 * 8) / 3 = 90.
  // Each index byte is one row, and 0x00, 0x55, 0xAA, 0xFF give all indices 0, 1, 2 and 3
  // respectively.
  Jy::SharedPointer<Jy::PlaneTexture> dxt(new Jy::PlaneTexture());
  ASSERT_TRUE(JyTest::fillPixels(*dxt, 4, 4, PixelFormat::Dxt1, block));
  Jy::bitmapRepository.add(*dxt, true);
  recorder.clear();
  dxt->upload(plain, false);
  EXPECT_EQ(recorder.count("glCompressedTexImage2D"), 0u);
  // A single plain upload carries the decoded texels in place of the compressed call.
  EXPECT_EQ(recorder.count("glTexImage2D"), 1u);
  const std::uint32_t rows[4] = {255, 8, 172, 90};
  for (std::int32_t y = 0; y < 4; ++y) {
    EXPECT_EQ(texel(JyTest::glNameOn(plain, *dxt), 1, y), 0xFF000000u | rows[y] << 16) << y;
  }
  // The texture itself keeps its blocks.
  EXPECT_EQ(dxt->format, PixelFormat::Dxt1);
  dxt->removeFrom(plain);
}

}  // namespace
