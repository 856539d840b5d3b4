/*
 * Computes a CRC-32 over the next n bytes of a stream, consuming them.
 */
#include "jy/io/StreamCrc32.h"

#include "jy/io/InputStream.h"

namespace Jy {

bool crc32(InputStream& stream, int n, unsigned int& out) {
  constexpr int kChunk = 4096;
  if (n <= 0) {
    out = 0;
    return true;
  }
  unsigned int crc = 0xFFFFFFFFu;
  unsigned char chunk[kChunk];
  while (n > 0) {
    // Bytes already in the window are hashed in place and skipped by moving the cursor, so read_
    // is called only once the window is empty.
    const int buffered = stream.bytesInWindow();
    if (buffered > 0) {
      const int k = buffered < n ? buffered : n;
      crc = crc32Kernel(stream.cursor, k, crc);
      stream.cursor += k;
      n -= k;
      continue;
    }
    const int asked = n < kChunk ? n : kChunk;
    if (stream.read_(chunk, asked) != asked) return false;
    crc = crc32Kernel(chunk, asked, crc);
    n -= asked;
  }
  out = ~crc;
  return true;
}

}  // namespace Jy
