/*
 * Wraps POSIX opendir and readdir. open positions on the first entry, and findNext steps on and
 * closes the handle at the end. So hasEntry turning false marks both the end of the listing and
 * the closed state.
 */
#include "jy/io/Directory.h"

#include <cerrno>
#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/io/File.h"
#include "jy/io/FilenameNormalizer.h"

namespace Jy {

Directory::~Directory() { close(); }

void Directory::close() {
  if (handle != nullptr) ::closedir(handle);
  handle = nullptr;
  entry = nullptr;
}

bool Directory::open(PureString directoryPath, bool skipTheDots) {
  close();
  skipDots = skipTheDots;
  const FilenameNormalizer normalized(directoryPath);
  handle = ::opendir(normalized.path());
  if (handle == nullptr) {
    lastError.setFromErrno();
    return false;
  }
  path = directoryPath;
  return findNext();
}

bool Directory::findNext() {
  if (handle == nullptr) {
    entry = nullptr;
    return true;
  }
  for (;;) {
    // readdir signals both the end and a failure with null, and only errno, cleared first, tells
    // them apart.
    errno = 0;
    entry = ::readdir(handle);
    if (entry == nullptr) break;
    if (skipDots && (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)) continue;
    return true;
  }
  // errno is saved before close, whose closedir may change it.
  const int number = errno;
  close();
  if (number == 0) return true;
  lastError.setFromErrno(number);
  return false;
}

PureString Directory::entryName() const {
  return entry != nullptr ? PureString(entry->d_name) : PureString();
}

void Directory::getEntry(File& out) const {
  if (entry == nullptr) JY_FATAL("directory has no current entry");
  const PureString name(entry->d_name);
  String full;
  // Avoids a doubled slash for the root: "/" and "etc" give "/etc", not "//etc".
  if (path == "/") {
    full = "/";
  } else {
    full = path;
    full += "/";
  }
  full += name;
  out = File(full);
}

}  // namespace Jy
