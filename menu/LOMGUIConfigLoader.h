#pragma once

#include <cstdint>

#include "gui/GUIConfigLoader.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Mutex.h"
#include "jy/core/String.h"

// The GUI's config cache: every config the serializers read passes through
// it, so that one file asked for by several layers and menus is parsed once
// and shared (read-only) while anyone holds it. Entries are found by the
// exact path text; the file system plays no part in the lookup. Menu hosts
// drop the configs nobody holds at the end of their post-initialisation.
//
// Used from the loader thread and the main thread at once: one recursive
// mutex makes each operation atomic.
class cLOMGUIConfigLoader : public cGUIDefaultConfigLoader {
 public:
  cLOMGUIConfigLoader() = default;
  // Frees every entry, held or not.
  ~cLOMGUIConfigLoader() override;

  // The config of TryLoadConfig, or null.
  Jy::Config* LoadConfig(const Jy::PureString& path, Jy::FileSystem* fileSystem) override;
  // kLoaded with the cached config (its use count raised), else the plain
  // loader's code with `out` null; a failed load is not cached, so the next
  // request reads the file again.
  std::int32_t TryLoadConfig(const Jy::PureString& path, Jy::Config*& out,
                             Jy::FileSystem* fileSystem) override;
  // Lowers the use count of the entry holding that config; the config stays
  // cached. A config not in the cache, or one whose count is already 0, is
  // ignored (the latter logged: a release without a take).
  void ReleaseConfig(Jy::Config& config) override;
  // all false: frees the entries nobody holds, the others keep their order;
  // all true: frees every entry, last to first.
  void CloseCached(bool all);
  // Index of the entry of exactly that path, or -1.
  std::int32_t FindCFG(const Jy::PureString& path) const;

  std::int32_t GetEntryCount() const;
  // The use count of entry `index`; -1 outside the entries.
  std::int32_t GetUseCount(std::int32_t index) const;

 private:
  struct sCFGEntry {
    std::int32_t useCount = 0;
    Jy::String path;
    Jy::Config* config = nullptr;
  };

  std::int32_t FindLocked(const Jy::PureString& path) const;

  Jy::DynamicArray<sCFGEntry> mEntries;
  mutable Jy::Mutex mMutex;
};
