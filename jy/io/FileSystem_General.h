#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "jy/io/FileInputStream.h"
#include "jy/io/FileSystem.h"

namespace Jy {

// The process-wide file system. A plain name is a file on disk (relative to
// the program's directory, or absolute with a leading "/"); a name with "|"
// is an entry of a package archive: the package's name before the first "|",
// the entry's path after it. There is no fallback between the two and no
// search path.
//
// Streams come from a fixed pool of slots, each with a 16384-byte buffer
// while in use; package files occupy slots too for as long as the package
// cache keeps them open, and one is closed when the pool runs out.
//
// Every public operation but destroy holds the package cache's recursive
// mutex: the file system and the cache share one lock, so a call that reaches
// the cache first (a direct closeCached, a memory file system evicting one of
// this file system's packages) cannot deadlock against one that reaches the
// file system first.
class FileSystem_General : public FileSystem {
 public:
  class FileInputNode : public FileInputStream {};

  static constexpr std::int32_t kBufferSize = 16384;
  // Slots of a file system that was never given a number of its own (engine
  // start-up gives the global one the same).
  static constexpr std::int32_t kDefaultMaxOpenedFiles = 1024;
  // The code of a name that cannot be answered: a stat that failed, a
  // directory that cannot be listed (a package that cannot be opened answers
  // with the package cache's code, also 2).
  static constexpr std::int32_t kCannotAnswer = 2;

  // Made on first use when setNMaxOpenedFiles was never called.
  FileInputNode* slots = nullptr;
  std::int32_t slotCount = 0;
  std::int32_t bufferSize = kBufferSize;

  FileSystem_General() = default;
  ~FileSystem_General() override;

  // Drops a leading "./" or ".\" from a name longer than 2 characters;
  // nothing else changes. base is always empty; `unused` is left alone.
  static void patchName(ConstString name, String& prepared, ConstString& base, String* unused = nullptr);

  bool readFileContent(PureString name, FileContent& content) override;
  void setNMaxOpenedFiles(std::int32_t count) override;
  std::int32_t getFileList(PureString name, DynamicArray<String>& list, std::int32_t depth) override;
  void getInformation(PureString name, FileSystemEntryInformation& information) override;
  bool exists(PureString name) override;
  std::int32_t eexists(PureString name) override;
  InputStream* open(PureString name) override;
  InputStream* eopen(PureString name) override;
  void close(InputStream& stream) override;
  void destroy() override;
  void closeCached() override;
  bool existsAsNonFile(PureString name) override;
  bool findIdentity(PureString name, FileIdentity& identity) override;
  bool findStreamIdentity(InputStream& stream, FileIdentity& identity) override;

  // The same as close; keepCached is kept for the package layer's sake.
  void close_(InputStream& stream, bool keepCached);

  // Streams open in slots (package files included), for tests and diagnostics.
  std::int32_t openedCount();

 private:
  // A free slot opened on the prepared name, or null (name missing, no free
  // slot); a slot is freed from the package cache when the pool is full.
  FileInputNode* eopen_(const PureString& prepared);
  FileInputNode* findSlot(InputStream& stream);
  void destroySlots();
  void ensureSlots();
  // Slots to make on first use; 0 after destroy.
  std::int32_t wantedSlots_ = kDefaultMaxOpenedFiles;
  std::int32_t listDirectory(const PureString& top, const PureString& relative, std::int32_t level,
                             std::int32_t depth, DynamicArray<String>& list);
  std::int32_t listPackage(const PureString& package, PureString directory, std::int32_t depth,
                           DynamicArray<String>& list);
};

// The one general file system, and the file system engine code uses when it
// is given none (it points to fileSystem_default).
extern FileSystem_General fileSystem_default;
extern FileSystem* fileSystem;

}  // namespace Jy
