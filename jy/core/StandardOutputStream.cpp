/*
 * Writes console text with a single write call to descriptor 1 or 2, reporting success to the
 * caller whatever happens.
 */
#include "jy/core/StandardOutputStream.h"

#include <unistd.h>

namespace Jy {

StandardOutputStream ostr;
StandardOutputStream estr;

std::int32_t StandardOutputStream::writeRaw(const void* data, std::int32_t count) {
  if (count <= 0 || descriptor_ < 0) return 0;
  // A short write is not retried; only the bytes the call accepted are added to written_.
  const ssize_t n = ::write(descriptor_, data, static_cast<std::size_t>(count));
  if (n > 0)
    written_ =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(written_) + static_cast<std::uint32_t>(n));
  // Console output never fails its caller.
  return count;
}

void StandardOutputStream::writeSafe(const void* data, std::int32_t count) { writeRaw(data, count); }

}  // namespace Jy
