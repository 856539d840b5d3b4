#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/io/FileSystem.h"
#include "jy/io/InputStream.h"

namespace Jy {

// The parsed header and entry table of one package archive.
//
// read() accepts an archive only when every record of its table lies inside
// the table and every entry's stored bytes lie inside the file, so lookups
// and entry reads never leave the table or the archive.
class JypHeader {
 public:
  // One entry as a lookup finds it.
  struct Entry {
    // Of the entry's stored bytes, from the start of the archive file.
    std::uint32_t offset = 0;
    // The entry's length when read (after decompression).
    std::uint32_t size = 0;
    // The bytes it occupies in the file; size for a plain entry.
    std::uint32_t storedSize = 0;
    // The record's flag byte: method in bits 0-2, companion bit 6, guarded bit 7.
    std::uint32_t flags = 0;
    // Inside the table.
    const char* name = nullptr;
    std::int32_t nameLength = 0;

    std::uint32_t method() const;
    PureString nameView() const { return PureString(name, nameLength); }
  };

  // The file system the archive was opened through (identity only).
  FileSystem* fileSystem = nullptr;
  // The archive's path as given to the manager; null while the slot is free.
  String path;
  std::int32_t version = 0;
  // Version 3 only: the file size and fingerprint words (H0 first) the
  // archive records for itself; 0 otherwise.
  std::int64_t fileSize = 0;
  std::uint32_t fingerprint[8] = {};
  // The plain (unscrambled) table.
  std::uint8_t* table = nullptr;
  std::int32_t tableLength = 0;
  std::uint32_t headerWord = 0;
  // The first entry record inside table.
  const std::uint8_t* firstEntry = nullptr;
  // Manager nodes whose open archive stream uses this header.
  std::int32_t useCount = 0;
  // The file the table was read from, when its file system can tell.
  FileIdentity identity;
  bool identified = false;

  JypHeader() = default;
  ~JypHeader();
  JypHeader(const JypHeader&) = delete;
  JypHeader& operator=(const JypHeader&) = delete;

  // Parses an archive whose first byte is the stream's current position.
  // False for a wrong magic, kind or version, a failed check word or table
  // CRC-32, a short read, a table or entry that does not fit the file, or a
  // record that does not fit the table.
  bool read(InputStream& stream);

  // The record of that name (exact bytes and length), or null. The null
  // name matches nothing; the empty name matches the first empty one.
  const std::uint8_t* findEntry_(const PureString& name) const;
  bool findEntry(const PureString& name, Entry& entry) const;

  // Walks the records in stored order: start with cursor at 0; each call
  // fills the next entry and answers false after the last.
  bool nextEntry(std::int32_t& cursor, Entry& entry) const;

  // Frees the table (length 0, no records).
  void freeTable();
  // Frees path and table: the slot is free again.
  void clear();

 private:
  // The record at byte `at` of the table, and where the next one starts;
  // false when it does not fit the table.
  bool recordAt(std::int64_t at, Entry& entry, std::int64_t& next) const;
};

}  // namespace Jy
