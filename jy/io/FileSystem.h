#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "jy/io/InputStream.h"

namespace Jy {

// What a file system knows of a name: kind 0 nothing found, 1 a file.
struct FileSystemEntryInformation {
  enum Kind : std::int32_t { nothing = 0, file = 1 };
  std::int32_t kind = nothing;
  // Set when kind is file.
  std::int64_t size = 0;
};

// What tells a file from another that later took its name, so that state
// kept about a file (a package's parsed table) is not applied to its
// replacement.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = -1;
  // Nanoseconds since the epoch.
  std::int64_t modified = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The interface through which every engine read of a named file goes.
//
// Operations come in pairs: the plain form treats a failure as fatal (it
// calls onError of errorHandler, then stops the program), the e form hands the
// failure back (a null stream, a non-zero code) and never stops.
class FileSystem {
 public:
  // A whole file or package entry read at once. The content owns its bytes:
  // they are freed with it, or taken over with release().
  struct FileContent {
    std::uint8_t* data = nullptr;
    std::int32_t size = 0;
    // After decompression: the entry's unpacked size, or size for a plain file.
    std::int32_t unpackedSize = 0;
    // A package entry's flags (low three bits: compression method); 0 for a plain file.
    std::uint32_t flags = 0;

    FileContent() = default;
    ~FileContent() { free(); }
    FileContent(const FileContent&) = delete;
    FileContent& operator=(const FileContent&) = delete;
    FileContent(FileContent&& other) noexcept;
    FileContent& operator=(FileContent&& other) noexcept;

    // Makes data hold exactly n bytes; the buffer is kept when size is n already.
    void resize(std::int32_t n);
    void free();
    // Hands the bytes to the caller (to free with delete[]) and empties the content.
    std::uint8_t* release();
  };

  InputStreamErrorHandler* errorHandler;

  FileSystem();
  virtual ~FileSystem();
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // Reads a whole file into content; false when it cannot. The base cannot:
  // a fatal stop.
  virtual bool readFileContent(PureString name, FileContent& content);
  // How many files may be open at once. The base keeps no limit.
  virtual void setNMaxOpenedFiles(std::int32_t count);
  // Appends the names below name, depth levels deep; 0 or an error code.
  virtual std::int32_t getFileList(PureString name, DynamicArray<String>& list, std::int32_t depth) = 0;
  // The size of a file; a name that is no file takes the fatal path.
  virtual std::int64_t size(PureString name);
  virtual void getInformation(PureString name, FileSystemEntryInformation& information) = 0;
  // The base answers whether eexists finds it.
  virtual bool exists(PureString name);
  // 0 when it exists; 1 when it is missing; another code when the answer
  // could not be had.
  virtual std::int32_t eexists(PureString name) = 0;
  // Never null: the base takes the fatal path when eopen gives nothing.
  virtual InputStream* open(PureString name);
  virtual InputStream* eopen(PureString name) = 0;
  // Only streams handed out by this file system.
  virtual void close(InputStream& stream) = 0;
  // Releases everything the file system holds.
  virtual void destroy() = 0;
  // Closes the packages kept open in the package cache. The base has none.
  virtual void closeCached();

  // True when the name is something other than a file (a directory, a
  // device), about which getInformation may stop the program. The base
  // knows of nothing such.
  virtual bool existsAsNonFile(PureString name);

  // The identity of the file a name refers to now, and of the file behind
  // one of this file system's open streams. False when there is none: the
  // name is missing, or the file system keeps no identities (the base), in
  // which case what was kept about its files is trusted.
  virtual bool findIdentity(PureString name, FileIdentity& identity);
  virtual bool findStreamIdentity(InputStream& stream, FileIdentity& identity);

 protected:
  // The fatal path of the plain forms.
  [[noreturn]] void fail();
};

// Splits a name at its first "|" into the package's name (before it) and the
// entry's path (after it; later "|" belong to the path). False for a name
// without one, which names a file of its own.
bool splitPackageName(const PureString& name, PureString& package, PureString& entry);

}  // namespace Jy
