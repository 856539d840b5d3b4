/*
 * Keeps fonts in a flat array looked up by a key made of the font path and a name. Creation skips
 * keys already stored, loads bitmap fonts through cGUIJYFont and wraps an optional default in an
 * embedded font. Entries own their fonts through raw pointers that Destroy deletes; the destructor
 * runs Destroy without a context.
 */
#include "gui/font/GUIFontStorage.h"

#include "gui/font/GUIEmbeddedFont.h"
#include "gui/font/GUIJYFont.h"
#include "jy/io/FileSystem_General.h"

namespace GUI {

namespace {

Jy::String keyOf(const Jy::PureString& fontPath, const Jy::PureString& name) {
  Jy::String key;
  // Plain concatenation with no separator: path fonts/ and name a.fnt give fonts/a.fnt.
  key.format("%n%n", fontPath, name);
  return key;
}

std::unique_ptr<cGUIJYFont> loadFont(const Jy::PureString& path, Jy::GraphicsContext* context) {
  auto font = std::make_unique<cGUIJYFont>();
  // A failed load still returns the empty font, so its entry exists and draws nothing; only a
  // loaded font is uploaded.
  if (font->Create_NoUpload(path) && context != nullptr) font->Upload(*context, false);
  return font;
}

}  // namespace

void cGUIFontStorage::CreateJYFont(const Jy::PureString& fontPath, const Jy::PureString& file,
                                   Jy::GraphicsContext* context) {
  Jy::String key = keyOf(fontPath, file);
  if (FindFont(key) >= 0) return;
  // The key doubles as the file path, so key and file are equal for bitmap entries.
  std::unique_ptr<cGUIJYFont> font = loadFont(key, context);
  sEntry& entry = mEntries.add();
  entry.kind = eKind::bitmap;
  entry.file = key;
  entry.key = key;
  entry.font = font.release();
}

void cGUIFontStorage::CreateEmbeddedFont(const Jy::PureString& fontPath, const Jy::PureString& name,
                                         const Jy::PureString& defaultFile, Jy::GraphicsContext* context) {
  Jy::String key = keyOf(fontPath, name);
  if (FindFont(key) >= 0) return;
  auto font = std::make_unique<cGUIEmbeddedFont>();
  Jy::String file;
  if (defaultFile.length > 0) {
    // The file path is kept even when the file is missing; the embedded font then has no default.
    file = keyOf(fontPath, defaultFile);
    if (Jy::fileSystem != nullptr && Jy::fileSystem->exists(file)) font->SetDefault(loadFont(file, context));
  }
  sEntry& entry = mEntries.add();
  entry.kind = eKind::embedded;
  entry.key = key;
  entry.file = file;
  entry.font = font.release();
}

std::int32_t cGUIFontStorage::FindFont(const Jy::PureString& key) const {
  // Linear search returning the first match; creation never stores a key twice.
  for (std::int32_t i = 0; i < mEntries.count; ++i) {
    if (mEntries[i].key == key) return i;
  }
  return -1;
}

std::int32_t cGUIFontStorage::ClaimFontIndex(const Jy::PureString& fontPath,
                                             const Jy::PureString& name) const {
  return FindFont(keyOf(fontPath, name));
}

cGUIBasicFont* cGUIFontStorage::ClaimFont(std::int32_t index) const {
  return index >= 0 && index < mEntries.count ? mEntries[index].font : nullptr;
}

void cGUIFontStorage::Upload(Jy::GraphicsContext& context, bool freePixels) {
  for (sEntry& entry : mEntries) {
    if (entry.font != nullptr && !entry.font->IsUploaded()) entry.font->Upload(context, freePixels);
  }
}

void cGUIFontStorage::Destroy(Jy::GraphicsContext* context) {
  for (sEntry& entry : mEntries) {
    // Each font is destroyed before it is deleted, so its texture leaves the context first when
    // one is given.
    if (entry.font != nullptr) entry.font->Destroy(context);
    delete entry.font;
  }
  // Emptied here, so the destructor's later Destroy finds nothing to delete again.
  mEntries.destroy();
}

}  // namespace GUI
