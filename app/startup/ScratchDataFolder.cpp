/*
 * Makes a unique temporary folder with mkdtemp and creates data and caches folders inside it. The
 * destructor removes the whole tree with remove_all and ignores any error.
 */
#include "app/startup/ScratchDataFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

ScratchDataFolder::~ScratchDataFolder() {
  if (mPath.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(mPath, error);
}

bool ScratchDataFolder::make(std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  // The XDG rules take only absolute folders; so do we.
  std::string pattern = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
  while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
  pattern += "/pinball-replay-XXXXXX";
  // mkdtemp replaces XXXXXX in place inside the buffer, so `pattern` holds the created folder's
  // name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a fresh data folder for the replay (" + pattern + "): " + std::strerror(errno);
    return false;
  }
  // Set before the subfolders are made, so that if one fails the destructor still removes the
  // folder.
  mPath = pattern;
  for (const std::string& folder : {data(), caches()}) {
    if (::mkdir(folder.c_str(), 0700) != 0) {
      error = "cannot make a fresh data folder for the replay (" + folder + "): " + std::strerror(errno);
      return false;
    }
  }
  return true;
}
