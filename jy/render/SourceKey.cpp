/*
 * Builds a source key from the Jenkins hash and CRC-32 of the same bytes; null data or a
 * non-positive length hash as empty.
 */
#include "jy/render/SourceKey.h"

#include "jy/core/Crc32.h"
#include "jy/core/JenkinsHash.h"

namespace Jy {

SourceKey SourceKey::of(PureString text) {
  const int n = text.data != nullptr && text.length > 0 ? text.length : 0;
  JenkinsHasher hasher;
  hasher.add(text.data, n);
  const JenkinsHash words = hasher.getValue();
  return SourceKey{words.a, words.b, words.c, crc32(text.data, n)};
}

}  // namespace Jy
