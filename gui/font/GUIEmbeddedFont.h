#pragma once

#include <memory>

#include "gui/font/GUIBasicFont.h"
#include "gui/font/GUIJYFont.h"

namespace GUI {

// A font registered under a name of its own that draws with a default
// bitmap font when it has one; without one it has no glyphs and must not be
// given to texts.
class cGUIEmbeddedFont : public cGUIBasicFont {
 public:
  cGUIEmbeddedFont() = default;
  ~cGUIEmbeddedFont() override;

  // Takes the default (null: none) and copies its texture, size and scale.
  void SetDefault(std::unique_ptr<cGUIJYFont> font);
  cGUIJYFont* GetDefault() const { return mDefault.get(); }

  bool IsUploaded() const override { return mDefault != nullptr && mDefault->IsUploaded(); }
  void Upload(Jy::GraphicsContext& context, bool freePixels) override;
  void RemoveFrom(Jy::GraphicsContext& context) override;
  void Destroy(Jy::GraphicsContext* context) override;
  bool HasGlyph(std::uint16_t code) const override { return mDefault != nullptr && mDefault->HasGlyph(code); }
  const sGlyph* GetGlyphInfo(std::uint16_t code) const override {
    return mDefault != nullptr ? mDefault->GetGlyphInfo(code) : nullptr;
  }
  bool HasGlyphs() const override { return mDefault != nullptr && mDefault->HasGlyphs(); }

 private:
  std::unique_ptr<cGUIJYFont> mDefault;
};

}  // namespace GUI
