#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/io/FileSystem.h"
#include "jy/io/InputStream.h"
#include "jy/io/JypHeader.h"
#include "jy/io/JyzInputStream.h"

namespace Jy {

// One open package archive. It serves one entry at a time: the stream handed
// out stays valid until the archive is closed or its next entry is opened.
//
// A plain entry is served by the archive's own stream, positioned at the
// entry and not limited to it (the caller reads the entry's size); a
// compressed one by entryStream, which decodes it.
class Jyp {
 public:
  JypHeader* header = nullptr;
  // The archive file; null while the archive holds no open file.
  InputStream* stream = nullptr;
  JyzInputStream entryStream;

  Jyp() = default;
  Jyp(const Jyp&) = delete;
  Jyp& operator=(const Jyp&) = delete;

  // The entry's stream; `companion` receives its companion flag. A missing
  // entry, one whose method no reader knows, or a failed seek calls the
  // entry stream's error handler and stops the program.
  InputStream* open(const PureString& name, bool& companion);
  // The same, or null for any of those failures.
  InputStream* eopen(const PureString& name, bool& companion);
  // The entry's stored bytes, read whole (still compressed for a compressed
  // entry): size the stored size, unpackedSize the entry's size, flags its
  // flag byte. False for a missing entry, a failed seek or a short read
  // (after which data is freed).
  bool readFileContent(const PureString& name, bool& companion, FileSystem::FileContent& content);

 private:
  enum class Opened { ok, missing, unreadable };
  Opened openEntry(const PureString& name, bool& companion, InputStream*& result);
};

}  // namespace Jy
