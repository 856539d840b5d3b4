/*
 * Builds request bodies and reads replies for the download protocol. The Build functions format
 * fixed JSON texts into bounded buffers and pass them through Finish. The Read functions take
 * typed fields from a parsed header through ReadNumber's range check. cReplyReader is a phase
 * machine fed arbitrary chunks. It collects 8 prefix bytes, then exactly the announced number of
 * header bytes, parses the header once, and from then on passes the remaining bytes through as
 * payload without copying them.
 */
#include "content/DownloadReply.h"

#include <cstdio>
#include <limits>

#include "jy/core/Log.h"

namespace Download {

namespace {

// The bounds are 64-bit so that the full unsigned 32-bit CRC range fits. On any failure `out` is
// left untouched.
bool ReadNumber(const Jy::Config& header, const char* key, std::int64_t minimum, std::int64_t maximum,
                std::int64_t& out) {
  const Jy::ConfigValue* value = header.findConfigValue(key);
  if (value == nullptr || !value->isText()) return false;
  const Jy::PureString text = value->text();
  // Empty text is rejected before the number test, so a blank field is never read as a number.
  if (text.length == 0 || !text.isS64()) return false;
  const std::int64_t number = text.asS64();
  if (number < minimum || number > maximum) return false;
  out = number;
  return true;
}

// For example, with capacity 4096, a return of 4096 means the terminating zero did not fit and the
// text was cut, so `>=` refuses it. `out` is cleared first, so a failure leaves it empty.
bool Finish(const char* text, int written, std::int32_t capacity, std::vector<std::uint8_t>& out) {
  out.clear();
  // snprintf answers what the whole text would need: beyond the buffer the
  // body is refused, never sent cut.
  if (written < 0 || written >= capacity) return false;
  out.assign(text, text + written);
  return true;
}

}  // namespace

bool IsSafePackageName(const Jy::PureString& name) {
  if (name.data == nullptr || name.length == 0) return false;
  for (std::int32_t i = 0; i < name.length; ++i) {
    const char c = name.data[i];
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '.' || c == '-';
    if (!plain) return false;
    // "pack.v1" passes, while "a..b" and "..x" fail at their first '.'.
    if (c == '.' && i + 1 < name.length && name.data[i + 1] == '.') return false;
  }
  return true;
}

bool BuildTableRequest(const Jy::PureString& packageName, std::int32_t offset,
                       std::vector<std::uint8_t>& out) {
  out.clear();
  // The name needs no JSON escaping once it passed this check.
  if (!IsSafePackageName(packageName)) return false;
  // The buffer is on the heap because of its 16384-byte size.
  std::vector<char> text(static_cast<std::size_t>(kTableRequestCapacity));
  const int written = std::snprintf(
      text.data(), text.size(), "{\n\"productId\": \"%.*s\",\n\"offset\": %d\n,\"fileSizeOnly\": 0\n}\n",
      static_cast<int>(packageName.length), packageName.data, static_cast<int>(offset));
  return Finish(text.data(), written, kTableRequestCapacity, out);
}

bool BuildPackageRequest(std::int32_t version, std::int32_t offset, std::vector<std::uint8_t>& out) {
  char text[kPackageRequestCapacity];
  const int written = std::snprintf(text, sizeof text, "{\n\"version\": %d,\n\"offset\": %d\n}\n",
                                    static_cast<int>(version), static_cast<int>(offset));
  return Finish(text, written, kPackageRequestCapacity, out);
}

bool ReadSize(const Jy::Config& header, std::int32_t& out) {
  std::int64_t number = 0;
  if (!ReadNumber(header, "size", 0, std::numeric_limits<std::int32_t>::max(), number)) return false;
  out = static_cast<std::int32_t>(number);
  return true;
}

bool ReadCrc(const Jy::Config& header, std::uint32_t& out) {
  std::int64_t number = 0;
  if (!ReadNumber(header, "crc", 0, std::numeric_limits<std::uint32_t>::max(), number)) return false;
  out = static_cast<std::uint32_t>(number);
  return true;
}

bool ReadVersion(const Jy::Config& header, std::int32_t& out) {
  std::int64_t number = 0;
  if (!ReadNumber(header, "version", std::numeric_limits<std::int32_t>::min(),
                  std::numeric_limits<std::int32_t>::max(), number))
    return false;
  out = static_cast<std::int32_t>(number);
  return true;
}

Jy::PureString ReadStatus(const Jy::Config& header) {
  const Jy::ConfigValue* value = header.findConfigValue("status");
  // A status that is missing, or is not text, reads as the empty string, which matches neither
  // "ok" nor any other status the callers test.
  if (value == nullptr || !value->isText()) return Jy::PureString("", 0);
  return value->text();
}

bool cReplyReader::Feed(const std::uint8_t*& data, std::int32_t& length, const std::uint8_t*& payload,
                        std::int32_t& payloadLength) {
  payload = nullptr;
  payloadLength = 0;
  if (mPhase == ePhase::BadPrefix) return false;
  // mPrefixLengthBytes persists between calls, so a prefix split over several chunks continues
  // where it stopped.
  while (length > 0 && mPhase == ePhase::Prefix) {
    // The bytes are little-endian: byte k shifts by 8k. Bytes 0–3 form the magic in the low half,
    // and bytes 4–7 form the header length in the high half. For example, bytes 4–7 of 0C 00 00 00
    // give a header length of 12.
    mPrefixLength |= static_cast<std::uint64_t>(*data) << (8 * mPrefixLengthBytes);
    ++mPrefixLengthBytes;
    ++data;
    --length;
    if (mPrefixLengthBytes < kPrefixBytes) continue;
    const std::uint32_t magic = static_cast<std::uint32_t>(mPrefixLength & 0xFFFFFFFFu);
    const std::uint32_t headerLength = static_cast<std::uint32_t>(mPrefixLength >> 32);
    // After this, every later Feed returns false at once, before reading any bytes.
    if (magic != kReplyMagic || headerLength > static_cast<std::uint32_t>(kMaxHeaderBytes)) {
      mPhase = ePhase::BadPrefix;
      return false;
    }
    mHeaderText.assign(headerLength, '\0');
    mHeaderFill = 0;
    // A header of 0 bytes has nothing to parse.
    mPhase = headerLength == 0 ? ePhase::Payload : ePhase::Header;
  }
  if (length > 0 && mPhase == ePhase::Header) {
    // Only the header's remaining room is copied, so payload bytes in the same chunk are left for
    // the payload step below.
    const std::int32_t room = static_cast<std::int32_t>(mHeaderText.size()) - mHeaderFill;
    const std::int32_t n = length < room ? length : room;
    std::copy(data, data + n, mHeaderText.begin() + mHeaderFill);
    mHeaderFill += n;
    data += n;
    length -= n;
    if (mHeaderFill == static_cast<std::int32_t>(mHeaderText.size())) {
      Jy::TextFileMessages messages;
      messages.fileName = "download reply header";
      // A header that does not parse leaves the tree empty: the reply then
      // fails at its end for lack of a status.
      mHeader.load(Jy::ConstString(mHeaderText.data(), static_cast<std::int32_t>(mHeaderText.size())),
                   messages);
      // Once parsed, the header text is freed; only the Config tree is kept.
      mHeaderText.clear();
      mHeaderText.shrink_to_fit();
      mPhase = ePhase::Payload;
    }
  }
  if (length > 0 && mPhase == ePhase::Payload) {
    // The payload pointer points into the caller's chunk, so it is valid only as long as that
    // buffer is.
    payload = data;
    payloadLength = length;
    data += length;
    length = 0;
  }
  return true;
}

}  // namespace Download
