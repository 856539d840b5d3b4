#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"

namespace GUI {

// The fonts the GUI init configuration declares, each under its key: the
// font path followed by the name the configuration uses. A bitmap font
// ("JY") names its file; an embedded font names itself and the bitmap font
// file it draws with by default (none when empty). Text nodes find a font
// by its name. The graphics library owns the storage.
class cGUIFontStorage {
 public:
  enum class eKind : std::int32_t { bitmap, embedded };

  struct sEntry {
    Jy::String key;
    eKind kind = eKind::bitmap;
    // The bitmap file behind the key: the font path followed by the file.
    Jy::String file;
  };

  void Initialize() {}
  // The font path comes first in the key; both do nothing for a key that is
  // stored already.
  void CreateJYFont(const Jy::PureString& fontPath, const Jy::PureString& file);
  void CreateEmbeddedFont(const Jy::PureString& fontPath, const Jy::PureString& name,
                          const Jy::PureString& defaultFile);
  // The index of the entry of exactly that key, or -1.
  std::int32_t FindFont(const Jy::PureString& key) const;
  std::int32_t ClaimFontIndex(const Jy::PureString& fontPath, const Jy::PureString& name) const;

  std::int32_t GetCount() const { return mEntries.count; }
  const sEntry& GetEntry(std::int32_t index) const { return mEntries[index]; }
  void Destroy() { mEntries.destroy(); }

 private:
  Jy::DynamicArray<sEntry> mEntries;
};

}  // namespace GUI
