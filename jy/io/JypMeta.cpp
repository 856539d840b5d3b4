/*
 * Reads the size and fingerprint a version-3 package archive records in its header, and computes
 * the real ones by hashing the file. Both functions check magic, kind and version in that order.
 * The computed fingerprint hashes the recorded size and fingerprint bytes as zeros, so a
 * comparison with the recorded pair can succeed.
 */
#include "jy/io/JypMeta.h"

#include <cstring>

#include "jy/core/Sha256.h"
#include "jy/io/EngineFileHeader.h"
#include "jy/io/JypFormat.h"

namespace Jy {

namespace {

bool readU32(InputStream& stream, std::uint32_t& v) { return stream.read_(&v, 4) == 4; }

void addU32(Sha256& sha, std::uint32_t v) {
  // Low byte first, so the hash sees the value's little-endian byte sequence on any host.
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                 static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  sha.add(bytes, 4);
}

}  // namespace

bool readJypMeta(JypMeta& meta, InputStream& stream) {
  std::uint32_t magic;
  std::uint32_t kind;
  std::uint32_t version;
  if (!readU32(stream, magic) || magic != EngineFileHeader::magicValue) return false;
  if (!readU32(stream, kind) || kind != EngineFileHeader::kindPackage) return false;
  if (!readU32(stream, version) || version != 3) return false;
  std::uint64_t size;
  if (stream.read_(&size, 8) != 8) return false;
  std::uint32_t words[8];
  if (stream.read_(words, sizeof words) != static_cast<std::int32_t>(sizeof words)) return false;
  meta.fileSize = static_cast<std::int64_t>(size);
  // Each recorded word is byte-reversed so that it compares directly with the digest words
  // calculateJypFingerprint produces.
  for (int i = 0; i < 8; ++i) meta.fingerprint[i] = __builtin_bswap32(words[i]);
  return true;
}

bool calculateJypFingerprint(JypMeta& meta, InputStream& stream) {
  std::int64_t size = 0;
  if (!stream.getSize(size)) return false;
  meta.fileSize = size;

  Sha256 sha;
  std::uint32_t magic;
  if (!readU32(stream, magic) || magic != EngineFileHeader::magicValue) return false;
  addU32(sha, magic);
  std::uint32_t kind;
  if (!readU32(stream, kind) || kind != EngineFileHeader::kindPackage) return false;
  addU32(sha, kind);
  std::uint32_t version;
  if (!readU32(stream, version)) return false;
  addU32(sha, version);
  if (version != 3) return false;

  constexpr std::int32_t hole = JypFormat::v3::fingerprintHoleLength;
  std::uint8_t chunk[16384];
  if (stream.read_(chunk, hole) != hole) return false;
  // The recorded fields are replaced by zeros before hashing, so they cannot affect their own
  // digest.
  std::memset(chunk, 0, hole);
  sha.add(chunk, hole);

  // Bytes after the hole, taken from the stream's size. A size shorter than the header ends in
  // false rather than a negative loop.
  std::int64_t left = size - (JypFormat::v3::fingerprintHoleOffset + hole);
  if (left < 0) return false;
  while (left > 0) {
    // At most one chunk (16384 bytes) per read. Any short read fails the whole fingerprint.
    const std::int32_t asked =
        left < static_cast<std::int64_t>(sizeof chunk) ? static_cast<std::int32_t>(left) : sizeof chunk;
    if (stream.read_(chunk, asked) != asked) return false;
    sha.add(chunk, asked);
    left -= asked;
  }
  unsigned int digest[8];
  sha.getValue(digest);
  for (int i = 0; i < 8; ++i) meta.fingerprint[i] = digest[i];
  return true;
}

}  // namespace Jy
