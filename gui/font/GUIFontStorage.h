#pragma once

#include <cstdint>
#include <memory>

#include "gui/font/GUIBasicFont.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"

namespace Jy {
class GraphicsContext;
}

namespace GUI {

// The fonts the GUI init configuration declares, each under its key: the
// font path followed by the name the configuration uses. A bitmap font
// ("JY") names its file and is loaded and uploaded at once; an embedded
// font names itself and the bitmap font file it draws with by default
// (none when empty or missing). Text nodes find a font by its name. The
// graphics library owns the storage, and the storage its fonts.
class cGUIFontStorage {
 public:
  enum class eKind : std::int32_t { bitmap, embedded };

  struct sEntry {
    Jy::String key;
    eKind kind = eKind::bitmap;
    // The bitmap file behind the key: the font path followed by the file.
    Jy::String file;
    cGUIBasicFont* font = nullptr;
  };

  cGUIFontStorage() = default;
  cGUIFontStorage(const cGUIFontStorage&) = delete;
  cGUIFontStorage& operator=(const cGUIFontStorage&) = delete;
  ~cGUIFontStorage() { Destroy(nullptr); }

  void Initialize() {}
  // The font path comes first in the key; both do nothing for a key that is
  // stored already. A file that cannot be loaded is logged and its font
  // draws nothing. With a context the loaded font is uploaded at once,
  // keeping its pixels.
  void CreateJYFont(const Jy::PureString& fontPath, const Jy::PureString& file, Jy::GraphicsContext* context);
  void CreateEmbeddedFont(const Jy::PureString& fontPath, const Jy::PureString& name,
                          const Jy::PureString& defaultFile, Jy::GraphicsContext* context);
  // The index of the entry of exactly that key, or -1.
  std::int32_t FindFont(const Jy::PureString& key) const;
  std::int32_t ClaimFontIndex(const Jy::PureString& fontPath, const Jy::PureString& name) const;
  // The entry's font; null for an index outside the storage.
  cGUIBasicFont* ClaimFont(std::int32_t index) const;
  // Every font that is not uploaded goes to the context.
  void Upload(Jy::GraphicsContext& context, bool freePixels);
  // Every font off the context (when given) and deleted.
  void Destroy(Jy::GraphicsContext* context);

  std::int32_t GetCount() const { return mEntries.count; }
  const sEntry& GetEntry(std::int32_t index) const { return mEntries[index]; }

 private:
  Jy::DynamicArray<sEntry> mEntries;
};

}  // namespace GUI
