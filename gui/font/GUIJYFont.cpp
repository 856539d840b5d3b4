/*
 * Loads a bitmap font file into a plane texture registered with the bitmap repository. It builds a
 * table from each UTF-16 code to a glyph record and uploads the texture to a graphics context or
 * removes it on request. Each load first tears down the previous state. The context of the last
 * upload is remembered so the destructor can take the texture off it.
 */
#include "gui/font/GUIJYFont.h"

#include <string>
#include <vector>

#include "gui/GUILog.h"
#include "gui/font/GUIFontFile.h"
#include "jy/io/FileSystem_General.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Texture.h"

namespace GUI {

namespace {

// GL cannot sample the block forms kept in another word order or in the
// handheld's tiles, nor bare coverage: they become luminance and alpha (or
// colour and alpha) here, once, so the glyphs draw instead of the missing
// texture.
void MakeDrawable(Jy::PlaneTexture& plane, std::uint16_t formatCode) {
  if (formatCode == 0 || formatCode == 1) {
    plane.decompress();
    return;
  }
  if (formatCode != 5) return;
  // One coverage byte is read per texel, so the copy holds width times height bytes.
  const std::int64_t texels = std::int64_t{plane.width} * plane.height;
  // Copied out before createPixels gives the plane the new buffer the loop writes.
  const std::vector<std::uint8_t> coverage(plane.pixels, plane.pixels + texels);
  std::uint8_t* out = plane.createPixels(plane.width, plane.height, Jy::PixelFormat::L8A8, 1);
  if (out == nullptr) return;
  for (std::int64_t i = 0; i < texels; ++i) {
    // White luminance with the coverage as alpha.
    out[2 * i] = 255;
    out[2 * i + 1] = coverage[static_cast<std::size_t>(i)];
  }
}

}  // namespace

cGUIJYFont::cGUIJYFont() = default;

cGUIJYFont::~cGUIJYFont() { Destroy(mContext); }

bool cGUIJYFont::Create_NoUpload(const Jy::PureString& path) {
  Jy::FileSystem::FileContent content;
  if (Jy::fileSystem == nullptr || Jy::fileSystem->eexists(path) != 0 ||
      !Jy::fileSystem->readFileContent(path, content)) {
    // A failed read also drops any earlier font, leaving one without glyphs.
    Destroy(mContext);
    JY_LOG(log_gui, Jy::logError, "GUI font %n: the file cannot be read; its texts show nothing", path);
    return false;
  }
  return CreateFromBytes(content.data, static_cast<std::size_t>(content.size), path);
}

bool cGUIJYFont::CreateFromBytes(const std::uint8_t* data, std::size_t size, const Jy::PureString& name) {
  // Cleared before parsing, so a parse failure leaves the font empty, not holding its old
  // contents.
  Destroy(mContext);
  sFontFile file;
  std::string error;
  if (!ParseFontFile(data, size, file, error)) {
    JY_LOG(log_gui, Jy::logError, "GUI font %n: %n; its texts show nothing", name,
           Jy::PureString(error.data(), static_cast<std::int32_t>(error.size())));
    return false;
  }
  // The plane leaves the parsed file here; from now on the font tracks it through mPlane and the
  // repository.
  Jy::PlaneTexture* plane = file.texture.release();
  plane->name = name;
  MakeDrawable(*plane, file.formatCode);
  mPlane = plane;
  Jy::bitmapRepository.add(*plane, false);
  mTexture = plane;
  mTextureWidth = file.width;
  mTextureHeight = file.height;
  mFontSize = file.fontSize;
  mScale = 1.0f;

  const auto n = static_cast<std::int32_t>(file.glyphs.size());
  // One slot more than the file's glyphs: the last one holds the space record.
  mGlyphs = std::make_unique<sGlyph[]>(static_cast<std::size_t>(n) + 1);
  mTable = std::make_unique<const sGlyph*[]>(kCodeCount);
  for (std::int32_t i = 0; i < n; ++i) {
    const sFontFileGlyph& g = file.glyphs[static_cast<std::size_t>(i)];
    mGlyphs[i] = sGlyph{float(g.advance), g.x / mTextureWidth, g.y / mTextureHeight,
                        (g.x + g.advance) / mTextureWidth, (g.y + mFontSize) / mTextureHeight};
  }
  for (std::int32_t code = 0; code < kCodeCount; ++code) mTable[code] = &mGlyphs[0];
  for (std::int32_t i = 0; i < n; ++i) mTable[file.glyphs[static_cast<std::size_t>(i)].code] = &mGlyphs[i];
  sGlyph& space = mGlyphs[n];
  // A third of the font size, cut to whole texels: size 32 gives 10.
  space.advance = static_cast<float>(static_cast<std::int32_t>(mFontSize / 3.0f));
  // Space and no-break space use this record whatever the file holds for them; only its advance is
  // set.
  mTable[0x20] = &space;
  mTable[0xA0] = &space;
  mGlyphCount = n;
  return true;
}

bool cGUIJYFont::HasGlyph(std::uint16_t code) const {
  // A code counts as present only when it does not fall back to the first glyph, so spaces always
  // count.
  return mTable != nullptr && mTable[code] != &mGlyphs[0];
}

void cGUIJYFont::Upload(Jy::GraphicsContext& context, bool freePixels) {
  if (mPlane.get() == nullptr || mUploaded) return;
  Jy::bitmapRepository.updateBitmapManagers();
  mPlane->upload(context, freePixels);
  mUploaded = true;
  // Remembered so the destructor can remove the texture from this context.
  mContext = &context;
}

void cGUIJYFont::RemoveFrom(Jy::GraphicsContext& context) {
  if (mPlane.get() != nullptr && mUploaded) mPlane->removeFrom(context);
  // The flags are cleared even when nothing was uploaded.
  mUploaded = false;
  mContext = nullptr;
}

void cGUIJYFont::ReleaseTexture() {
  Jy::PlaneTexture* plane = mPlane.get();
  if (plane == nullptr) return;
  // Removed only while the repository's slot still holds this plane, so another texture that took
  // the index stays.
  if (plane->index >= 0 && Jy::bitmapRepository.hasTexture(plane->index) &&
      Jy::bitmapRepository.texture(plane->index) == plane)
    Jy::bitmapRepository.remove(*plane);
  mPlane = nullptr;
  mTexture = nullptr;
}

void cGUIJYFont::Destroy(Jy::GraphicsContext* context) {
  // Taken off the context before ReleaseTexture drops the plane.
  if (mUploaded && context != nullptr) RemoveFrom(*context);
  mUploaded = false;
  mContext = nullptr;
  ReleaseTexture();
  mTable.reset();
  mGlyphs.reset();
  mGlyphCount = 0;
  // A font size of 0 makes GetScaleMultiplier return 0 for every size.
  mFontSize = 0.0f;
}

}  // namespace GUI
