#pragma once

#include <cstdint>

#include "jy/core/IString.h"
#include "jy/core/Log.h"
#include "jy/io/InputStream.h"

namespace Jy {

// Reads that check the bytes are there first: a material record is outside
// data, and a short one fails its model's load.
class RecordReader {
 public:
  explicit RecordReader(InputStream& stream) : stream_(stream) {}

  bool has(std::int64_t n) { return stream_.mayHold_(n); }
  bool u8(std::uint8_t& v) {
    if (!has(1)) return false;
    v = stream_.fread_u8();
    return true;
  }
  bool u32(std::uint32_t& v) {
    if (!has(4)) return false;
    v = stream_.fread_u32();
    return true;
  }
  bool be32(std::uint32_t& v) {
    if (!has(4)) return false;
    v = stream_.fread_be_u32();
    return true;
  }
  bool skip(std::int32_t n) {
    if (!has(n)) return false;
    std::uint8_t scrap[16];
    while (n > 0) {
      const std::int32_t step = n < 16 ? n : 16;
      stream_.fread_(scrap, step);
      n -= step;
    }
    return true;
  }
  // A u8 length and the bytes; with `nullable`, 255 is no name.
  bool shortName(IString& text, bool nullable) {
    std::uint8_t length = 0;
    if (!u8(length)) return false;
    if (nullable && length == 255) {
      text = IString();
      return true;
    }
    if (!has(length)) return false;
    char bytes[255];
    if (length > 0) stream_.fread_(bytes, length);
    text.set(bytes, length);
    return true;
  }
  // A count whose entries are at least `minBytes` each must fit the rest.
  bool count(std::uint32_t n, std::int64_t minBytes) {
    return n <= 0x7FFFFFFFu && has(std::int64_t{n} * minBytes);
  }

 private:
  InputStream& stream_;
};

// Says in the log why a record of the kind ("Effect material") is refused;
// false.
inline bool refuseRecord(const char* kind, const char* why) {
  JY_LOG(log_jy, logError, "%n cannot be used: %n", kind, why);
  return false;
}

// A material of class M read from its record: the base part, then M's
// load_; null when either refuses it.
template <class M, class Meta>
M* readMaterialRecord(InputStream& stream, Meta& meta, const char* kind) {
  auto* material = new M(stream, meta);
  if (!material->baseRecordRead()) {
    refuseRecord(kind, "the record is short");
    delete material;
    return nullptr;
  }
  if (!material->load_(stream, meta)) {
    delete material;
    return nullptr;
  }
  return material;
}

}  // namespace Jy
