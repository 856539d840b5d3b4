#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Mutex.h"
#include "jy/core/String.h"
#include "jy/io/FileInputStream.h"
#include "jy/io/FileSystem.h"

namespace Jy {

// The engine's file system: every engine read of a named file that is not
// given a file system of its own goes through `Jy::fileSystem`.
//
// A plain name is a file on disk, relative to the program's directory unless
// it begins with "/" (FilenameNormalizer); a leading "./" or ".\" is dropped
// first. A package name ("archive.jyp|entry") addresses an entry of a package
// archive; package archives are not read yet, so every package name answers
// as an archive that cannot be opened (null, false, kind 0, code 2).
//
// At most `maxOpenedFiles` streams are open at once (1024 unless changed),
// each with a 16384-byte buffer. Every public operation takes the file
// system's recursive mutex, so the main and the loader thread may both use
// it; a stream itself belongs to the thread that opened it.
class FileSystem_General : public FileSystem {
 public:
  static constexpr std::int32_t kDefaultMaxOpenedFiles = 1024;
  // The code of a name that cannot be answered: a package that cannot be
  // opened, a stat that failed, a directory that cannot be listed.
  static constexpr std::int32_t kCannotAnswer = 2;

  std::int32_t bufferSize = 16384;

  FileSystem_General() = default;
  ~FileSystem_General() override;

  // Drops a leading "./" or ".\" from names longer than two characters; base
  // is always emptied. Nothing else changes.
  static void patchName(ConstString name, String& prepared, ConstString& base);

  bool readFileContent(PureString name, FileContent& content) override;
  // Limits the streams open at once; streams open now stay open.
  void setNMaxOpenedFiles(std::int32_t count) override;
  // Names below a disk directory, relative to it; `depth` levels deep (a
  // subdirectory at the last level is listed as a name). 0, or 2 when the
  // directory cannot be read (the list is then emptied).
  std::int32_t getFileList(PureString name, DynamicArray<String>& list, std::int32_t depth) override;
  // A directory or other non-file under the name is a broken precondition.
  void getInformation(PureString name, FileSystemEntryInformation& information) override;
  bool exists(PureString name) override;
  std::int32_t eexists(PureString name) override;
  InputStream* eopen(PureString name) override;
  // Only streams this file system handed out; any other stops the program.
  void close(InputStream& stream) override;
  // Closes every stream still open.
  void destroy() override;

  std::int32_t openedCount();

 private:
  static bool isPackageName(const PureString& name);
  std::int32_t listDirectory(const String& top, const String& directory, DynamicArray<String>& list,
                             std::int32_t level, std::int32_t maximum);

  Mutex mutex_;
  DynamicArray<FileInputStream*> opened_;
  std::int32_t maxOpenedFiles_ = kDefaultMaxOpenedFiles;
};

extern FileSystem_General fileSystem_default;
extern FileSystem* fileSystem;

}  // namespace Jy
