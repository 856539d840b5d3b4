#pragma once

#include <cstdint>
#include <memory>

#include "gui/font/GUIBasicFont.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"

namespace Jy {
class PlaneTexture;
}

namespace GUI {

// A bitmap font loaded from a GUI font file. Every UTF-16 code has a table
// entry: the file's glyph of that code, else glyph 0 (the file's first
// glyph, the replacement), and U+0020 and U+00A0 the space, whose advance is
// a third of the font size and which draws nothing.
class cGUIJYFont : public cGUIBasicFont {
 public:
  static constexpr std::int32_t kCodeCount = 65536;

  cGUIJYFont();
  ~cGUIJYFont() override;

  // Loads the file through the engine's file system. False, with the
  // message logged naming the file, when it is missing or not a font file:
  // the font then has no glyphs and texts drawn with it show nothing.
  bool Create_NoUpload(const Jy::PureString& path);
  // The same from bytes already in memory; `name` names them in messages.
  bool CreateFromBytes(const std::uint8_t* data, std::size_t size, const Jy::PureString& name);

  bool IsUploaded() const override { return mUploaded; }
  void Upload(Jy::GraphicsContext& context, bool freePixels) override;
  void RemoveFrom(Jy::GraphicsContext& context) override;
  void Destroy(Jy::GraphicsContext* context) override;
  // False for codes without an entry of their own, glyph 0's own code too.
  bool HasGlyph(std::uint16_t code) const override;
  const sGlyph* GetGlyphInfo(std::uint16_t code) const override {
    return mTable != nullptr ? mTable[code] : nullptr;
  }
  bool HasGlyphs() const override { return mTable != nullptr; }

  std::int32_t GetGlyphCount() const { return mGlyphCount; }
  Jy::PlaneTexture* GetPlaneTexture() const { return mPlane.get(); }
  float GetTextureWidth() const { return mTextureWidth; }
  float GetTextureHeight() const { return mTextureHeight; }

 private:
  void ReleaseTexture();

  Jy::SharedPointer<Jy::PlaneTexture> mPlane;
  float mTextureWidth = 0.0f;
  float mTextureHeight = 0.0f;
  bool mUploaded = false;
  Jy::GraphicsContext* mContext = nullptr;
  // One entry per code; glyph N (after the file's N) is the space.
  std::unique_ptr<const sGlyph*[]> mTable;
  std::unique_ptr<sGlyph[]> mGlyphs;
  std::int32_t mGlyphCount = 0;
};

}  // namespace GUI
