#pragma once

#include <dirent.h>

#include "jy/core/String.h"
#include "jy/core/SysError.h"

namespace Jy {

class File;

// Reads the entries of one directory in the order the system gives them.
// Open, it has a current entry; running off the end closes it by itself.
class Directory {
 public:
  SysError lastError;
  // The directory name as given to open.
  String path;
  DIR* handle = nullptr;
  dirent* entry = nullptr;
  bool skipDots = false;

  Directory() = default;
  ~Directory();
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  // Opens the directory (closing one open before) and moves to its first
  // entry; with skipDots "." and ".." are passed over. True with no current
  // entry for an empty directory.
  bool open(PureString directoryPath, bool skipTheDots);
  // Moves to the next entry. At the end the directory closes and the result
  // is true; false when reading failed (lastError tells why).
  bool findNext();
  bool hasEntry() const { return entry != nullptr; }
  // The current entry's name; the null text when there is none.
  PureString entryName() const;
  // The current entry as a file: the directory path, "/" and the name (just
  // "/" and the name for the root). Asking without an entry stops the program.
  void getEntry(File& out) const;
  void close();
};

}  // namespace Jy
