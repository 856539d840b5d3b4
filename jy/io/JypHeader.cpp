/*
 * Parses and validates a package archive's header and entry table from a stream, then looks
 * entries up by name by walking the table's variable-length records. read takes the header fields
 * by version, allocates and reads the table, unscrambles and checksums it for later versions, and
 * walks every record once; only when all of that passes does it set firstEntry, which nextEntry
 * and findEntry need. recordAt decodes one record at a table offset and gives the next one's
 * offset, so a lookup is a linear scan from firstEntry.
 */
#include "jy/io/JypHeader.h"

#include <cstring>
#include <limits>

#include "jy/core/Crc32.h"
#include "jy/io/EngineFileHeader.h"
#include "jy/io/JypFormat.h"

namespace Jy {

namespace {

namespace F = JypFormat;

// Copied through memcpy because table offsets carry no alignment; host order is asserted
// little-endian, matching the format.
std::uint32_t loadU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

bool readU32(InputStream& stream, std::uint32_t& v) { return stream.read_(&v, 4) == 4; }

bool readBeU32(InputStream& stream, std::uint32_t& v) {
  if (!readU32(stream, v)) return false;
  v = __builtin_bswap32(v);
  return true;
}

}  // namespace

std::uint32_t JypHeader::Entry::method() const { return flags & F::methodMask; }

JypHeader::~JypHeader() { freeTable(); }

// firstEntry points into the table, so it is reset together with it.
void JypHeader::freeTable() {
  delete[] table;
  table = nullptr;
  tableLength = 0;
  firstEntry = nullptr;
}

void JypHeader::clear() {
  path.set(nullptr, 0);
  freeTable();
  identified = false;
  identity = FileIdentity();
}

bool JypHeader::read(InputStream& stream) {
  // Where the archive starts and how much of it there is: every length and
  // offset in it is held against this before it is used.
  // Whatever an earlier read accepted is not looked up in any more.
  firstEntry = nullptr;
  const std::int64_t start = stream.getPosition();
  std::int64_t streamSize = 0;
  // A size that cannot be found, or one below the start position, is refused; every later bound is
  // held against available.
  if (!stream.getSize(streamSize) || streamSize < start) return false;
  const std::int64_t available = streamSize - start;

  std::uint32_t magic;
  std::uint32_t kind;
  std::uint32_t fileVersion;
  if (!readU32(stream, magic) || magic != EngineFileHeader::magicValue) return false;
  if (!readU32(stream, kind) || kind != EngineFileHeader::kindPackage) return false;
  if (!readU32(stream, fileVersion) || fileVersion < F::firstVersion || fileVersion > F::lastVersion) {
    return false;
  }
  version = static_cast<std::int32_t>(fileVersion);

  std::int64_t headerLength;
  // Version 3 has no header word here: it ends the table's prefix and is taken only after
  // unscrambling.
  if (version == 3) {
    std::uint64_t storedSize;
    if (stream.read_(&storedSize, 8) != 8) return false;
    fileSize = static_cast<std::int64_t>(storedSize);
    for (std::uint32_t& word : fingerprint) {
      if (!readBeU32(stream, word)) return false;
    }
    headerLength = F::v3::tableOffset;
  } else {
    fileSize = 0;
    std::memset(fingerprint, 0, sizeof fingerprint);
    if (!readU32(stream, headerWord)) return false;
    headerLength = version == 1 ? F::v1::tableOffset : F::v2::tableOffset;
  }

  std::uint32_t length;
  if (!readU32(stream, length)) return false;
  std::uint32_t storedCrc = 0;
  if (version >= 2) {
    for (std::uint32_t mask : F::checkMasks) {
      std::uint32_t check;
      if (!readU32(stream, check) || (check ^ mask) != length) return false;
    }
    std::uint32_t skipped;
    if (!readU32(stream, skipped) || !readU32(stream, storedCrc)) return false;
  }
  // A table longer than what follows the header cannot be real, and is not
  // allocated.
  if (std::int64_t{length} > available - headerLength) return false;
  if (std::int64_t{length} > std::numeric_limits<std::int32_t>::max()) return false;
  const auto n = static_cast<std::int32_t>(length);

  // A table of the same length is reused. A zero-length table still gets one byte, so table stays
  // non-null for recordAt's test.
  if (table == nullptr || tableLength != n) {
    freeTable();
    table = new std::uint8_t[n > 0 ? static_cast<std::size_t>(n) : 1];
    tableLength = n;
  }
  // A short read frees the table; the later failures keep it, with firstEntry still null so
  // nothing can be looked up.
  if (stream.read_(table, n) != n) {
    freeTable();
    return false;
  }
  // Unscrambling comes first, so the CRC covers the plain table.
  if (version == 3) F::scrambleTable(table, n);
  if (version >= 2 && crc32(table, n) != storedCrc) return false;

  std::int64_t first = 0;
  if (version == 3) {
    if (tableLength < F::v3::prefixFixedLength) return false;
    // The opaque run is the prefix count rounded up to 4: a count of 5 gives 8, so entries start
    // at 40 + 8 = 48 and the header word is the u32 at 44.
    const std::int64_t opaque = F::pad4(loadU32(table + F::v3::prefixCountOffset));
    first = F::v3::prefixFixedLength + opaque;
    if (first > tableLength) return false;
    headerWord = loadU32(table + first - 4);
  }
  // Every record must fit the table, and every entry's stored bytes the file;
  // sizes are handed on as signed 32-bit counts.
  std::int64_t at = first;
  while (at < tableLength) {
    Entry entry;
    std::int64_t next;
    if (!recordAt(at, entry, next)) return false;
    if (entry.size > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
        entry.storedSize > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
      return false;
    }
    // The sum is taken in 64 bits, so two large u32 values cannot wrap below the file size.
    if (std::int64_t{entry.offset} + entry.storedSize > streamSize) return false;
    at = next;
  }
  // Only an accepted table has entries to look up.
  firstEntry = table + first;
  return true;
}

bool JypHeader::recordAt(std::int64_t at, Entry& entry, std::int64_t& next) const {
  // The ten fixed bytes must fit before any field is read; the name, and a compressed entry's
  // stored-size word, are checked in turn.
  if (table == nullptr || at < 0 || at + F::recordFixedLength > tableLength) return false;
  const std::uint8_t* record = table + at;
  entry.offset = loadU32(record);
  entry.size = loadU32(record + 4);
  entry.flags = record[8];
  entry.nameLength = record[9];
  const std::int64_t nameEnd = at + F::recordFixedLength + entry.nameLength;
  if (nameEnd > tableLength) return false;
  entry.name = reinterpret_cast<const char*>(record + F::recordFixedLength);
  // Records are 4-aligned: a 3-byte name at offset 0 ends at 13, so the next field starts at 16.
  next = F::pad4(nameEnd);
  if (entry.method() != 0) {
    if (next + 4 > tableLength) return false;
    entry.storedSize = loadU32(table + next);
    next += 4;
  } else {
    entry.storedSize = entry.size;
  }
  return true;
}

bool JypHeader::nextEntry(std::int32_t& cursor, Entry& entry) const {
  if (firstEntry == nullptr || cursor < 0) return false;
  // cursor counts from firstEntry, not from the table start, so version 3's prefix is skipped and
  // 0 means the first record.
  const std::int64_t at = (firstEntry - table) + std::int64_t{cursor};
  if (at >= tableLength) return false;
  std::int64_t next;
  if (!recordAt(at, entry, next)) return false;
  cursor = static_cast<std::int32_t>(next - (firstEntry - table));
  return true;
}

bool JypHeader::findEntry(const PureString& name, Entry& entry) const {
  if (name.isNull()) return false;
  std::int32_t cursor = 0;
  // The first matching record wins; a later record with the same name is never found.
  while (nextEntry(cursor, entry)) {
    if (entry.nameLength == name.length &&
        (name.length == 0 ||
         std::memcmp(entry.name, name.data, static_cast<std::size_t>(name.length)) == 0)) {
      return true;
    }
  }
  return false;
}

const std::uint8_t* JypHeader::findEntry_(const PureString& name) const {
  Entry entry;
  if (!findEntry(name, entry)) return nullptr;
  // Steps back over the ten fixed bytes that precede the name, giving the record's start.
  return reinterpret_cast<const std::uint8_t*>(entry.name) - F::recordFixedLength;
}

}  // namespace Jy
