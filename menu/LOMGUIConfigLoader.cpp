/*
 * Caches parsed configs by path text, each with a use count: TryLoadConfig hands out a cached
 * config or loads and caches a new one, ReleaseConfig lowers the count, and CloseCached frees
 * entries. Every public call holds mMutex; FindLocked assumes the caller already holds it.
 */
#include "menu/LOMGUIConfigLoader.h"

#include "gui/GUILog.h"

cLOMGUIConfigLoader::~cLOMGUIConfigLoader() { CloseCached(true); }

Jy::Config* cLOMGUIConfigLoader::LoadConfig(const Jy::PureString& path, Jy::FileSystem* fileSystem) {
  Jy::Config* config = nullptr;
  if (TryLoadConfig(path, config, fileSystem) != kLoaded) return nullptr;
  return config;
}

std::int32_t cLOMGUIConfigLoader::TryLoadConfig(const Jy::PureString& path, Jy::Config*& out,
                                                Jy::FileSystem* fileSystem) {
  Jy::MutexLock lock(mMutex);
  const std::int32_t found = FindLocked(path);
  if (found >= 0) {
    sCFGEntry& entry = mEntries[found];
    ++entry.useCount;
    out = entry.config;
    return kLoaded;
  }
  Jy::Config* loaded = nullptr;
  // The mutex stays held during the plain load, so a second request for the same path waits and
  // then finds the cached entry rather than parsing the file again.
  const std::int32_t code = cGUIDefaultConfigLoader::TryLoadConfig(path, loaded, fileSystem);
  if (code != kLoaded || loaded == nullptr) {
    out = nullptr;
    // A plain load that reports kLoaded but yields no config becomes kMissing, so callers never
    // get kLoaded with a null config.
    return code != kLoaded ? code : kMissing;
  }
  sCFGEntry& entry = mEntries.add();
  entry.useCount = 1;
  entry.path = path;
  entry.config = loaded;
  out = loaded;
  return kLoaded;
}

void cLOMGUIConfigLoader::ReleaseConfig(Jy::Config& config) {
  Jy::MutexLock lock(mMutex);
  for (std::int32_t i = 0; i < mEntries.count; ++i) {
    sCFGEntry& entry = mEntries[i];
    if (entry.config != &config) continue;
    if (entry.useCount <= 0) {
      // A count below zero would keep the config for the whole run.
      JY_LOG(log_gui_config, Jy::logError, "%n released more often than it was taken", entry.path);
      return;
    }
    --entry.useCount;
    return;
  }
}

void cLOMGUIConfigLoader::CloseCached(bool all) {
  Jy::MutexLock lock(mMutex);
  // Walking from the end means removeAt shifts only entries already visited, so no index is
  // skipped.
  for (std::int32_t i = mEntries.count - 1; i >= 0; --i) {
    sCFGEntry& entry = mEntries[i];
    if (!all && entry.useCount != 0) continue;
    delete entry.config;
    entry.config = nullptr;
    mEntries.removeAt(i);
  }
}

std::int32_t cLOMGUIConfigLoader::FindCFG(const Jy::PureString& path) const {
  Jy::MutexLock lock(mMutex);
  return FindLocked(path);
}

std::int32_t cLOMGUIConfigLoader::GetEntryCount() const {
  Jy::MutexLock lock(mMutex);
  return mEntries.count;
}

std::int32_t cLOMGUIConfigLoader::GetUseCount(std::int32_t index) const {
  Jy::MutexLock lock(mMutex);
  if (index < 0 || index >= mEntries.count) return -1;
  return mEntries[index].useCount;
}

std::int32_t cLOMGUIConfigLoader::FindLocked(const Jy::PureString& path) const {
  for (std::int32_t i = 0; i < mEntries.count; ++i) {
    if (mEntries[i].path == path) return i;
  }
  return -1;
}
