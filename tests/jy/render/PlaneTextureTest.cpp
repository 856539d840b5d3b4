/*
 * Runs PlaneTexture against the GL context that GlFixture provides. Texels set in main memory with
 * setPixels are uploaded once per context, read back texel by texel, freed from main memory, and
 * removed from GL. GPU-only textures are set up with describe, made with createOn, and filled in
 * place with setMipmap. A texture registered in the global bitmapRepository also has a slot in the
 * context's texture table. bitmapRepository.updateBitmapManagers must grow that table before the
 * texture is uploaded or created there.
 */
#include "jy/render/PlaneTexture.h"

#include <GLES2/gl2.h>

#include <vector>

#include <gtest/gtest.h>

#include "tests/jy/render/GlFixture.h"
#include "tests/support/FatalCatcher.h"

namespace {

using PlaneTextureTest = JyTest::GlFixture;

// A 2 x 2 rgba8 level, four bytes per texel in R, G, B, A order: opaque red, green and blue, then
// the texel 1, 2, 3, 4.
const std::vector<std::uint8_t> kFourTexels = {0xFF, 0, 0,    0xFF, 0, 0xFF, 0, 0xFF,
                                               0,    0, 0xFF, 0xFF, 1, 2,    3, 4};

// Takes the texture through its whole life on one context: upload, read back, second upload,
// freeing main memory, removal twice, and an upload with no pixels left.
TEST_F(PlaneTextureTest, UploadsItsPixelsOncePerContextAndRemovesThemOnce) {
  Jy::SharedPointer<Jy::PlaneTexture> texture(new Jy::PlaneTexture());
  ASSERT_TRUE(texture->setPixels(2, 2, Jy::PlaneTexture::Format::rgba8, kFourTexels.data()));
  // A second upload, passed false, must not upload again or change the name, so uploadCount stays
  // 1.
  texture->upload(*context, true);
  const std::uint32_t name = texture->glName(*context);
  ASSERT_NE(name, 0u);
  EXPECT_EQ(glIsTexture(name), GL_TRUE);
  // Row 0 of the file is GL's row 0.
  EXPECT_EQ(texel(name, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(texel(name, 1, 0), 0xFF00FF00u);
  EXPECT_EQ(texel(name, 0, 1), 0xFF0000FFu);
  // The bytes 1, 2, 3, 4 come back as 0x04010203: the alpha of 4 leads and red, green and blue
  // follow.
  EXPECT_EQ(texel(name, 1, 1), 0x04010203u);
  texture->upload(*context, false);
  EXPECT_EQ(texture->uploadCount(), 1);
  EXPECT_EQ(texture->glName(*context), name);

  // Main memory can go once uploaded; the GL texture stays.
  EXPECT_EQ(texture->sizeInMainMemory(), 16);
  texture->freeFromMainMemory();
  EXPECT_EQ(texture->sizeInMainMemory(), 0);
  EXPECT_EQ(glIsTexture(name), GL_TRUE);

  // Removal deletes the GL texture, clears the name and leaves texture unit 0 unbound in the
  // context's cache.
  texture->removeFrom(*context);
  EXPECT_EQ(glIsTexture(name), GL_FALSE);
  EXPECT_EQ(texture->glName(*context), 0u);
  EXPECT_EQ(context->boundTexture(0), 0u);
  // A second removal does nothing further and brings the upload count to 0.
  texture->removeFrom(*context);
  EXPECT_EQ(texture->uploadCount(), 0);
  // Without pixels nothing can be uploaded.
  texture->upload(*context, true);
  EXPECT_EQ(texture->glName(*context), 0u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PlaneTextureTest, EveryFormatAndSizeThatIsNoPowerOfTwoUploads) {
  // One buffer of 5 x 3 texels at four bytes each is large enough for every format tried, at two
  // to four bytes a texel.
  const std::vector<std::uint8_t> pixels(5 * 3 * 4, 0x80);
  for (auto format : {Jy::PlaneTexture::Format::rgba8, Jy::PlaneTexture::Format::rgb8,
                      Jy::PlaneTexture::Format::luminance8, Jy::PlaneTexture::Format::luminanceAlpha8}) {
    Jy::PlaneTexture texture;
    ASSERT_TRUE(texture.setPixels(5, 3, format, pixels.data()));
    texture.upload(*context, true);
    EXPECT_NE(texture.glName(*context), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    texture.removeFrom(*context);
  }
  Jy::PlaneTexture texture;
  // Empty and negative edges are refused, and so is 4097 on either side, which is past the largest
  // edge.
  for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {-3, 2}, {4097, 1}, {1, 4097}}) {
    EXPECT_FALSE(texture.setPixels(w, h, Jy::PlaneTexture::Format::rgb8, pixels.data()));
  }
  // 7 is not one of the Format values.
  EXPECT_FALSE(texture.setPixels(1, 1, static_cast<Jy::PlaneTexture::Format>(7), pixels.data()));
  // 16-bit RGBA textures are filled on the GPU only.
  EXPECT_FALSE(texture.setPixels(1, 1, Jy::PlaneTexture::Format::r4g4b4a4, pixels.data()));
  EXPECT_FALSE(texture.setPixels(1, 1, Jy::PlaneTexture::Format::rgb8, nullptr));
  // Every call since the texture was made was refused, so it still holds no pixels.
  EXPECT_EQ(texture.pixels(), nullptr);
}

// add returns the texture's slot index in the repository; the context's table is grown only by
// updateBitmapManagers.
TEST_F(PlaneTextureTest, ARegisteredTextureEntersTheContextTableWhichMustHaveBeenGrown) {
  auto* texture = new Jy::PlaneTexture();
  ASSERT_TRUE(texture->setPixels(2, 2, Jy::PlaneTexture::Format::rgba8, kFourTexels.data()));
  const std::int32_t index = Jy::bitmapRepository.add("t.jyrt", *texture);
  // Uploading before the table has grown is fatal: there is no slot yet for this index.
  EXPECT_FATAL(texture->upload(*context, true));
  Jy::bitmapRepository.updateBitmapManagers();
  // After growing, the table ends exactly at this texture's slot.
  ASSERT_EQ(context->resourceManager().textures.count, index + 1);
  texture->upload(*context, true);
  const std::uint32_t name = texture->glName(*context);
  // Upload writes the GL name into the table slot, and removal clears it back to 0.
  EXPECT_EQ(context->resourceManager().textures[index], name);
  texture->removeFrom(*context);
  EXPECT_EQ(context->resourceManager().textures[index], 0u);
}

// The texture comes from new and goes to the repository; the test never deletes it itself.
TEST_F(PlaneTextureTest, ATextureThatGoesWhileUploadedLeavesItsGlTextureToTheNextCleanup) {
  auto* texture = new Jy::PlaneTexture();
  ASSERT_TRUE(texture->setPixels(2, 2, Jy::PlaneTexture::Format::rgba8, kFourTexels.data()));
  const std::int32_t index = Jy::bitmapRepository.add("t.jyrt", *texture);
  Jy::bitmapRepository.updateBitmapManagers();
  texture->upload(*context, true);
  const std::uint32_t name = texture->glName(*context);
  // Only the registry holds it: cleanup destroys it.
  Jy::bitmapRepository.cleanup();
  EXPECT_EQ(Jy::bitmapRepository.texture(index), nullptr);
  EXPECT_EQ(context->resourceManager().textures[index], 0u);
  ASSERT_EQ(context->resourceManager().orphanedTextures.count, 1);
  EXPECT_EQ(glIsTexture(name), GL_TRUE);
  context->resourceManager().cleanup();
  EXPECT_EQ(glIsTexture(name), GL_FALSE);
  EXPECT_EQ(context->resourceManager().orphanedTextures.count, 0);

  // A texture that outlives its context touches nothing of it.
  auto* late = new Jy::PlaneTexture();
  ASSERT_TRUE(late->setPixels(1, 1, Jy::PlaneTexture::Format::rgba8, kFourTexels.data()));
  {
    Jy::Display otherDisplay(Jy::DisplayConfig{4, 4});
    Jy::GraphicsContext other(otherDisplay);
    // Uploaded only to a context that ends with this block; deleting the texture afterwards must
    // not reach into that gone context.
    late->upload(other, true);
    EXPECT_NE(late->glName(other), 0u);
  }
  delete late;
}

// describe refuses empty edges, edges past the largest, and any format but r4g4b4a4.
TEST_F(PlaneTextureTest, ATextureCreatedOnTheGpuTakesItsTexelsInPlace) {
  Jy::PlaneTexture texture;
  for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {4097, 1}}) {
    EXPECT_FALSE(texture.describe(w, h, Jy::PlaneTexture::Format::r4g4b4a4));
  }
  EXPECT_FALSE(texture.describe(2, 1, Jy::PlaneTexture::Format::rgba8));
  // createOn is fatal while nothing has been described.
  EXPECT_FATAL(texture.createOn(*context));
  ASSERT_TRUE(texture.describe(2, 1, Jy::PlaneTexture::Format::r4g4b4a4));
  EXPECT_EQ(texture.pixels(), nullptr);
  EXPECT_EQ(texture.sizeInMainMemory(), 0);
  // setMipmap is fatal before the texture exists on the GPU, and again after removal at 241.
  EXPECT_FATAL(texture.setMipmap(*context, 0, nullptr));

  texture.createOn(*context);
  const std::uint32_t name = texture.glName(*context);
  ASSERT_NE(name, 0u);
  // Created once per context; upload has no pixels to add.
  texture.createOn(*context);
  texture.upload(*context, false);
  EXPECT_EQ(texture.uploadCount(), 1);
  GLint filter = 0;
  // The query reads whatever is bound to GL_TEXTURE_2D, so it relies on createOn leaving this
  // texture bound.
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR);

  // Red in the top four bits, then green, blue and alpha.
  const std::uint16_t first[2] = {0x990C, 0xF00F};
  texture.setMipmap(*context, 0, reinterpret_cast<const std::uint8_t*>(first));
  EXPECT_EQ(texel(name, 0, 0), 0xCC999900u);
  EXPECT_EQ(texel(name, 1, 0), 0xFFFF0000u);
  const std::uint16_t second[2] = {0x0F0F, 0x00F8};
  // A second fill overwrites the same texture in place: 0x00F8 becomes 0x880000FF and the name
  // stays the same.
  texture.setMipmap(*context, 0, reinterpret_cast<const std::uint8_t*>(second));
  EXPECT_EQ(texel(name, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(texel(name, 1, 0), 0x880000FFu);
  EXPECT_EQ(texture.glName(*context), name);
  // Only level 0 can be filled.
  EXPECT_FATAL(texture.setMipmap(*context, 1, reinterpret_cast<const std::uint8_t*>(second)));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  texture.removeFrom(*context);
  EXPECT_EQ(glIsTexture(name), GL_FALSE);
  EXPECT_FATAL(texture.setMipmap(*context, 0, reinterpret_cast<const std::uint8_t*>(second)));
}

// createOn has the same table rule as upload: fatal before updateBitmapManagers, then the slot
// holds the name until removal.
TEST_F(PlaneTextureTest, ARegisteredTextureCreatedOnTheGpuEntersTheContextTable) {
  auto* texture = new Jy::PlaneTexture();
  ASSERT_TRUE(texture->describe(4, 4, Jy::PlaneTexture::Format::r4g4b4a4));
  const std::int32_t index = Jy::bitmapRepository.add("gpu.only", *texture);
  EXPECT_FATAL(texture->createOn(*context));
  Jy::bitmapRepository.updateBitmapManagers();
  texture->createOn(*context);
  EXPECT_EQ(context->resourceManager().textures[index], texture->glName(*context));
  texture->removeFrom(*context);
  EXPECT_EQ(context->resourceManager().textures[index], 0u);
}

}  // namespace
