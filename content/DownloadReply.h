#pragma once

#include <cstdint>
#include <vector>

#include "jy/core/Config.h"
#include "jy/core/String.h"

// The small protocol that brings tables and data packages from the makers'
// web servers: a POST whose body is a short JSON text, answered by an 8-byte
// prefix (magic, header length; both u32 little-endian), a configuration-text
// header ("status", "size", "crc", "version") and the file's bytes from the
// requested offset on.

namespace Download {

constexpr std::uint32_t kReplyMagic = 0xAF173990u;
constexpr std::int32_t kPrefixBytes = 8;
// A header announcing more than this is not a reply of ours: it fails like a
// wrong magic, instead of allocating whatever the link claims.
constexpr std::int32_t kMaxHeaderBytes = 65536;
// Request bodies are built in buffers of these sizes; a longer body fails
// before any request.
constexpr std::int32_t kTableRequestCapacity = 16384;
constexpr std::int32_t kPackageRequestCapacity = 4096;

// A package name from the catalogue goes into a request body and a file
// path: only letters, digits, '_', '.' and '-', never "..", not empty.
bool IsSafePackageName(const Jy::PureString& name);

// {"productId": "<name>", "offset": <offset>, "fileSizeOnly": 0} in its fixed
// layout. False (out empty) for an unsafe name or a body over its bound.
bool BuildTableRequest(const Jy::PureString& packageName, std::int32_t offset,
                       std::vector<std::uint8_t>& out);
// {"version": <version>, "offset": <offset>} in its fixed layout.
bool BuildPackageRequest(std::int32_t version, std::int32_t offset, std::vector<std::uint8_t>& out);

// The numbers of a reply header, read with C conventions (decimal, "0x",
// leading-zero octal); false when missing, not wholly a number or out of
// the field's range ("size" 0 to 2^31 - 1, "crc" 0 to 2^32 - 1, "version"
// any signed 32-bit value).
bool ReadSize(const Jy::Config& header, std::int32_t& out);
bool ReadCrc(const Jy::Config& header, std::uint32_t& out);
bool ReadVersion(const Jy::Config& header, std::int32_t& out);
// The "status" text; empty when missing or not a text.
Jy::PureString ReadStatus(const Jy::Config& header);

// Takes a reply apart in whatever chunks it arrives: prefix, header, then
// payload bytes handed on as they come. One reader serves one reply.
class cReplyReader {
 public:
  enum class ePhase : std::int32_t { Prefix, Header, Payload, BadPrefix };

  // Consumes a chunk; payload bytes (possibly none) are reported through
  // `payload` / `payloadLength`, pointing into `data`. False once the prefix
  // is wrong (bad magic, header too long); the rest is then ignored.
  bool Feed(const std::uint8_t*& data, std::int32_t& length, const std::uint8_t*& payload,
            std::int32_t& payloadLength);

  ePhase GetPhase() const { return mPhase; }
  bool IsHeaderComplete() const { return mPhase == ePhase::Payload; }
  // The parsed header; empty until it is complete (and for a header of 0
  // bytes, which has nothing to parse).
  const Jy::Config& GetHeader() const { return mHeader; }
  std::int32_t GetPrefixBytes() const { return mPrefixLengthBytes; }

 private:
  std::int32_t mPrefixLengthBytes = 0;
  std::uint64_t mPrefixLength = 0;
  std::vector<char> mHeaderText;
  std::int32_t mHeaderFill = 0;
  Jy::Config mHeader;
  ePhase mPhase = ePhase::Prefix;
};

}  // namespace Download
