#include "gui/font/GUIFontStorage.h"

namespace GUI {

namespace {

Jy::String keyOf(const Jy::PureString& fontPath, const Jy::PureString& name) {
  Jy::String key;
  key.format("%n%n", fontPath, name);
  return key;
}

}  // namespace

void cGUIFontStorage::CreateJYFont(const Jy::PureString& fontPath, const Jy::PureString& file) {
  Jy::String key = keyOf(fontPath, file);
  if (FindFont(key) >= 0) return;
  sEntry& entry = mEntries.add();
  entry.kind = eKind::bitmap;
  entry.file = key;
  entry.key = key;
}

void cGUIFontStorage::CreateEmbeddedFont(const Jy::PureString& fontPath, const Jy::PureString& name,
                                         const Jy::PureString& defaultFile) {
  Jy::String key = keyOf(fontPath, name);
  if (FindFont(key) >= 0) return;
  sEntry& entry = mEntries.add();
  entry.kind = eKind::embedded;
  entry.key = key;
  if (defaultFile.length > 0) entry.file = keyOf(fontPath, defaultFile);
}

std::int32_t cGUIFontStorage::FindFont(const Jy::PureString& key) const {
  for (std::int32_t i = 0; i < mEntries.count; ++i) {
    if (mEntries[i].key == key) return i;
  }
  return -1;
}

std::int32_t cGUIFontStorage::ClaimFontIndex(const Jy::PureString& fontPath,
                                             const Jy::PureString& name) const {
  return FindFont(keyOf(fontPath, name));
}

}  // namespace GUI
