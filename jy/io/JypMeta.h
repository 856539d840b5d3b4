#pragma once

#include <cstdint>

#include "jy/io/InputStream.h"

namespace Jy {

// The size and SHA-256 fingerprint by which a downloaded version-3 archive is
// validated: the recorded pair (readJypMeta) must equal the computed one
// (calculateJypFingerprint).
struct JypMeta {
  std::int64_t fileSize = 0;
  // Digest words H0 to H7.
  std::uint32_t fingerprint[8] = {};

  bool operator==(const JypMeta&) const = default;
};

// The file size and fingerprint a version-3 archive records in its header,
// read from the stream's current position without its table. False for any
// other kind or version, or a short read.
bool readJypMeta(JypMeta& meta, InputStream& stream);

// The size and fingerprint of the archive as it is: the stream's size, and
// the SHA-256 of the whole file with its bytes 12 to 51 (recorded size and
// fingerprint) counted as zeros. The stream is read from position 0 as it
// stands. False for another kind or version, or a short read.
bool calculateJypFingerprint(JypMeta& meta, InputStream& stream);

}  // namespace Jy
