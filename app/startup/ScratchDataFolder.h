#pragma once

#include <string>

// A fresh data folder for one run, removed with everything in it when the
// run ends: a replayed recording plays as a new player would, whatever the
// player's own profile holds, so it plays the same from any home.
//
//     ScratchDataFolder scratch;
//     if (!scratch.make(error)) fail(error);
//     settings.dataRoot = scratch.data();
//     settings.cacheRoot = scratch.caches();
class ScratchDataFolder {
 public:
  ScratchDataFolder() = default;
  ~ScratchDataFolder();
  ScratchDataFolder(const ScratchDataFolder&) = delete;
  ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

  // Makes the folder (owner-only) under $TMPDIR, or /tmp, with its data and
  // caches folders; false with the reason when it cannot.
  bool make(std::string& error);
  const std::string& path() const { return mPath; }
  std::string data() const { return mPath + "/data"; }
  std::string caches() const { return mPath + "/caches"; }

 private:
  std::string mPath;
};
