/*
 * Forwards uploading, removing and destroying to the default bitmap font when there is one. It
 * mirrors that font's texture and metrics into the base fields, so text layout reads them as its
 * own.
 */
#include "gui/font/GUIEmbeddedFont.h"

namespace GUI {

cGUIEmbeddedFont::~cGUIEmbeddedFont() = default;

void cGUIEmbeddedFont::SetDefault(std::unique_ptr<cGUIJYFont> font) {
  mDefault = std::move(font);
  // A null default resets the fields to the values of a font with no glyphs.
  mTexture = mDefault != nullptr ? mDefault->GetTexture() : nullptr;
  mFontSize = mDefault != nullptr ? mDefault->GetFontSize() : 0.0f;
  mScale = mDefault != nullptr ? mDefault->GetScale() : 1.0f;
  mWholeString = mDefault != nullptr && mDefault->IsWholeString();
}

void cGUIEmbeddedFont::Upload(Jy::GraphicsContext& context, bool freePixels) {
  if (mDefault != nullptr && !mDefault->IsUploaded()) mDefault->Upload(context, freePixels);
}

void cGUIEmbeddedFont::RemoveFrom(Jy::GraphicsContext& context) {
  if (mDefault != nullptr && mDefault->IsUploaded()) mDefault->RemoveFrom(context);
}

void cGUIEmbeddedFont::Destroy(Jy::GraphicsContext* context) {
  if (mDefault != nullptr) mDefault->Destroy(context);
  // The mirrored pointer is cleared too, so it no longer names the default's released texture.
  mTexture = nullptr;
}

}  // namespace GUI
