/*
 * Implements File's cached stat, plus unlink and rename. Each passes its path through
 * FilenameNormalizer before the system call.
 */
#include "jy/io/File.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "jy/io/FilenameNormalizer.h"

namespace Jy {

bool File::stat() const {
  // The first answer is kept, so a failed stat stays failed until the object is rebuilt, and a
  // missing file counts as an answer.
  if (type != notAsked) return type != statFailed;
  const FilenameNormalizer normalized(path);
  struct ::stat info;
  if (::stat(normalized.path(), &info) != 0) {
    const int number = errno;
    // ENOTDIR means some path part is not a directory, as in "a.txt/b". Both errors are treated as
    // the file not existing.
    if (number == ENOENT || number == ENOTDIR) {
      type = missing;
      return true;
    }
    type = statFailed;
    lastError.setFromErrno(number);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    type = directory;
  } else if (S_ISREG(info.st_mode)) {
    type = regularFile;
  } else {
    type = otherType;
  }
  // The size is stored for every type found, not only for regular files.
  size = info.st_size;
  return true;
}

bool File::remove() {
  const FilenameNormalizer normalized(path);
  if (::unlink(normalized.path()) != 0) {
    lastError.setFromErrno();
    return false;
  }
  return true;
}

bool File::frename(PureString from, PureString to, SysError* error) {
  const FilenameNormalizer source(from);
  const FilenameNormalizer target(to);
  if (::rename(source.path(), target.path()) != 0) {
    if (error != nullptr) error->setFromErrno();
    return false;
  }
  if (error != nullptr) error->clear();
  return true;
}

}  // namespace Jy
